#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "lcms.h"

#include "tests/compat/lcms/profileFixtures.h"

namespace {

using fixtures::Bytes;

lcms1::TransformPtr create(cmsHPROFILE input, cmsHPROFILE output)
{
    return lcms1::cmsCreateTransform(input, TYPE_RGB_16, output, TYPE_RGB_16, INTENT_RELATIVE_COLORIMETRIC,
                                     cmsFLAGS_NOTPRECALC);
}

std::vector<cmsUInt16Number> apply(lcms1::Transform* transform, cmsUInt16Number r, cmsUInt16Number g,
                                   cmsUInt16Number b)
{
    const cmsUInt16Number in[3] = {r, g, b};
    cmsUInt16Number out[3] = {};
    cmsDoTransform(transform, in, out, 1);
    return {out[0], out[1], out[2]};
}

int evaluate(const GAMMATABLE& curve, int value)
{
    L16PARAMS params;
    cmsCalcL16Params(curve.nEntries(), &params);
    return cmsLinearInterpLUT16(cmsUInt16Number(value), curve.GammaTable.data(), &params);
}

// Where the input curves come from and which lcms1 structure held them. Faults caught: the display
// profile's curves taken instead of the input's, a lut profile read through its TRCs.
TEST(TransformTest, ReadsTheInputProfilesCurves)
{
    const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kFreeSRGB);
    const cms::ProfileHandle adobe = fixtures::openFile(fixtures::kColordAdobe);
    const cms::ProfileHandle lut = fixtures::lutProfile(256);

    const lcms1::TransformPtr joined = create(srgb.get(), adobe.get());
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined->inputCurvesPlace(), lcms1::InputCurvesPlace::SmeltMatShaper);
    EXPECT_EQ(joined->inputCurves()[0].nEntries(), 1024);

    const lcms1::TransformPtr fromLut = create(lut.get(), srgb.get());
    ASSERT_TRUE(fromLut);
    EXPECT_EQ(fromLut->inputCurvesPlace(), lcms1::InputCurvesPlace::Device2PCS);
    ASSERT_EQ(fromLut->inputCurves()[1].nEntries(), 256);
    EXPECT_EQ(fromLut->inputCurves()[1].GammaTable[128],
              int(std::floor(65535.0 * std::pow(128 / 255.0, 1.8) + 0.5)));

    const lcms1::TransformPtr toLut = create(srgb.get(), lut.get());
    EXPECT_FALSE(toLut) << "an input-only lut profile cannot be the display end";
}

// lcms1 sized the three channel tables by the red one; a longer green table overran that buffer.
// The channels now all have red's count, each still following its own curve.
TEST(TransformTest, ChannelsTakeTheRedEntryCount)
{
    std::vector<cmsUInt16Number> red(1024), green(4096), blue(256);
    for (std::size_t i = 0; i < red.size(); ++i) {
        red[i] = lcms1::quantizeVal(double(i), 1024);
    }
    for (std::size_t i = 0; i < green.size(); ++i) {
        green[i] = cmsUInt16Number(65535 - lcms1::quantizeVal(double(i), 4096));
    }
    for (std::size_t i = 0; i < blue.size(); ++i) {
        blue[i] = cmsUInt16Number(std::floor(65535.0 * std::pow(i / 255.0, 2.0) + 0.5));
    }
    const cms::ProfileHandle profile =
        fixtures::profileWithTrcs(fixtures::curvTag(red), fixtures::curvTag(green), fixtures::curvTag(blue));
    const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kFreeSRGB);
    const lcms1::TransformPtr transform = create(profile.get(), srgb.get());
    ASSERT_TRUE(transform);
    for (const GAMMATABLE& curve : transform->inputCurves()) {
        EXPECT_EQ(curve.nEntries(), 1024);
    }
    EXPECT_NEAR(evaluate(transform->inputCurves()[1], 16384), 65535 - 16384, 2);
    EXPECT_NEAR(evaluate(transform->inputCurves()[2], 32768), 65535.0 * 0.25, 40);
}

