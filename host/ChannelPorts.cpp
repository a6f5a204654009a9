/*
 * Moves samples between a document's planes and memory in two ways. transferPixels copies one
 * plane at full size in either direction, checking the memory description before it touches a
 * sample, then clipping and copying row by row. fillInput only reads the document: it sizes a
 * reusable buffer, turns the padding number into a sample of the document's depth and has fillRows
 * sample the planes through a scaled grid. Both pick a template by depth, so the inner loops copy
 * a fixed number of bytes.
 */
#include "host/ChannelPorts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/Prefault.h"

namespace nimbrel::host {

namespace {

TransferResult refuse(std::string why)
{
    TransferResult r;
    r.code = kHostParameterError;
    r.problem = std::move(why);
    return r;
}

/// floor(g × rate / 65536) for any sign of g.
std::int64_t reduce(std::int64_t g, std::int32_t rate)
{
    const std::int64_t scaled = g * std::int64_t(rate);
    // Integer division truncates towards zero, so negative values are rounded away from it by
    // hand: g = -3 at rate 32768 gives scaled = -98304, and (98304 + 65535) / 65536 = 2, hence -2.
    // Plain division would give -1, one sample too far right or down.
    return scaled >= 0 ? scaled / 65536 : -((-scaled + 65535) / 65536);
}

template <std::size_t Bytes, std::size_t Step>
void copyStrided(unsigned char* doc, unsigned char* mem, std::size_t columns, bool toMemory)
{
    if (toMemory) {
        for (std::size_t x = 0; x < columns; ++x) {
            // memcpy rather than a typed load, since the memory need not be aligned for a 2- or
            // 4-byte sample.
            std::memcpy(mem + x * Step, doc + x * Bytes, Bytes);
        }
    } else {
        for (std::size_t x = 0; x < columns; ++x) {
            std::memcpy(doc + x * Bytes, mem + x * Step, Bytes);
        }
    }
}

/// Copies `columns` samples of `Bytes` bytes between a dense document row and memory whose samples lie
/// `step` bytes apart (negative: leftwards); one block copy when the memory's samples are dense too.
template <std::size_t Bytes>
void copyRow(unsigned char* doc, unsigned char* mem, std::size_t columns, std::int64_t step, bool toMemory)
{
    if (step == std::int64_t(Bytes)) {
        if (toMemory) {
            std::memcpy(mem, doc, columns * Bytes);
        } else {
            std::memcpy(doc, mem, columns * Bytes);
        }
        return;
    }
    // Interleaved memory (three or four channels side by side) gets loops with a constant step.
    if (step == std::int64_t(3 * Bytes)) {
        copyStrided<Bytes, 3 * Bytes>(doc, mem, columns, toMemory);
    } else if (step == std::int64_t(4 * Bytes)) {
        copyStrided<Bytes, 4 * Bytes>(doc, mem, columns, toMemory);
    } else {
        for (std::size_t x = 0; x < columns; ++x, doc += Bytes, mem += step) {
            if (toMemory) {
                std::memcpy(mem, doc, Bytes);
            } else {
                std::memcpy(doc, mem, Bytes);
            }
        }
    }
}

/// fillInput's rows, for samples of `Bytes` bytes: `pad` is the padding sample, used when
/// `constantPad` (or the document is empty) for grid samples outside the document.
template <std::size_t Bytes>
void fillRows(const Document& document, const Rect32& rect, int lo, int hi, std::int32_t rate,
              const unsigned char* pad, bool constantPad, InputBuffer& buffer)
{
    const std::int64_t w = std::int64_t(rect.right) - rect.left;
    const std::int64_t h = std::int64_t(rect.bottom) - rect.top;
    const std::size_t count = std::size_t(hi - lo + 1);
    const bool empty = document.width == 0 || document.height == 0;
    // Every row reads the same document columns: each grid column's (clamped) document column, or -1
    // where it takes the padding sample.
    std::vector<std::int32_t> column(static_cast<std::size_t>(w)); // a document column is an int
    std::int64_t outsideColumns = 0;
    for (std::int64_t x = 0; x < w; ++x) {
        const std::int64_t dx = reduce(rect.left + x, rate);
        const bool outside = dx < 0 || dx >= document.width;
        outsideColumns += outside ? 1 : 0;
        // An empty document has no edge sample to repeat, so it takes the padding sample even when
        // `constantPad` is false; max(width - 1, 0) keeps the clamp's bounds in order at width 0.
        column[std::size_t(x)] =
            outside && (constantPad || empty)
                ? -1
                : std::int32_t(std::clamp<std::int64_t>(dx, 0, std::max(document.width - 1, 0)));
    }
    // At full rate a single plane's columns inside the document are one run of the row: copied whole.
    std::int64_t runStart = 0;
    std::int64_t runEnd = 0;
    if (rate == 65536 && count == 1) {
        // With left = -2, right = 6 and a document 4 wide, w = 8, runStart = 2 and runEnd = 6:
        // grid columns 2 to 5 are copied as a block and the two on either side go through `fill`.
        // A rectangle wholly beside the document gives runStart == runEnd, so no block copy is
        // made.
        runStart = std::clamp<std::int64_t>(-std::int64_t(rect.left), 0, w);
        runEnd = std::clamp<std::int64_t>(std::int64_t(document.width) - rect.left, runStart, w);
    }
    for (std::int64_t y = 0; y < h; ++y) {
        std::int64_t dy = reduce(rect.top + y, rate);
        const bool rowOutside = dy < 0 || dy >= document.height;
        dy = std::clamp<std::int64_t>(dy, 0, std::max(document.height - 1, 0));
        unsigned char* out = buffer.bytes.data() + y * buffer.rowBytes;
        // Counts by position, not by value: a sample outside the document counts even when it
        // repeats an edge sample. A row outside counts all w columns, so its outside columns are
        // not added twice.
        buffer.padded += std::uint64_t(rowOutside ? w : outsideColumns) * count;
        const bool padRow = rowOutside && (constantPad || empty);
        const unsigned char* rows[4] = {};
        if (!padRow) {
            for (std::size_t p = 0; p < count; ++p) {
                rows[p] = document.plane(lo + int(p)) + std::size_t(dy) * std::size_t(document.width) * Bytes;
            }
        }
        // Advances `out` as it writes, so the calls for one row must run from left to right.
        // `padRow` is tested before `rows[p]`, which stays null in a padding row.
        auto fill = [&](std::int64_t from, std::int64_t to) {
            for (std::int64_t x = from; x < to; ++x) {
                const std::int64_t dx = column[std::size_t(x)];
                for (std::size_t p = 0; p < count; ++p, out += Bytes) {
                    std::memcpy(out, padRow || dx < 0 ? pad : rows[p] + std::size_t(dx) * Bytes, Bytes);
                }
            }
        };
        if (padRow || runEnd == runStart) {
            fill(0, w);
        } else {
            fill(0, runStart);
            std::memcpy(out, rows[0] + std::size_t(column[std::size_t(runStart)]) * Bytes,
                        std::size_t(runEnd - runStart) * Bytes);
            out += std::size_t(runEnd - runStart) * Bytes;
            fill(runEnd, w);
        }
        // The row's tail beyond its samples is zero.
        std::memset(out, 0, std::size_t(buffer.bytes.data() + (y + 1) * buffer.rowBytes - out));
    }
}

} // namespace

TransferResult transferPixels(Document& document, int plane, const Rect32& rect,
                              const PixelMemoryDesc& memory, bool toMemory)
{
    if (plane < 0 || plane > 3 || (plane == 3 && !document.hasAlpha())) {
        return refuse("no such channel");
    }
    if (memory.data == nullptr) {
        return refuse("no memory");
    }
    if (memory.depth != document.depth) {
        return refuse("depth " + std::to_string(memory.depth) + " differs from the document's " +
                      std::to_string(document.depth));
    }
    if (memory.rowBits % 8 != 0 || memory.colBits % 8 != 0 || memory.bitOffset % 8 != 0) {
        return refuse("bit counts that are not whole bytes");
    }
    // The magnitude is compared, so a negative step, which lays columns out leftwards, passes; a
    // shorter step would make neighbouring samples overlap.
    if (std::abs(std::int64_t(memory.colBits)) < std::int64_t(memory.depth)) {
        return refuse("column step shorter than a sample");
    }
    TransferResult result;
    const std::int64_t top = std::max<std::int64_t>(rect.top, 0);
    const std::int64_t left = std::max<std::int64_t>(rect.left, 0);
    const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, document.height);
    const std::int64_t right = std::min<std::int64_t>(rect.right, document.width);
    // The rectangle itself is tested before clipping is reported: an empty one succeeds with no
    // problem text, while one lying wholly outside the document also returns code 0 but says it
    // was clipped.
    if (rect.bottom <= rect.top || rect.right <= rect.left) {
        return result;
    }
    if (top != rect.top || left != rect.left || bottom != rect.bottom || right != rect.right) {
        result.problem = "rectangle clipped to the document";
    }
    if (bottom <= top || right <= left) {
        return result;
    }
    unsigned char* base = static_cast<unsigned char*>(memory.data);
    unsigned char* planeData = document.plane(plane);
    const std::size_t columns = std::size_t(right - left);
    for (std::int64_t y = top; y < bottom; ++y) {
        // Offsets count from the unclipped rectangle, since `memory.data` belongs to its corner:
        // with rect.left = -3 and colBits = 8, the first column moved is 0 and lands 3 bytes in.
        // The checks above made every term a multiple of 8, so the division by 8 is exact, also
        // for negative offsets.
        const std::int64_t rowBit = std::int64_t(memory.bitOffset) +
                                    (y - rect.top) * std::int64_t(memory.rowBits) +
                                    (left - rect.left) * std::int64_t(memory.colBits);
        unsigned char* mem = base + rowBit / 8;
        unsigned char* doc = planeData + (std::size_t(y) * std::size_t(document.width) + std::size_t(left)) *
                                             std::size_t(document.sampleBytes());
        switch (document.depth) {
        case 8:
            copyRow<1>(doc, mem, columns, memory.colBits / 8, toMemory);
            break;
        case 16:
            copyRow<2>(doc, mem, columns, memory.colBits / 8, toMemory);
            break;
        default:
            copyRow<4>(doc, mem, columns, memory.colBits / 8, toMemory);
            break;
        }
    }
    result.samples = std::uint64_t(bottom - top) * std::uint64_t(right - left);
    return result;
}

