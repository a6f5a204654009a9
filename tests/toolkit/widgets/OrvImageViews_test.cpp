#include <cmath>
#include <ios>
#include <limits>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "image/Image.h"
#include "image/OrvBasicImage.h"
#include "image/iccProfiles.h"
#include "toolkit/widgets/OrvImageBase.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

// The picture views' value-to-byte conversion and RGBE decoding, without a display.

namespace {

using Buffer = vigra::BasicImage<vigra::RGBValue<float>>;

// Catches an off-by-one in the range mapping, rounding instead of truncating, a wrong clamp side
// and NaN reaching the integer conversion.
TEST(OrvImageBase, DisplayLevelClampsAndTruncates)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* what;
        double v, lo, hi;
        int level;
    } cases[] = {
        {"lo gives 0", 1.0, 1.0, 65535.0, 0},
        {"below lo", -5.0, 1.0, 65535.0, 0},
        {"hi gives 65535", 65535.0, 1.0, 65535.0, 65535},
        {"above hi", 1e9, 1.0, 65535.0, 65535},
        {"32767.5 truncated", 32768.0, 1.0, 65535.0, 32767},
        {"257 gives 256", 257.0, 1.0, 65535.0, 256},
        {"256 gives 255", 256.0, 1.0, 65535.0, 255},
        {"narrow range midpoint", 150.0, 100.0, 200.0, 32767},
        {"NaN gives 0", nan, 1.0, 65535.0, 0},
        {"+inf", inf, 1.0, 65535.0, 65535},
        {"-inf", -inf, 1.0, 65535.0, 0},
        {"empty range, at it", 5.0, 5.0, 5.0, 0},
        {"empty range, above", 6.0, 5.0, 5.0, 65535},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orv::detail::displayLevel(c.v, c.lo, c.hi), c.level);
    }
}

// Without transform and tables the byte is the level's high byte; a table replaces it by its
// entry, and a short table must not be read past its end.
TEST(OrvImageBase, DisplayBytesWithoutTransform)
{
    const cmsUInt16Number q[3] = {65535, 256, 255};
    uchar out[3] = {9, 9, 9};
    orv::detail::displayBytes(q, nullptr, nullptr, out);
    EXPECT_EQ(out[0], 255);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);

    GAMMATABLE inverted;
    for (int i = 0; i < 256; ++i) {
        inverted.GammaTable.push_back(static_cast<cmsUInt16Number>((255 - i) << 8));
    }
    GAMMATABLE shortTable{{0, 65535}};
    GAMMATABLE* tables[3] = {&inverted, &inverted, &shortTable};
    orv::detail::displayBytes(q, nullptr, tables, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 254);
    EXPECT_EQ(out[2], 0); // entry 0 of the short table is in range: 0 >> 8
    const cmsUInt16Number high[3] = {0, 0, 40000};
    orv::detail::displayBytes(high, nullptr, tables, out);
    EXPECT_EQ(out[2], 40000 >> 8); // index 156 is past the 2-entry table: the plain level
}

// A row through an sRGB → sRGB transform: pinned bytes, one transform call per pixel.
TEST(OrvPSImageScroll, RowThroughIdentityTransform)
{
    const cms::ProfileHandle in = orv::createSRGBProfile();
    const cms::ProfileHandle out = orv::createSRGBProfile();
    ASSERT_TRUE(in && out);
    const lcms1::TransformPtr transform = lcms1::cmsCreateTransform(
        in.get(), TYPE_RGB_16, out.get(), TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOTPRECALC);
    ASSERT_TRUE(transform);

    Buffer buffer(4, 2);
    buffer(0, 1) = vigra::RGBValue<float>(1.0f, 65535.0f, 32768.0f);
    buffer(1, 1) = vigra::RGBValue<float>(257.0f, 16384.0f, 49152.0f);
    buffer(2, 1) = vigra::RGBValue<float>(std::nanf(""), 70000.0f, -1.0f);
    buffer(3, 1) = vigra::RGBValue<float>(65535.0f, 65535.0f, 65535.0f);
    OrvPSImageScroll view(0, 0, 100, 100);
    view.image = &buffer;
    view.transform = transform.get();
    uchar row[9] = {};
    view.sig_line.emit(1, 1, 3, row);
    const uchar expected[9] = {1, 63, 191, 0, 255, 0, 255, 255, 255};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row[i], expected[i]);
    }

    // With linear input curves (as the display transform is installed) the levels are gamma-encoded:
    // catches a view that bypasses the transform.
    ASSERT_TRUE(transform->lineariseInput());
    view.sig_line.emit(1, 1, 1, row);
    const uchar encoded[3] = {12, 137, 225};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row[i], encoded[i]) << int(row[i]);
    }
}

TEST(OrvPSImageScroll, EmptyBufferRowThrows)
{
    Buffer empty;
    OrvPSImageScroll view(0, 0, 100, 100);
    view.image = &empty;
    uchar row[3] = {};
    EXPECT_THROW(view.image_cb(0, 0, 1, row), vigra::PreconditionViolation);
}

// Catches a wrong exponent bias (136 = 128 + 8 for the mantissa's 1/256) and e = 0 read as 2^-136.
TEST(OrvPSImageNavigator, DecodesRgbe)
{
    const struct {
        const char* what;
        RGBEValue pixel;
        float r, g, b;
    } cases[] = {
        {"grey 32768", {128, 128, 128, 144}, 32768.0f, 32768.0f, 32768.0f},
        {"e = 0 is black", {200, 100, 50, 0}, 0.0f, 0.0f, 0.0f},
        {"unit exponent", {1, 2, 255, 136}, 1.0f, 2.0f, 255.0f},
        {"small", {3, 0, 1, 128}, 0x1.8p-7f, 0.0f, 0x1p-8f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        float v[3];
        OrvPSImageNavigator::decode(c.pixel, v);
        EXPECT_EQ(v[0], c.r) << std::hexfloat << v[0];
        EXPECT_EQ(v[1], c.g) << std::hexfloat << v[1];
        EXPECT_EQ(v[2], c.b) << std::hexfloat << v[2];
    }
}

// The thumbnail row of a 2 × 1 image over a 4 × 2 content area: nearest samples, decoded, mapped.
TEST(OrvPSImageNavigator, RowOfThumbnail)
{
    orv::Image picture(2, 1);
    picture.image()->pixels()(0, 0) = RGBEValue{128, 128, 128, 144}; // 32768
    picture.image()->pixels()(1, 0) = RGBEValue{255, 1, 0, 144};     // 65280, 256, 0
    OrvPSImageNavigator view(0, 0, 50, 50);
    view.contentArea = {0, 0, 4, 2};
    view.image = &picture;
    uchar row[12] = {};
    view.sig_line.emit(0, 1, 4, row);
    // Along the 2-pixel axis samples 0 to 2 take pixel 0 and sample 3 pixel 1.
    const uchar expected[12] = {127, 127, 127, 127, 127, 127, 127, 127, 127, 254, 0, 0};
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(row[i], expected[i]);
    }
}

} // namespace
