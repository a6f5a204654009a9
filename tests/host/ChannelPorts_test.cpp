/*
 * Tests moving pixels between a document's planes and plain memory. transferPixels copies one
 * plane in either direction through a description given in bits, and fillInput builds an
 * interleaved, subsampled and padded buffer. The table-driven tests make a patterned document, run
 * the call, then work out byte positions and expected values on their own, so a layout mistake
 * shows up as a differing sample. Bytes or planes that a call must leave alone are compared with a
 * sentinel or with a copy taken beforehand.
 */
#include "host/ChannelPorts.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "testFiles.h"

namespace {

using nimbrel::host::Document;
using nimbrel::host::fillInput;
using nimbrel::host::InputBuffer;
using nimbrel::host::kHostParameterError;
using nimbrel::host::transferPixels;

// Prefill for memory handed to the calls; a byte that no longer holds it outside the expected
// samples was written by mistake.
constexpr unsigned char kSentinel = 0xA5;

/// The sample the description puts at rectangle position (x, y), read the way the description says.
double sampleAt(const std::vector<unsigned char>& memory, const PixelMemoryDesc& d, int x, int y)
{
    // The sum is taken in bits before dividing, so a negative column step works as long as
    // bitOffset outweighs it. With rowBits 160, colBits -32 and bitOffset 128, sample (4, 1) is at
    // (128 + 160 - 128) / 8 = byte 20.
    const std::size_t at = std::size_t((d.bitOffset + y * d.rowBits + x * d.colBits) / 8);
    if (d.depth == 8) {
        return memory[at];
    }
    if (d.depth == 16) {
        std::uint16_t v;
        // Copied rather than read through a cast pointer, because a sample may sit at an odd
        // address: a bitOffset of 8 puts the first 16-bit sample at byte 1.
        std::memcpy(&v, &memory[at], 2);
        return v;
    }
    float f;
    std::memcpy(&f, &memory[at], 4);
    return double(f);
}

struct ReadCase {
    const char* what;
    int depth;
    // Initialised as top, left, bottom, right: {1, 3, 5, 8} covers rows 1 to 4 and columns 3 to 7.
    // It may reach outside the 5 × 3 document.
    Rect32 rect;
    int32_t rowBits; // 0: dense
    int32_t colBits; // 0: the depth
    // Position of the rectangle's first sample, not of the lowest address. In the right-to-left
    // case column 0 is at byte 16 and column 4 at byte 0.
    int32_t bitOffset;
};

// Faults: a host that assumes dense rows (ignores rowBits), steps by the depth instead of colBits,
// drops bitOffset, or writes memory for the part of a rectangle outside the document.
const ReadCase kReads[] = {
    {"dense 8-bit", 8, {0, 0, 3, 5}, 0, 0, 0},
    {"odd byte row stride, 16-bit", 16, {0, 0, 3, 5}, (5 * 2 + 3) * 8, 0, 0},
    {"interleaved green slot, 16-bit", 16, {0, 0, 3, 5}, 5 * 48, 48, 16},
    {"column step larger than the sample, 32-bit", 32, {1, 1, 3, 4}, 3 * 96 + 32, 96, 64},
    {"rectangle clipped at the right and bottom", 8, {1, 3, 5, 8}, 5 * 8, 0, 0},
    {"rectangle starting above and left of the document", 16, {-1, -2, 2, 2}, 4 * 16, 0, 8},
    {"four channels interleaved, clipped at the left, 8-bit", 8, {0, -1, 3, 4}, 5 * 32, 32, 8},
    {"right to left (a negative column step), 32-bit", 32, {0, 0, 2, 5}, 5 * 32, -32, 4 * 32},
};

TEST(ChannelPortsTest, ReadHonoursTheMemoryDescription)
{
    for (const ReadCase& c : kReads) {
        SCOPED_TRACE(c.what);
        Document doc = hosttest::patterned(5, 3, c.depth, false);
        const int w = c.rect.right - c.rect.left;
        const int h = c.rect.bottom - c.rect.top;
        PixelMemoryDesc d{nullptr, c.rowBits ? c.rowBits : w * c.depth, c.colBits ? c.colBits : c.depth,
                          c.bitOffset, c.depth};
        // The 16 extra bytes hold the sentinel too, so a write running past the last row is
        // noticed there instead of leaving the vector.
        std::vector<unsigned char> memory(std::size_t((d.bitOffset + h * d.rowBits) / 8 + 16), kSentinel);
        d.data = memory.data();
        const auto r = transferPixels(doc, 1, c.rect, d, true);
        ASSERT_EQ(r.code, 0);
        std::vector<bool> touched(memory.size(), false);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int dx = c.rect.left + x;
                const int dy = c.rect.top + y;
                const std::size_t at = std::size_t((d.bitOffset + y * d.rowBits + x * d.colBits) / 8);
                // Positions outside the document stay unmarked, so the loop below demands the
                // sentinel there. For {-1, -2, 2, 2} only 4 of the 12 positions lie inside, and
                // just their 8 bytes may change.
                if (dx < 0 || dy < 0 || dx >= doc.width || dy >= doc.height) {
                    continue;
                }
                EXPECT_EQ(sampleAt(memory, d, x, y), doc.sample(1, dx, dy)) << "at " << x << "," << y;
                for (int b = 0; b < c.depth / 8; ++b) {
                    touched[at + std::size_t(b)] = true;
                }
            }
        }
        for (std::size_t i = 0; i < memory.size(); ++i) {
            if (!touched[i]) {
                ASSERT_EQ(memory[i], kSentinel) << "byte " << i << " written outside the samples";
            }
        }
    }
}

