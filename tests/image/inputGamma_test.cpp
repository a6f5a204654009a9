#include "image/inputGamma.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "image/utilities/OrvException.h"
#include "tests/compat/lcms/profileFixtures.h"

namespace {

using fixtures::Bytes;

lcms1::TransformPtr displayTransform(const std::string& input, const std::string& display)
{
    const cms::ProfileHandle in = fixtures::openFile(input);
    const cms::ProfileHandle out = fixtures::openFile(display);
    return lcms1::cmsCreateTransform(in.get(), TYPE_RGB_16, out.get(), TYPE_RGB_16,
                                     INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOTPRECALC);
}

// The display controller's two tables of one channel: encoded → linear by sampling the curve at
// every 16-bit input, linear → encoded from the curve reversed into 4096 entries.
struct Tables {
    std::vector<int> linear;
    std::vector<int> encoded;
};

Tables tablesOf(const GAMMATABLE& curve)
{
    Tables t{std::vector<int>(65536), std::vector<int>(65536)};
    L16PARAMS params;
    cmsCalcL16Params(curve.nEntries(), &params);
    const GAMMATABLE reversed = cmsReverseGamma(4096, curve);
    L16PARAMS reversedParams;
    cmsCalcL16Params(reversed.nEntries(), &reversedParams);
    for (int i = 0; i < 65536; ++i) {
        t.linear[i] = cmsLinearInterpLUT16(cmsUInt16Number(i), curve.GammaTable.data(), &params);
        t.encoded[i] = cmsLinearInterpLUT16(cmsUInt16Number(i), reversed.GammaTable.data(), &reversedParams);
    }
    return t;
}

// The tables built from real Debian profiles through lcms1's arithmetic, compared with what lcms2
// computes itself: the forward tables within one unit (sRGB: exactly 63 of 196608 entries differ),
// the reversed tables far apart, as measured for the lcms1 port. Evaluating or reversing through
// lcms2 instead, or a slip in the fixed-point arithmetic, changes these counts and maxima.
TEST(ReadInputGammaTest, TablesMatchTheMeasuredPort)
{
    struct Case {
        const char* what;
        const char* profile;
        int forwardDifferences; // -1: not pinned
        int reversedMaximum;    // -1: not pinned, only apart from lcms2's reversal
    };
    const Case cases[] = {
        {"colord sRGB", fixtures::kColordSRGB, 63, -1},
        {"colord Adobe RGB (pure gamma 2.2)", fixtures::kColordAdobe, -1, 17},
        {"Cineon log with flat runs", fixtures::kCineon, -1, 21647},
    };
    const cmsTagSignature trcs[3] = {cmsSigRedTRCTag, cmsSigGreenTRCTag, cmsSigBlueTRCTag};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lcms1::TransformPtr transform = displayTransform(c.profile, fixtures::kColordSRGB);
        ASSERT_TRUE(transform);
        const std::array<GAMMATABLE, 3> curves = orv::readInputGamma(transform.get());
        const cms::ProfileHandle profile = fixtures::openFile(c.profile);
        int differences = 0;
        int forwardWorst = 0;
        int reversedWorst = 0;
        for (int ch = 0; ch < 3; ++ch) {
            const Tables tables = tablesOf(curves[ch]);
            const cmsToneCurve* own = static_cast<const cmsToneCurve*>(cmsReadTag(profile.get(), trcs[ch]));
            ASSERT_TRUE(own);
            const cms::ToneCurveHandle ownReversed(cmsReverseToneCurveEx(4096, own));
            for (int i = 0; i < 65536; ++i) {
                const int forward = std::abs(tables.linear[i] - cmsEvalToneCurve16(own, cmsUInt16Number(i)));
                differences += forward != 0;
                forwardWorst = std::max(forwardWorst, forward);
                reversedWorst = std::max(
                    reversedWorst,
                    std::abs(tables.encoded[i] - cmsEvalToneCurve16(ownReversed.get(), cmsUInt16Number(i))));
            }
        }
        EXPECT_LE(forwardWorst, 1);
        if (c.forwardDifferences >= 0) {
            EXPECT_EQ(differences, c.forwardDifferences);
        }
        if (c.reversedMaximum >= 0) {
            EXPECT_EQ(reversedWorst, c.reversedMaximum);
        } else {
            EXPECT_GT(reversedWorst, 1);
        }
    }
}

