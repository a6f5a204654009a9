#include "operators/colourStage.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vigra/basicimage.hxx>

#include "TH1.h"

// The colour stage's per-pixel arithmetic, its RGBE encoding and the float image walk, on a small
// lookup table built here (no panel, no display).

namespace {

using Rgb = vigra::RGBValue<float>;

/// Four bins over [0, 4) holding −8, −3, −1 and 0, with −8 below and 0.5 above: a tone curve whose
/// overflow end lies above white, as the curve's y range allows.
class CurveTable {
public:
    CurveTable() : table("curve", "", 4, 0.0, 4.0)
    {
        const double cells[] = {-8.0, -8.0, -3.0, -1.0, 0.0, 0.5};
        for (int i = 0; i < 6; ++i) {
            table.SetBinContent(i, cells[i]);
        }
    }
    TH1D table;
};

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

void expectPixel(const Rgb& got, const float (&want)[3])
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(sameBits(got[i], want[i]))
            << "channel " << i << ": " << std::hexfloat << got[i] << " instead of " << want[i];
    }
}

TEST(ColourStageTest, PixelsMatchTheirPinnedValues)
{
    // Pinned from an independent evaluation of the formula with every rounding step spelled out.
    // Y for the three table values used: y = −1 gives 0x1.fdfcp+14, y = −3 gives 0x1.f1f0p+12,
    // y = −8 gives 0 and y = 0.5 gives 0x1.6a72fp+16 (above the scale).
    const float nan = std::nanf("");
    struct {
        const char* what;
        float v;
        Rgb rgb;
        double s;
        float want[3];
    } const cases[] = {
        // A grey keeps its grey at the looked-up luminance (a wrong weight sum shifts it).
        {"grey, s = 1", 2.5f, Rgb(1000, 1000, 1000), 1.0, {0x1.fdfcp+14f, 0x1.fdfcp+14f, 0x1.fdfcp+14f}},
        // Ratios kept; catches the lookup reading the wrong bin or Y not rounded to float.
        {"saturated, s = 1",
         1.5f,
         Rgb(30000, 2000, 50),
         1.0,
         {0x1.5d9834p+14f, 0x1.74e69ep+10f, 0x1.2a5218p+5f}},
        // The pow path: catches the ratio taken in double, or the product with Y taken in float.
        {"saturated, s = 0.5",
         2.5f,
         Rgb(30000, 2000, 50),
         0.5,
         {0x1.ab518ep+15f, 0x1.b9552cp+13f, 0x1.171f92p+11f}},
        {"saturated, s = 2",
         1.5f,
         Rgb(30000, 2000, 50),
         2.0,
         {0x1.eae3e6p+15f, 0x1.174312p+8f, 0x1.657496p-3f}},
        // s = 0 removes the colour: every channel is Y.
        {"saturated, s = 0", 2.5f, Rgb(30000, 2000, 50), 0.0, {0x1.fdfcp+14f, 0x1.fdfcp+14f, 0x1.fdfcp+14f}},
        // Below the curve's first end point: the underflow cell, y = −8, black.
        {"below the curve", -1.0f, Rgb(30000, 2000, 50), 1.0, {0.0f, 0.0f, 0.0f}},
        // Above the last end point: the overflow cell; red passes 65535 and is clamped alone.
        {"above the curve, clamped",
         10.0f,
         Rgb(30000, 2000, 50),
         1.0,
         {65535.0f, 0x1.0f6f4ap+14f, 0x1.b24baap+8f}},
        // No lower clamp.
        {"negative channel",
         2.5f,
         Rgb(-100, 2000, 2000),
         1.0,
         {-0x1.39d1d4p+11f, 0x1.88464ap+15f, 0x1.88464ap+15f}},
        // A black source has no colour ratio: NaN (the clamp must let it through) ...
        {"black, s = 1", 2.5f, Rgb(0, 0, 0), 1.0, {nan, nan, nan}},
        {"black, s = 0.5", 2.5f, Rgb(0, 0, 0), 0.5, {nan, nan, nan}},
        // ... except for s = 0, where pow(NaN, 0) = 1 gives the grey of Y.
        {"black, s = 0", 2.5f, Rgb(0, 0, 0), 0.0, {0x1.fdfcp+14f, 0x1.fdfcp+14f, 0x1.fdfcp+14f}},
    };
    const CurveTable curve;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectPixel(orv::colourPixel(c.v, c.rgb, c.s, curve.table), c.want);
    }
}