std::int32_t fillInput(const Document& document, int planes, const Rect32& rect, int lo, int hi,
                       std::int32_t rate, std::int16_t padding, InputBuffer& buffer)
{
    // The buffer keeps its storage from call to call: every byte of it is written below, so it is
    // neither emptied nor cleared first.
    buffer.rowBytes = 0;
    buffer.padded = 0;
    // `hi` must lie below both the caller's plane count and the number of planes the document has;
    // this also keeps lo..hi within the four row pointers of fillRows.
    const int available = std::min(planes, document.hasAlpha() ? 4 : 3);
    if (lo < 0 || hi < lo || hi >= available || rate <= 0) {
        buffer.bytes.clear();
        return kHostParameterError;
    }
    if (rect.bottom <= rect.top || rect.right <= rect.left) {
        buffer.bytes.clear();
        return 0;
    }
    const std::int64_t w = std::int64_t(rect.right) - rect.left;
    const std::int64_t h = std::int64_t(rect.bottom) - rect.top;
    const std::int64_t count = hi - lo + 1;
    const std::int64_t sampleBytes = document.sampleBytes();
    const std::int64_t packed = w * count * sampleBytes;
    // packed = 30 gives 32 + 8 = 40, so 8 to 15 tail bytes follow the samples of each row;
    // fillRows zeroes them.
    const std::int64_t rowBytes = (packed + 7) / 8 * 8 + 8;
    // Dividing the 2^40-byte limit by rowBytes tests the total size without forming the product
    // first.
    if (rowBytes > INT32_MAX || h > (std::int64_t(1) << 40) / rowBytes) {
        buffer.bytes.clear();
        return kHostParameterError;
    }
    buffer.rowBytes = std::int32_t(rowBytes);
    if (std::size_t(rowBytes * h) > buffer.bytes.capacity()) {
        growMappedIn(buffer.bytes, std::size_t(rowBytes * h));
    }
    // Also cuts the size for a smaller request, so `bytes.size()` is exactly rowBytes × h.
    buffer.bytes.resize(std::size_t(rowBytes * h));

    // The padding sample in the document's depth.
    unsigned char pad[4] = {0, 0, 0, 0};
    const bool constantPad = padding >= 0 && padding <= 255;
    if (constantPad) {
        if (document.depth == 8) {
            pad[0] = static_cast<unsigned char>(padding);
        } else if (document.depth == 16) {
            // Adding 127 before the division rounds to nearest: padding 1 gives (32768 + 127) /
            // 255 = 129 (exactly 128.502), and 255 gives 32768.
            const std::uint16_t v =
                static_cast<std::uint16_t>((std::uint32_t(padding) * 32768u + 127u) / 255u);
            std::memcpy(pad, &v, sizeof v);
        } else {
            const float v = static_cast<float>(padding) / 255.0f;
            std::memcpy(pad, &v, sizeof v);
        }
    }
    switch (document.depth) {
    case 8:
        fillRows<1>(document, rect, lo, hi, rate, pad, constantPad, buffer);
        break;
    case 16:
        fillRows<2>(document, rect, lo, hi, rate, pad, constantPad, buffer);
        break;
    default:
        fillRows<4>(document, rect, lo, hi, rate, pad, constantPad, buffer);
        break;
    }
    return 0;
}

} // namespace nimbrel::host
