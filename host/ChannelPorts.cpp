/*
 * Moves samples between the planar document and plug-in memory. transferPixels copies one plane in
 * either direction through a caller-described bit layout, clipping to the document, while
 * fillInput builds an interleaved buffer of several planes, scaled by a 16.16 fixed-point rate and
 * padded outside the document. Neither converts between depths; samples are copied as raw bytes.
 */
#include "host/ChannelPorts.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
    // Integer division truncates toward zero, so negatives are rounded up in magnitude. With g =
    // -1 and rate = 32768, scaled is -32768 and the result is -1, where plain division would give
    // 0 and wrongly land inside the document.
    return scaled >= 0 ? scaled / 65536 : -((-scaled + 65535) / 65536);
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
    // Steps may be negative, so the magnitude is compared. Widening first keeps abs defined for
    // the smallest 32-bit value.
    if (std::abs(std::int64_t(memory.colBits)) < std::int64_t(memory.depth)) {
        return refuse("column step shorter than a sample");
    }
    TransferResult result;
    const std::int64_t top = std::max<std::int64_t>(rect.top, 0);
    const std::int64_t left = std::max<std::int64_t>(rect.left, 0);
    const std::int64_t bottom = std::min<std::int64_t>(rect.bottom, document.height);
    const std::int64_t right = std::min<std::int64_t>(rect.right, document.width);
    if (rect.bottom <= rect.top || rect.right <= rect.left) {
        return result;
    }
    // Clipping only leaves a note; the transfer still goes ahead with the part that overlaps.
    if (top != rect.top || left != rect.left || bottom != rect.bottom || right != rect.right) {
        result.problem = "rectangle clipped to the document";
    }
    if (bottom <= top || right <= left) {
        return result;
    }
    const std::size_t sampleBytes = std::size_t(document.sampleBytes());
    unsigned char* base = static_cast<unsigned char*>(memory.data);
    unsigned char* planeData = document.plane(plane);
    for (std::int64_t y = top; y < bottom; ++y) {
        const std::int64_t rowBit =
            std::int64_t(memory.bitOffset) + (y - rect.top) * std::int64_t(memory.rowBits);
        unsigned char* docRow = planeData + (std::size_t(y) * std::size_t(document.width)) * sampleBytes;
        for (std::int64_t x = left; x < right; ++x) {
            // Memory offsets count from the unclipped rectangle, so clipping does not shift
            // samples. With rect.left = -2 and colBits = 8, document column 0 sits at byte 2 of
            // its row, and bytes 0 and 1 are untouched. The division is exact because all three
            // bit counts were checked to be multiples of 8.
            unsigned char* mem = base + (rowBit + (x - rect.left) * std::int64_t(memory.colBits)) / 8;
            unsigned char* doc = docRow + std::size_t(x) * sampleBytes;
            if (toMemory) {
                std::memcpy(mem, doc, sampleBytes);
            } else {
                std::memcpy(doc, mem, sampleBytes);
            }
        }
    }
    result.samples = std::uint64_t(bottom - top) * std::uint64_t(right - left);
    return result;
}

std::int32_t fillInput(const Document& document, int planes, const Rect32& rect, int lo, int hi,
                       std::int32_t rate, std::int16_t padding, InputBuffer& buffer)
{
    // Reset before the checks, so a refused or empty request leaves an empty buffer.
    buffer.bytes.clear();
    buffer.rowBytes = 0;
    buffer.padded = 0;
    const int available = std::min(planes, document.hasAlpha() ? 4 : 3);
    if (lo < 0 || hi < lo || hi >= available || rate <= 0) {
        return kHostParameterError;
    }
    if (rect.bottom <= rect.top || rect.right <= rect.left) {
        return 0;
    }
    const std::int64_t w = std::int64_t(rect.right) - rect.left;
    const std::int64_t h = std::int64_t(rect.bottom) - rect.top;
    const std::int64_t count = hi - lo + 1;
    const std::int64_t sampleBytes = document.sampleBytes();
    const std::int64_t packed = w * count * sampleBytes;
    // Rounds up to a multiple of 8 and adds 8 more, so readers must step by rowBytes and not by
    // the packed width: 9 packed bytes give 24, and 8 give 16.
    const std::int64_t rowBytes = (packed + 7) / 8 * 8 + 8;
    // Dividing the 2^40 byte limit by rowBytes tests the total size without forming a product that
    // could overflow.
    if (rowBytes > INT32_MAX || h > (std::int64_t(1) << 40) / rowBytes) {
        return kHostParameterError;
    }
    buffer.rowBytes = std::int32_t(rowBytes);
    buffer.bytes.assign(std::size_t(rowBytes * h), 0);

    // The padding sample in the document's depth.
    unsigned char pad[4] = {0, 0, 0, 0};
    // A padding value outside 0 to 255 selects edge replication through the clamped coordinates
    // below.
    const bool constantPad = padding >= 0 && padding <= 255;
    if (constantPad) {
        if (document.depth == 8) {
            pad[0] = static_cast<unsigned char>(padding);
        } else if (document.depth == 16) {
            // Maps 0..255 onto 0..32768 with rounding: 255 gives 32768 and 128 gives 16448.
            const std::uint16_t v =
                static_cast<std::uint16_t>((std::uint32_t(padding) * 32768u + 127u) / 255u);
            std::memcpy(pad, &v, sizeof v);
        } else {
            const float v = static_cast<float>(padding) / 255.0f;
            std::memcpy(pad, &v, sizeof v);
        }
    }
    for (std::int64_t y = 0; y < h; ++y) {
        std::int64_t dy = reduce(rect.top + y, rate);
        // Must be decided before the clamp, which hides that the row was outside. The inner max
        // keeps the clamp's upper bound from falling below 0 for an empty document.
        const bool rowOutside = dy < 0 || dy >= document.height;
        dy = std::clamp<std::int64_t>(dy, 0, std::max(document.height - 1, 0));
        unsigned char* out = buffer.bytes.data() + y * rowBytes;
        for (std::int64_t x = 0; x < w; ++x) {
            // Picks a single source column without averaging: at rate 131072, output coordinate 3
            // reads column 6.
            std::int64_t dx = reduce(rect.left + x, rate);
            const bool outside = rowOutside || dx < 0 || dx >= document.width;
            dx = std::clamp<std::int64_t>(dx, 0, std::max(document.width - 1, 0));
            for (int p = lo; p <= hi; ++p) {
                const unsigned char* from =
                    outside && (constantPad || document.width == 0 || document.height == 0)
                        ? pad
                        : document.plane(p) + (dy * document.width + dx) * sampleBytes;
                std::memcpy(out, from, std::size_t(sampleBytes));
                out += sampleBytes;
                // Counts samples rather than pixels, including those filled by edge replication.
                buffer.padded += outside ? 1 : 0;
            }
        }
    }
    return 0;
}

} // namespace nimbrel::host
