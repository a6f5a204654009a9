#include <cfloat>
#include <cmath>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/OrvPSImage.h"
#include "image/gamma.h"
#include "image/utilities/OrvException.h"
#include "platform/hostapi/HostInterface.h"
#include "tests/image/documentTestSupport.h"

namespace {

using documenttest::fillGamma;
using documenttest::HostedDocument;
using Level = orv::PyramidPreviewImage<float>;
using RGBImage = vigra::BasicImage<vigra::RGBValue<float>>;

int width(const Level& level)
{
    return level.levelSize.x + 1;
}

int height(const Level& level)
{
    return level.levelSize.y + 1;
}

float at(const Level& level, int x, int y)
{
    return level.data(x - level.overhang.left(), y);
}

/// Reads the hosted document into a fresh document image sized to the whole document.
void readDocument(OrvPSImage& image, HostedDocument& host)
{
    image.calculatePyramidLevels(vigra::Size2D(host.document.width, host.document.height));
    image.populateLogLuminancePyramid();
}

TEST(GammaTest, ScalesHostSamplesToTheTableIndex)
{
    fillGamma([](int c, int e) { return std::uint16_t(e ^ (c * 0x1111)); });
    struct Case {
        const char* what;
        double value;
        int index;
    };
    // Faults caught: a factor of 2 (32768 would index 65536, masked to 0), 256 instead of 257
    // (255 would index 65280), rounding instead of truncation (16384 × 1.99997 = 32767.5).
    const unsigned short white16 = 32768;
    const unsigned short half16 = 16384;
    const unsigned short one16 = 1;
    const unsigned char white8 = 255;
    const unsigned char one8 = 1;
    for (unsigned char c = 0; c < 3; ++c) {
        SCOPED_TRACE(int(c));
        const Case cases[] = {
            {"16-bit white", orv::Gamma<unsigned short>()(c, white16), 65535},
            {"16-bit half", orv::Gamma<unsigned short>()(c, half16), 32767},
            {"16-bit one", orv::Gamma<unsigned short>()(c, one16), 1},
            {"8-bit white", orv::Gamma<unsigned char>()(c, white8), 65535},
            {"8-bit one", orv::Gamma<unsigned char>()(c, one8), 257},
        };
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            EXPECT_EQ(k.value, double(orv::gamma_[c][k.index]));
        }
    }
    const float sample = 0.3f;
    EXPECT_EQ(orv::Gamma<float>()(static_cast<const unsigned char&>(0), sample), double(0.3f));
}

struct StatisticsCase {
    const char* what;
    int depth;
    double sample[3];       // host sample of each channel, the same at every pixel
    std::uint16_t table[3]; // orv::gamma_[c][e] for every e but 65535
    std::uint16_t white[3]; // orv::gamma_[c][65535]
    double minLuminance;
    double maxLuminance;
    float log2Luminance;
    double meanLuminance;
};

// The mean luminance is 2 to a mean of floats: compared to a few ulps of the value.
// clang-format off
const StatisticsCase kStatistics[] = {
    // Faults caught: white indexing entry 65534 or 0 (the 7s would show), channels summed in another
    // table row, the mean of the three channels not taken.
    {"16-bit white reads entry 65535", 16, {32768, 32768, 32768}, {7, 7, 7}, {1000, 2000, 3000},
     1000, 3000, 0x1.5ee7b4p+3f, 2000.0},
    {"8-bit white reads entry 65535", 8, {255, 255, 255}, {7, 7, 7}, {1000, 2000, 3000},
     1000, 3000, 0x1.5ee7b4p+3f, 2000.0},
    // Equal minimum and maximum: the minimum becomes 1.0; log2 1000 is stored as 9.965784.
    {"uniform 16-bit 1000", 16, {12345, 12345, 12345}, {1000, 1000, 1000}, {1000, 1000, 1000},
     1.0, 1000, 0x1.3ee7b4p+3f, 1000.0},
    // ln(1125) / 0.6931471806 rounds to another float than log2(1125): the ten-digit divisor shows.
    {"ten-digit ln 2", 16, {100, 100, 100}, {1125, 1125, 1125}, {0, 0, 0},
     1.0, 1125, 0x1.4457bap+3f, 1125.0},
    {"uniform 32-bit 0.5", 32, {0.5, 0.5, 0.5}, {0, 0, 0}, {0, 0, 0},
     double(FLT_MIN), 0.5, -1.0f, 0.5},
    // An all-black document has no channel value above FLT_MIN: without care every luminance would
    // clamp to FLT_MAX (log2 128, mean 2^128). It is read as a uniform document at the floor instead.
    {"all-black 8-bit", 8, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
     1.0, 1.0, 0.0f, 1.0},
    {"all-black 32-bit", 32, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
     double(FLT_MIN), double(FLT_MIN), -0x1.f8p+6f, double(FLT_MIN)},
};
// clang-format on