TEST(ColourStageTest, SaturationJustAboveOneStaysWithinTwoUlpsOfOne)
{
    // s = 1.00000001 goes through pow with an exponent that rounds to exactly 1; the result may
    // differ from the s = 1 path by a rounding or two, never more (a far larger gap means the
    // exponent was not rounded to float).
    const CurveTable curve;
    const float ys[] = {0.5f, 1.5f, 2.5f, 3.5f};
    int differing = 0;
    for (int i = 0; i < 400; ++i) {
        const Rgb rgb(float(37 * i % 6007) + 1.5f, float(101 * i % 4001) + 0.25f, float(13 * i % 997) + 3.0f);
        const float v = ys[i % 4];
        const Rgb one = orv::colourPixel(v, rgb, 1.0, curve.table);
        const Rgb above = orv::colourPixel(v, rgb, 1.00000001, curve.table);
        for (int k = 0; k < 3; ++k) {
            const float a = one[k];
            const float b = above[k];
            EXPECT_LE(std::fabs(a - b), 2.0f * (std::nextafter(a, 1e30f) - a))
                << std::hexfloat << a << " vs " << b;
            differing += a != b;
        }
    }
    // The two paths are really distinct: some channels do differ.
    EXPECT_GT(differing, 0);
}

TEST(ColourStageTest, RgbeEncodesKnownValues)
{
    struct {
        const char* what;
        Rgb rgb;
        std::uint8_t r, g, b, e;
    } const cases[] = {
        {"zero", Rgb(0, 0, 0), 0, 0, 0, 0},
        {"below 1e-32", Rgb(1e-33f, 5e-33f, 0), 0, 0, 0, 0},
        // Negative everywhere: the largest channel is below the threshold.
        {"all negative", Rgb(-1, -2, -3), 0, 0, 0, 0},
        // p = 255.99609375 is above 255, so the mantissa clamps at 255; e = 16.
        {"white", Rgb(65535, 65535, 65535), 255, 255, 255, 144},
        // m = 1: mantissa 0.5, e = 1, f = 128. 0.50390625 × 128 = 64.5 rounds half up to 65; the
        // channels that round to 0 beside a large one are stored as 1.
        {"one, half up and zeros", Rgb(1, 0.50390625f, 0), 128, 65, 1, 129},
        {"tiny beside large", Rgb(65535, 1, 0.5f), 255, 1, 1, 144},
        // A negative channel beside a positive one is stored as 1 too.
        {"negative channel", Rgb(-5, 2, 1), 1, 128, 64, 130},
        {"just above the threshold", Rgb(0, 0, 0x1p-106f), 1, 1, 128, 23},
        // NaN channels (a black source) must not reach an integer conversion: a NaN pixel is
        // black and a NaN beside numbers is treated as a channel below 0.
        {"all NaN", Rgb(std::nanf(""), std::nanf(""), std::nanf("")), 0, 0, 0, 0},
        {"NaN beside numbers", Rgb(std::nanf(""), 1, 0.5f), 1, 128, 64, 129},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const RGBEValue p = orv::encodeRGBE(c.rgb);
        EXPECT_EQ(int(p.r), int(c.r));
        EXPECT_EQ(int(p.g), int(c.g));
        EXPECT_EQ(int(p.b), int(c.b));
        EXPECT_EQ(int(p.e), int(c.e));
    }
}

TEST(ColourStageTest, ImageOnWorkerThreadsEqualsOneThread)
{
    // Workers share the table and each write their own rows; a hidden write to shared state (a
    // cache, a static) shows up as a difference from the single-thread run.
    const int w = 37;
    const int h = 24;
    vigra::BasicImage<Rgb> src(w, h);
    vigra::BasicImage<float> lum(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            src(x, y) = Rgb(float(x * 1700 + 3), float(y * 2500 + 7), float((x * y) % 200));
            lum(x, y) = -1.0f + 6.0f * float(x + w * y) / float(w * h);
        }
    }
    src(0, 0) = Rgb(0, 0, 0); // one NaN pixel
    const CurveTable curve;
    const double s = 0.7;

    vigra::BasicImage<Rgb> single(w, h);
    orv::colourStage(vigra::srcImageRange(src), vigra::srcImage(lum), vigra::destImage(single), s,
                     curve.table);

    vigra::BasicImage<Rgb> parallel(w, h);
    std::vector<std::thread> team;
    const int threads = 4;
    for (int t = 0; t < threads; ++t) {
        const int y0 = h * t / threads;
        const int y1 = h * (t + 1) / threads;
        team.emplace_back([&, y0, y1] {
            orv::colourStage(vigra::srcIterRange(src.upperLeft() + vigra::Diff2D(0, y0),
                                                 src.upperLeft() + vigra::Diff2D(w, y1)),
                             vigra::srcIter(lum.upperLeft() + vigra::Diff2D(0, y0)),
                             vigra::destIter(parallel.upperLeft() + vigra::Diff2D(0, y0)), s, curve.table);
        });
    }
    for (std::thread& t : team) {
        t.join();
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            for (int k = 0; k < 3; ++k) {
                ASSERT_TRUE(sameBits(parallel(x, y)[k], single(x, y)[k]))
                    << x << ", " << y << " channel " << k << ": " << std::hexfloat << parallel(x, y)[k]
                    << " vs " << single(x, y)[k];
            }
        }
    }
    // The walk covers the image and follows the per-pixel function.
    const Rgb corner = orv::colourPixel(lum(w - 1, h - 1), src(w - 1, h - 1), s, curve.table);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(sameBits(single(w - 1, h - 1)[k], corner[k]));
    }
}

} // namespace