// A linearised sRGB → sRGB transform takes linear values and gives encoded ones, like the output
// tables: linear grey 0.5 becomes 48192, and over a 17 × 17 × 17 grid the two differ by at most 7.
// Without the linearisation grey 0.5 stays 32768; with lcms2's reversal the tables are off by more.
TEST(LineariseInputGammaTest, LinearisedTransformEncodesLikeTheOutputTables)
{
    lcms1::TransformPtr transform = displayTransform(fixtures::kColordSRGB, fixtures::kColordSRGB);
    ASSERT_TRUE(transform);
    const std::array<GAMMATABLE, 3> curves = orv::readInputGamma(transform.get());
    EXPECT_EQ(orv::lineariseInputGamma(transform.get()), 1);

    std::vector<Tables> tables;
    for (const GAMMATABLE& curve : curves) {
        tables.push_back(tablesOf(curve));
    }
    const cmsUInt16Number grey[3] = {32768, 32768, 32768};
    cmsUInt16Number out[3] = {};
    cmsDoTransform(transform.get(), grey, out, 1);
    EXPECT_EQ(out[0], 48192);
    EXPECT_EQ(out[1], 48192);
    EXPECT_EQ(out[2], 48192);

    int worst = 0;
    for (int r = 0; r <= 65536; r += 4096) {
        for (int g = 0; g <= 65536; g += 4096) {
            for (int b = 0; b <= 65536; b += 4096) {
                const cmsUInt16Number in[3] = {cmsUInt16Number(std::min(r, 65535)),
                                               cmsUInt16Number(std::min(g, 65535)),
                                               cmsUInt16Number(std::min(b, 65535))};
                cmsDoTransform(transform.get(), in, out, 1);
                for (int c = 0; c < 3; ++c) {
                    worst = std::max(worst, std::abs(out[c] - tables[std::size_t(c)].encoded[in[c]]));
                }
            }
        }
    }
    EXPECT_LE(worst, 7);
}

// The identity ramps keep each curve's entry count: entry i of n is trunc(i × 65535 / (n − 1) + 0.5).
TEST(LineariseInputGammaTest, RampsKeepTheEntryCount)
{
    {
        SCOPED_TRACE("2 entries");
        const cms::ProfileHandle two =
            fixtures::profileWithTrcs(fixtures::curvTag({1000, 40000}), fixtures::curvTag({1000, 40000}),
                                      fixtures::curvTag({1000, 40000}));
        const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kColordSRGB);
        lcms1::TransformPtr transform =
            lcms1::cmsCreateTransform(two.get(), TYPE_RGB_16, srgb.get(), TYPE_RGB_16,
                                      INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOTPRECALC);
        ASSERT_TRUE(transform);
        EXPECT_EQ(orv::readInputGamma(transform.get())[0].GammaTable,
                  (std::vector<cmsUInt16Number>{1000, 40000}));
        EXPECT_EQ(orv::lineariseInputGamma(transform.get()), 1);
        for (const GAMMATABLE& curve : orv::readInputGamma(transform.get())) {
            EXPECT_EQ(curve.GammaTable, (std::vector<cmsUInt16Number>{0, 65535}));
        }
    }
    {
        SCOPED_TRACE("1024 entries (icc-profiles-free sRGB)");
        lcms1::TransformPtr transform = displayTransform(fixtures::kFreeSRGB, fixtures::kColordSRGB);
        ASSERT_TRUE(transform);
        EXPECT_NE(orv::readInputGamma(transform.get())[1].GammaTable[512], 32800);
        EXPECT_EQ(orv::lineariseInputGamma(transform.get()), 1);
        for (const GAMMATABLE& curve : orv::readInputGamma(transform.get())) {
            ASSERT_EQ(curve.nEntries(), 1024);
            EXPECT_EQ(curve.GammaTable[0], 0);
            EXPECT_EQ(curve.GammaTable[512], 32800);
            EXPECT_EQ(curve.GammaTable[1023], 65535);
        }
    }
}

// With the output side linearised too, the transform maps linear values to linear values; only
// the input side linearised, linear grey 0.5 comes out encoded (48192).
TEST(LineariseOutputGammaTest, OutputGivesLinearValues)
{
    lcms1::TransformPtr transform = displayTransform(fixtures::kColordSRGB, fixtures::kColordSRGB);
    ASSERT_TRUE(transform);
    EXPECT_EQ(orv::lineariseInputGamma(transform.get()), 1);
    EXPECT_EQ(orv::lineariseOutputGamma(transform.get()), 1);
    const cmsUInt16Number grey[3] = {32768, 32768, 32768};
    cmsUInt16Number out[3] = {};
    cmsDoTransform(transform.get(), grey, out, 1);
    for (cmsUInt16Number o : out) {
        EXPECT_NEAR(o, 32768, 2);
    }
}

TEST(ReadInputGammaTest, NullTransformThrows)
{
    EXPECT_THROW(orv::readInputGamma(nullptr), OrvException);
    EXPECT_THROW(orv::lineariseInputGamma(nullptr), OrvException);
    EXPECT_THROW(orv::lineariseOutputGamma(nullptr), OrvException);
}

} // namespace