TEST(OrvPSImageReaderTest, StatisticsOfUniformDocuments)
{
    for (const StatisticsCase& c : kStatistics) {
        SCOPED_TRACE(c.what);
        fillGamma([&c](int ch, int e) { return e == 65535 ? c.white[ch] : c.table[ch]; });
        HostedDocument host(9, 6, c.depth);
        host.fill([&c](int p, int, int) { return c.sample[p]; });
        OrvPSImage image;
        readDocument(image, host);
        EXPECT_EQ(image.minLuminance, c.minLuminance);
        EXPECT_EQ(image.maxLuminance, c.maxLuminance);
        EXPECT_NEAR(image.meanLuminance, c.meanLuminance, c.meanLuminance * 1e-6);
        EXPECT_TRUE(std::isfinite(image.meanLuminance));
        for (const Level& level : image.pyramid) {
            for (int y = 0; y < height(level); ++y) {
                for (int x = -level.overhang.right(); x < width(level) + level.overhang.right(); ++x) {
                    ASSERT_EQ(at(level, x, y), c.log2Luminance)
                        << std::hexfloat << at(level, x, y) << " at " << x << "," << y;
                }
            }
            EXPECT_TRUE(std::isfinite(level.zenithMean) && std::isfinite(level.meanGradient));
        }
    }
}

// Samples of exactly FLT_MIN and of FLT_MAX or more take no part in the minimum and maximum, but
// still in the luminance: a pixel of (FLT_MAX, 0, 0) clamps to the maximum, not to the minimum.
// Faults caught: inclusive bounds, excluded samples dropped from the sum, clamps in the wrong order.
TEST(OrvPSImageReaderTest, ChannelValuesAtTheLimitsStayOutOfMinimumAndMaximum)
{
    HostedDocument host(4, 1, 32);
    const double pixels[4][3] = {
        {double(FLT_MIN), double(FLT_MIN), double(FLT_MIN)},
        {double(FLT_MAX), 0, 0},
        {double(INFINITY), 2.0, 2.0},
        {6.0, 0.75, 4.5},
    };
    host.fill([&pixels](int p, int x, int) { return pixels[x][p]; });
    OrvPSImage image;
    readDocument(image, host);
    EXPECT_EQ(image.minLuminance, 0.75);
    EXPECT_EQ(image.maxLuminance, 6.0);
    const Level& level = image.pyramid.back();
    EXPECT_EQ(at(level, 0, 0), static_cast<float>(std::log(0.75) / 0.6931471806));
    EXPECT_EQ(at(level, 1, 0), static_cast<float>(std::log(6.0) / 0.6931471806));
    EXPECT_EQ(at(level, 2, 0), static_cast<float>(std::log(6.0) / 0.6931471806));
    EXPECT_EQ(at(level, 3, 0), static_cast<float>(std::log(3.75) / 0.6931471806));
}

// The call shape of the whole-document read. Faults caught: bounds asked of another port or level,
// channels read out of order, a memory description in bytes instead of bits.
TEST(OrvPSImageReaderTest, ReadsEveryChannelOnceAtLevelZero)
{
    const int depths[] = {8, 16, 32};
    for (const int depth : depths) {
        SCOPED_TRACE(depth);
        HostedDocument host(7, 5, depth);
        OrvPSImage image;
        readDocument(image, host);
        EXPECT_EQ(host.log().count("GetDataBounds"), 1);
        const std::vector<nimbrel::host::CallRecord> reads = host.log().named("ReadPixelsFromLevel");
        ASSERT_EQ(reads.size(), 3u);
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(reads[c].arguments, "port=" + std::to_string(c) +
                                              " level=0 rect=0,0,5,7 rowBits=" + std::to_string(7 * depth) +
                                              " colBits=" + std::to_string(depth) +
                                              " bitOffset=0 depth=" + std::to_string(depth) + " -> 0");
        }
    }
}