// A write through an interleaved description must take only its slot and change only its rectangle.
TEST(ChannelPortsTest, WriteTakesTheDescribedSamplesIntoTheRectangleOnly)
{
    Document doc = hosttest::patterned(6, 4, 16, false);
    const Document before = doc;
    const Rect32 rect{1, 2, 3, 5};
    // Exactly long enough: the last sample, document position (4, 2), is element (32 + 160 + 96) /
    // 16 = 18 of 19.
    std::vector<std::uint16_t> interleaved(3 * 3 * 2 + 1);
    for (std::size_t i = 0; i < interleaved.size(); ++i) {
        // Every element has its own value, so reading a neighbouring slot or the wrong row cannot
        // give the expected number.
        interleaved[i] = std::uint16_t(1000 + i);
    }
    const PixelMemoryDesc d{interleaved.data(), 3 * 48 + 16, 48, 32, 16};
    ASSERT_EQ(transferPixels(doc, 2, rect, d, false).code, 0);
    for (int y = 0; y < doc.height; ++y) {
        for (int x = 0; x < doc.width; ++x) {
            SCOPED_TRACE(testing::Message() << x << "," << y);
            const bool inside = y >= 1 && y < 3 && x >= 2 && x < 5;
            const double expected =
                inside ? double(interleaved[std::size_t((32 + (y - 1) * (3 * 48 + 16) + (x - 2) * 48) / 16)])
                       : before.sample(2, x, y);
            EXPECT_EQ(doc.sample(2, x, y), expected);
            // Plane 0 must not change when plane 2 is the one written.
            EXPECT_EQ(doc.sample(0, x, y), before.sample(0, x, y));
        }
    }
}

struct RefusalCase {
    const char* what;
    PixelMemoryDesc memory; // data filled in by the test unless the case wants null
    bool nullData;
};

const RefusalCase kRefusals[] = {
    {"depth differs from the document's", {nullptr, 5 * 16, 16, 0, 16}, false},
    {"row step not whole bytes", {nullptr, 5 * 8 + 4, 8, 0, 8}, false},
    {"bit offset not whole bytes", {nullptr, 5 * 8, 8, 3, 8}, false},
    {"column step shorter than a sample", {nullptr, 5 * 8, 0, 0, 8}, false},
    {"no memory", {nullptr, 5 * 8, 8, 0, 8}, true},
};