// Linearising rewrites copies: the caller's profiles keep their curves, the ramps keep the entry
// counts, and the rebuilt transform takes linear values. Checked on the lut path against the
// unmodified transform fed with encoded values.
TEST(TransformTest, LinearisedLutTransformTakesLinearValues)
{
    const cms::ProfileHandle lut = fixtures::lutProfile(256);
    const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kColordSRGB);
    const Bytes before = fixtures::profileBytes(lut.get());

    const lcms1::TransformPtr encoded = create(lut.get(), srgb.get());
    lcms1::TransformPtr linear = create(lut.get(), srgb.get());
    ASSERT_TRUE(encoded && linear);
    const GAMMATABLE curve = linear->inputCurves()[0];
    const GAMMATABLE reversed = cmsReverseGamma(4096, curve);
    ASSERT_TRUE(linear->lineariseInput());
    EXPECT_EQ(linear->inputCurves()[2].nEntries(), 256);
    EXPECT_EQ(linear->inputCurves()[2].GammaTable[128], lcms1::quantizeVal(128, 256));

    // Over a 17 × 17 × 17 grid the two agree within the error of the 4096-point reversal.
    int worst = 0;
    for (int r = 0; r <= 65536; r += 4096) {
        for (int g = 0; g <= 65536; g += 4096) {
            for (int b = 0; b <= 65536; b += 4096) {
                const int rv = std::min(r, 65535), gv = std::min(g, 65535), bv = std::min(b, 65535);
                const std::vector<cmsUInt16Number> direct =
                    apply(linear.get(), cmsUInt16Number(rv), cmsUInt16Number(gv), cmsUInt16Number(bv));
                const std::vector<cmsUInt16Number> viaEncoding =
                    apply(encoded.get(), cmsUInt16Number(evaluate(reversed, rv)),
                          cmsUInt16Number(evaluate(reversed, gv)), cmsUInt16Number(evaluate(reversed, bv)));
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(int(direct[c]) - int(viaEncoding[c])));
                }
            }
        }
    }
    EXPECT_LE(worst, 14);
    EXPECT_EQ(fixtures::profileBytes(lut.get()), before) << "the caller's profile was changed";
}

// With both ends linearised, an sRGB → sRGB transform maps linear values to themselves.
TEST(TransformTest, LinearisedOutputGivesLinearValues)
{
    const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kColordSRGB);
    lcms1::TransformPtr transform = create(srgb.get(), srgb.get());
    ASSERT_TRUE(transform);
    ASSERT_TRUE(transform->lineariseInput());
    ASSERT_TRUE(transform->lineariseOutput());
    for (int v : {0, 1000, 16384, 32768, 50000, 65535}) {
        const std::vector<cmsUInt16Number> out =
            apply(transform.get(), cmsUInt16Number(v), cmsUInt16Number(v), cmsUInt16Number(v));
        for (cmsUInt16Number o : out) {
            EXPECT_NEAR(o, v, 3) << v;
        }
    }
}

// Profiles the transform cannot use are rejected with a null transform, never a crash.
TEST(TransformTest, RejectsUnusableProfiles)
{
    const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kColordSRGB);
    const cms::ProfileHandle gray = fixtures::openFile(fixtures::kGray);
    Bytes truncatedCurve = fixtures::curvTag({0, 100, 200, 300});
    truncatedCurve.resize(truncatedCurve.size() - 2);
    const cms::ProfileHandle badTrc =
        fixtures::profileWithTrcs(truncatedCurve, truncatedCurve, truncatedCurve);

    EXPECT_FALSE(create(gray.get(), srgb.get())) << "grey input";
    EXPECT_FALSE(create(srgb.get(), gray.get())) << "grey display";
    EXPECT_FALSE(create(badTrc.get(), srgb.get())) << "unreadable TRC";
    EXPECT_FALSE(create(nullptr, srgb.get())) << "no input";
}

} // namespace