// A channel list longer than R, G, B (an alpha or spot channel listed by the host) is read only up to
// blue: a fourth channel would index a fourth row of orv::gamma_, past its end, and add a non-colour
// channel to the luminance.
TEST(OrvPSImageReaderTest, ReadsAtMostTheThreeColourChannels)
{
    fillGamma([](int, int e) { return std::uint16_t(e); });
    HostedDocument host(6, 4, 16);
    host.fill([](int, int, int) { return 32768; });
    ChannelDescription extra{nullptr, nullptr, nullptr, 16};
    ChannelDescription* last = host.record().documentInfo->targetCompositeChannels;
    while (last->next != nullptr) {
        last = last->next;
    }
    last->next = &extra;
    OrvPSImage image;
    readDocument(image, host);
    last->next = nullptr;
    EXPECT_EQ(host.log().count("ReadPixelsFromLevel"), 3);
    EXPECT_EQ(image.maxLuminance, 65535.0);
    EXPECT_EQ(at(image.pyramid.back(), 2, 2), static_cast<float>(std::log(65535.0) / 0.6931471806));
}

// A filter rectangle smaller than the document: the whole document is read (its values reach the
// minimum and maximum), only the rectangle's size is stored.
TEST(OrvPSImageReaderTest, ReadsTheWholeDocumentAndStoresTheFilterRectangle)
{
    HostedDocument host(20, 10, 32);
    host.fill([](int, int x, int y) { return x >= 12 || y >= 6 ? 64.0 : 2.0 + x; });
    OrvPSImage image;
    image.calculatePyramidLevels(vigra::Size2D(12, 6));
    image.populateLogLuminancePyramid();
    EXPECT_EQ(image.maxLuminance, 64.0);
    EXPECT_EQ(image.minLuminance, 2.0);
    const Level& level = image.pyramid.back();
    EXPECT_EQ(at(level, 11, 5), static_cast<float>(std::log(13.0) / 0.6931471806));
}

// Faults caught: a failed read used as if it had succeeded (zeros or stale samples taken for the
// document), a depth outside 8, 16 and 32 read with some sample type anyway.
TEST(OrvPSImageReaderTest, FailedReadsAreReportedAndOtherDepthsReadNothing)
{
    HostedDocument host(5, 5, 16);
    host.fill([](int, int, int) { return 30000; });
    fillGamma([](int, int e) { return std::uint16_t(e); });
    OrvPSImage image;
    readDocument(image, host);
    const double minimum = image.minLuminance;
    ASSERT_NE(at(image.pyramid.back(), 1, 1), 0.0f);

    ChannelPortsSuite3 failing = host.session->channelPorts();
    failing.ReadPixelsFromLevel = [](ReadChannelPort, int32_t, const Rect32*,
                                     const PixelMemoryDesc*) -> int32_t { return -50; };
    sPSChannelPortsSuite = &failing;
    EXPECT_THROW(image.populateLogLuminancePyramid(), OrvException);
    EXPECT_EQ(image.minLuminance, minimum);
    for (const Level& level : image.pyramid) {
        EXPECT_EQ(level.data(2, 2), 0.0f) << "stale or partial samples kept";
    }
    sPSChannelPortsSuite = &host.session->channelPorts();

    host.log().clear();
    host.record().depth = 24;
    image.populateLogLuminancePyramid();
    RGBImage out(5, 5, vigra::RGBValue<float>(-1.0f));
    std::vector<Level> view;
    image.buildPreviewPyramid(view, vigra::Size2D(5, 5), vigra::Diff2D(0, 0), vigra::Size2D(5, 5));
    image.readImageData(view, out);
    EXPECT_TRUE(host.log().records().empty());
    EXPECT_EQ(out(2, 2), vigra::RGBValue<float>(-1.0f));
}

/// The view pyramid of a window in the document halved `halvings` times.
std::vector<Level> viewPyramid(const OrvPSImage& image, int halvings, vigra::Diff2D offset,
                               vigra::Size2D extent)
{
    vigra::Size2D size(image.pyramid.back().levelSize.x + 1, image.pyramid.back().levelSize.y + 1);
    for (int k = 0; k < halvings; ++k) {
        size = vigra::Size2D((size.x + 1) / 2, (size.y + 1) / 2);
    }
    std::vector<Level> levels;
    image.buildPreviewPyramid(levels, size, offset, extent);
    return levels;
}