TEST(ChannelPortsTest, RefusesDescriptionsItCannotHonourAndMovesNothing)
{
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.what);
        Document doc = hosttest::patterned(5, 3, 8, false);
        const Document before = doc;
        // Large enough for every description in the table: the widest needs 3 rows of 10 bytes.
        std::vector<unsigned char> memory(64, kSentinel);
        PixelMemoryDesc d = c.memory;
        d.data = c.nullData ? nullptr : memory.data();
        // Both directions must refuse, since reading would alter the memory and writing would
        // alter the plane.
        EXPECT_EQ(transferPixels(doc, 0, Rect32{0, 0, 3, 5}, d, true).code, kHostParameterError);
        EXPECT_EQ(transferPixels(doc, 0, Rect32{0, 0, 3, 5}, d, false).code, kHostParameterError);
        EXPECT_EQ(memory, std::vector<unsigned char>(64, kSentinel));
        EXPECT_EQ(doc.planes[0], before.planes[0]);
    }
}

/// Sample (x, y) of plane slot k in an input buffer.
double inputSample(const InputBuffer& b, int depth, int planesInBuffer, int x, int y, int k)
{
    const std::size_t bytes = std::size_t(depth / 8);
    // Planes of one pixel lie side by side: with three 8-bit planes, plane slot 2 of column 1 is
    // byte 1 * 3 + 2 = 5 of its row.
    const unsigned char* at = b.bytes.data() + std::size_t(y) * std::size_t(b.rowBytes) +
                              (std::size_t(x * planesInBuffer + k)) * bytes;
    if (depth == 8) {
        return *at;
    }
    if (depth == 16) {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    }
    float f;
    std::memcpy(&f, at, 4);
    return double(f);
}

struct InputCase {
    const char* what;
    int depth;
    Rect32 rect; // in the reduced grid
    int rate;    // 16.16
    // First and last plane, both included: 0 and 2 ask for three planes.
    int lo, hi;
    // 0 to 255 is a constant on the 8-bit scale, converted to the document's depth; -1 repeats the
    // nearest edge sample.
    int16_t padding;
};

// Faults: ignoring inputRate, rounding the reduced position instead of flooring it, reading outside the
// document instead of padding, padding with the raw byte at 16 bits, packing rows without the
// advertised stride, delivering one plane when several were asked for.
const InputCase kInputs[] = {
    {"full resolution, one plane", 8, {0, 0, 3, 7}, 1 << 16, 1, 1, 255},
    {"every second sample", 16, {0, 0, 2, 4}, 2 << 16, 0, 0, 255},
    {"every fourth sample", 32, {0, 0, 1, 2}, 4 << 16, 2, 2, 255},
    {"beyond the document: padding 255", 16, {1, 5, 4, 9}, 1 << 16, 0, 0, 255},
    {"beyond the document: padding 0 at 32 bits", 32, {2, 6, 4, 8}, 1 << 16, 1, 1, 0},
    {"beyond the document: edge samples", 8, {-1, -1, 4, 9}, 1 << 16, 0, 0, -1},
    {"three planes interleaved", 8, {0, 1, 2, 4}, 1 << 16, 0, 2, 255},
    {"alpha as the fourth plane", 16, {0, 0, 3, 7}, 1 << 16, 2, 3, 255},
};