// Faults caught: the rate taken from the wrong end of the pyramid or not in 16.16, the window rectangle
// off by one (extents are held minus one), planes interleaved, rows read without inRowBytes (our host
// pads its rows), padding not 255.
TEST(OrvPSImageReaderTest, ColourWindowAtTheViewsResolution)
{
    fillGamma([](int c, int e) { return std::uint16_t((e / 257) * 3 + c); });
    HostedDocument host(41, 27, 8);
    host.fill([](int p, int x, int y) { return (x * 5 + y * 3 + p * 60) % 256; });
    OrvPSImage image;
    readDocument(image, host);

    struct Case {
        const char* what;
        int halvings;
        vigra::Diff2D offset;
        vigra::Size2D extent;
        const char* rate;
    };
    const Case cases[] = {
        {"render tile at full resolution", 0, {30, 20}, {11, 7}, "rate=0x10000"},
        {"preview two levels below", 2, {2, 1}, {7, 5}, "rate=0x40000"},
        {"navigator of the whole document", 1, {0, 0}, {21, 14}, "rate=0x20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.log().clear();
        const std::vector<Level> levels = viewPyramid(image, c.halvings, c.offset, c.extent);
        RGBImage out(c.extent.x, c.extent.y);
        image.readImageData(levels, out);
        const std::vector<nimbrel::host::CallRecord> reads = host.log().named("advanceState");
        ASSERT_EQ(reads.size(), 3u);
        const std::string rect = std::to_string(c.offset.y) + "," + std::to_string(c.offset.x) + "," +
                                 std::to_string(c.offset.y + c.extent.y) + "," +
                                 std::to_string(c.offset.x + c.extent.x);
        for (int p = 0; p < 3; ++p) {
            EXPECT_NE(reads[p].arguments.find("rect=" + rect + " planes=" + std::to_string(p) + "-" +
                                              std::to_string(p) + " " + c.rate + " padding=255"),
                      std::string::npos)
                << reads[p].arguments;
        }
        EXPECT_EQ(host.record().inputRate, (1 << c.halvings) << 16);
        const int s = 1 << c.halvings;
        for (int y = 0; y < c.extent.y; ++y) {
            for (int x = 0; x < c.extent.x; ++x) {
                for (int p = 0; p < 3; ++p) {
                    const int gx = std::min((c.offset.x + x) * s, 40);
                    const int gy = std::min((c.offset.y + y) * s, 26);
                    const int e = int(host.document.sample(p, gx, gy)) * 257;
                    ASSERT_EQ(out(x, y)[p], float(orv::gamma_[p][e])) << x << "," << y << " plane " << p;
                }
            }
        }
    }
}

// Faults caught: a transparency plane read into the colour window, planes the document lacks read
// anyway, a failed advanceState taken as data.
TEST(OrvPSImageReaderTest, ReadsOnlyThePlanesThereAreAndReportsFailures)
{
    fillGamma([](int, int e) { return std::uint16_t(e); });
    HostedDocument host(8, 8, 16);
    host.fill([](int p, int, int) { return 1000 * (p + 1); });
    OrvPSImage image;
    readDocument(image, host);
    const std::vector<Level> levels = viewPyramid(image, 0, {1, 1}, {4, 4});

    const int planes[] = {1, 2, 3, 4};
    for (const int count : planes) {
        SCOPED_TRACE(count);
        host.log().clear();
        host.record().planes = std::int16_t(count);
        RGBImage out(4, 4, vigra::RGBValue<float>(-1.0f));
        image.readImageData(levels, out);
        const int read = std::min(count, 3);
        EXPECT_EQ(host.log().count("advanceState"), read);
        for (int p = 0; p < 3; ++p) {
            const float expected = p < read ? float(int((1000 * (p + 1)) * (65535.0 / 32768.0))) : -1.0f;
            EXPECT_EQ(out(3, 3)[p], expected) << "plane " << p;
        }
    }

    host.record().planes = 3;
    host.record().advanceState = []() -> int16_t { return -50; };
    RGBImage out(4, 4);
    EXPECT_THROW(image.readImageData(levels, out), OrvException);
    host.record().advanceState = &nimbrel::host::Session::advanceState;

    RGBImage wrongSize(5, 4);
    EXPECT_THROW(image.readImageData(levels, wrongSize), OrvException);
}

// A view coarser than the coarsest level (a small document zoomed out far) has no level at its
// resolution: the host is asked to subsample further instead of reading past the pyramid.
TEST(OrvPSImageReaderTest, ViewCoarserThanThePyramidReadsAtItsOwnRate)
{
    HostedDocument host(16, 16, 32);
    host.fill([](int p, int x, int y) { return 1.0 + x + 100.0 * y + 0.25 * p; });
    OrvPSImage image;
    readDocument(image, host);
    ASSERT_EQ(image.pyramid.size(), 3u); // 4 x 4, 8 x 8, 16 x 16
    const std::vector<Level> levels = viewPyramid(image, 3, {0, 0}, {2, 2});
    RGBImage out(2, 2);
    image.readImageData(levels, out);
    EXPECT_EQ(host.record().inputRate, 8 << 16);
    EXPECT_EQ(out(1, 1)[2], float(1.0 + 8 + 800.0 + 0.5));
}

} // namespace