TEST(AdvanceStateTest, FillsSubsampledPaddedPlanesAtTheAdvertisedStride)
{
    // One buffer for every case, its storage kept from the case before: a fill must not depend on what
    // the buffer held (the rows' tails beyond their samples are zero).
    InputBuffer reused;
    reused.bytes.assign(4096, kSentinel);
    for (const InputCase& c : kInputs) {
        SCOPED_TRACE(c.what);
        const Document doc = hosttest::patterned(7, 3, c.depth, true);
        InputBuffer b;
        ASSERT_EQ(fillInput(doc, 4, c.rect, c.lo, c.hi, c.rate, c.padding, b), 0);
        ASSERT_EQ(fillInput(doc, 4, c.rect, c.lo, c.hi, c.rate, c.padding, reused), 0);
        // Vector equality includes the length, so the reused buffer must also shrink from its 4096
        // bytes to the size of the fresh one.
        EXPECT_EQ(reused.bytes, b.bytes);
        EXPECT_EQ(reused.padded, b.padded);
        for (int y = 0; y < c.rect.bottom - c.rect.top; ++y) {
            const int packed = (c.rect.right - c.rect.left) * (c.hi - c.lo + 1) * c.depth / 8;
            for (int i = packed; i < b.rowBytes; ++i) {
                ASSERT_EQ(b.bytes[std::size_t(y * b.rowBytes + i)], 0) << "row " << y << " byte " << i;
            }
        }
        const int w = c.rect.right - c.rect.left;
        const int h = c.rect.bottom - c.rect.top;
        const int n = c.hi - c.lo + 1;
        // Strictly greater, which also guarantees that the zero-tail loop above has at least one
        // byte to look at in each row.
        EXPECT_GT(b.rowBytes, w * n * c.depth / 8) << "rows must not be packed";
        const int s = c.rate >> 16;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                for (int k = 0; k < n; ++k) {
                    // The rectangle is scaled up to document coordinates: at rate 2 << 16, columns
                    // 0 to 3 read document columns 0, 2, 4 and 6.
                    int dx = (c.rect.left + x) * s;
                    int dy = (c.rect.top + y) * s;
                    const bool outside = dx < 0 || dy < 0 || dx >= doc.width || dy >= doc.height;
                    double expected;
                    if (outside && c.padding >= 0) {
                        // Full scale at 16 bits is 32768, not 65535: (255 * 32768 + 127) / 255 =
                        // 32768. At 32 bits the division is done in float, so the exact comparison
                        // below holds.
                        expected = c.depth == 8    ? double(c.padding)
                                   : c.depth == 16 ? double((c.padding * 32768 + 127) / 255)
                                                   : double(float(c.padding) / 255.0f);
                    } else {
                        // Changes nothing for a position inside; with padding -1, position (8, 3)
                        // becomes (6, 2), the corner of the 7 × 3 document.
                        dx = std::min(std::max(dx, 0), doc.width - 1);
                        dy = std::min(std::max(dy, 0), doc.height - 1);
                        expected = doc.sample(c.lo + k, dx, dy);
                    }
                    ASSERT_EQ(inputSample(b, c.depth, n, x, y, k), expected)
                        << x << "," << y << " plane " << k;
                }
            }
        }
    }
}

TEST(AdvanceStateTest, RefusesPlanesTheDocumentLacksAndABadRate)
{
    const Document doc = hosttest::patterned(4, 4, 8, false);
    InputBuffer b;
    EXPECT_EQ(fillInput(doc, 3, Rect32{0, 0, 2, 2}, 3, 3, 1 << 16, 255, b), kHostParameterError);
    // A count of 4 is not enough by itself; the document must really hold the plane.
    EXPECT_EQ(fillInput(doc, 4, Rect32{0, 0, 2, 2}, 3, 3, 1 << 16, 255, b), kHostParameterError)
        << "no alpha plane";
    // A last plane below the first is an error, not an empty request.
    EXPECT_EQ(fillInput(doc, 3, Rect32{0, 0, 2, 2}, 2, 1, 1 << 16, 255, b), kHostParameterError);
    EXPECT_EQ(fillInput(doc, 3, Rect32{0, 0, 2, 2}, 0, 0, 0, 255, b), kHostParameterError);
    EXPECT_TRUE(b.bytes.empty());
    // Top equals bottom, so there are no rows; unlike the refusals above this succeeds.
    EXPECT_EQ(fillInput(doc, 3, Rect32{2, 2, 2, 4}, 0, 0, 1 << 16, 255, b), 0);
    EXPECT_TRUE(b.bytes.empty()) << "an empty rectangle gives no buffer";
}

} // namespace
