#include <cmath>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

#include "lcms.h"

namespace {

GAMMATABLE table(std::vector<cmsUInt16Number> entries)
{
    GAMMATABLE curve;
    curve.GammaTable = std::move(entries);
    return curve;
}

GAMMATABLE ramp(int n)
{
    GAMMATABLE curve;
    for (int i = 0; i < n; ++i) {
        curve.GammaTable.push_back(lcms1::quantizeVal(i, n));
    }
    return curve;
}

int evaluate(const GAMMATABLE& curve, int value)
{
    L16PARAMS params;
    cmsCalcL16Params(curve.nEntries(), &params);
    return cmsLinearInterpLUT16(static_cast<cmsUInt16Number>(value), curve.GammaTable.data(), &params);
}

// An identity ramp must come out as the identity at every input. A 64-bit product of difference and
// fraction gives one more for the upper half of a 2-entry ramp (the 32-bit arithmetic wraps there);
// a truncating instead of rounding step gives one less between nodes.
TEST(LinearInterpLUT16Test, IdentityRampsAreIdentities)
{
    for (int n : {2, 16, 1024, 4096}) {
        SCOPED_TRACE(n);
        const GAMMATABLE curve = ramp(n);
        int wrong = 0;
        for (int v = 0; v < 65536; ++v) {
            wrong += evaluate(curve, v) != v;
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Against straight double-precision interpolation, rounded: lcms1's fixed point stays within one
// unit, rising and falling alike. A wrong cell, a swapped sign on the falling branch or a lost
// rounding offset shows as errors of hundreds.
TEST(LinearInterpLUT16Test, FollowsTheStraightLineBetweenEntries)
{
    struct Case {
        const char* what;
        GAMMATABLE curve;
    };
    const Case cases[] = {
        {"rising", table({0, 1000, 30000, 65535})},
        {"falling", table({65535, 40000, 100, 0})},
        {"zigzag", table({500, 60000, 2, 65535, 31000})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int domain = c.curve.nEntries() - 1;
        int worst = 0;
        for (int v = 0; v < 65536; ++v) {
            const double position = double(v) * domain / 65535.0;
            const int cell = std::min(int(position), domain - 1);
            const double y0 = c.curve.GammaTable[cell];
            const double y1 = c.curve.GammaTable[cell + 1];
            const int expected = int(std::floor(y0 + (y1 - y0) * (position - cell) + 0.5));
            worst = std::max(worst, std::abs(evaluate(c.curve, v) - expected));
        }
        EXPECT_LE(worst, 1);
        EXPECT_EQ(evaluate(c.curve, 0), c.curve.GammaTable.front());
        EXPECT_EQ(evaluate(c.curve, 65535), c.curve.GammaTable.back());
    }
}

// A table of one entry has no cell to interpolate in; reading past it would be a fault (ASan).
TEST(LinearInterpLUT16Test, OneEntryGivesThatEntry)
{
    const GAMMATABLE single = table({1234});
    for (int v : {0, 1, 40000, 65534, 65535}) {
        EXPECT_EQ(evaluate(single, v), 1234);
    }
}

// Reversal of an increasing curve: the reversed value is where the curve reaches the target, so
// the target lies between the curve's values three inputs either side (one unit of slack for the
// fixed-point forward evaluation). The inputs allow for lcms1 answering the node plus one when
// its search ends on a node where the slope changes. A linear solve on the wrong cell or a reversed branch
// misses the bracket by far.
TEST(ReverseGammaTest, InvertsIncreasingCurves)
{
    struct Case {
        const char* what;
        GAMMATABLE curve;
    };
    const Case cases[] = {
        {"gamma 2.2, 4096 entries", lcms1::cmsBuildGamma(4096, 2.2)},
        {"gamma 0.45, 256 entries", lcms1::cmsBuildGamma(256, 0.45)},
        {"ramp of 2", ramp(2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GAMMATABLE reversed = cmsReverseGamma(4096, c.curve);
        ASSERT_EQ(reversed.nEntries(), 4096);
        int misses = 0;
        for (int i = 0; i < 4096; ++i) {
            const int target = lcms1::quantizeVal(i, 4096);
            const int at = reversed.GammaTable[i];
            const int below = evaluate(c.curve, std::max(at - 3, 0)) - 1;
            const int above = evaluate(c.curve, std::min(at + 3, 65535)) + 1;
            misses += target < below || target > above;
        }
        EXPECT_EQ(misses, 0);
        EXPECT_EQ(reversed.GammaTable.front(), 0);
    }
}

// Runs of zeros and of 65535 restrict the search. A table with poles but no zeros starts the
// search window below input 0, where lcms1 read before the table; the value below the curve's
// start then reverses to 0 (ASan catches the old read).
TEST(ReverseGammaTest, FlatRunsAtTheEndsStayInsideTheTable)
{
    const GAMMATABLE poles = table({100, 200, 65535, 65535, 65535});
    L16PARAMS params;
    cmsCalcL16Params(poles.nEntries(), &params);
    EXPECT_EQ(cmsReverseLinearInterpLUT16(50, poles.GammaTable.data(), &params), 0);

    const GAMMATABLE runs = table({0, 0, 0, 20000, 65535, 65535});
    cmsCalcL16Params(runs.nEntries(), &params);
    EXPECT_EQ(cmsReverseLinearInterpLUT16(0, runs.GammaTable.data(), &params), 0);
    const int middle = cmsReverseLinearInterpLUT16(10000, runs.GammaTable.data(), &params);
    // 10000 lies halfway up the rise from entry 2 (input 26214) to entry 3 (input 39321).
    EXPECT_NEAR(middle, (26214 + 39321) / 2, 2);

    const GAMMATABLE constant = table({65535, 65535, 65535});
    cmsCalcL16Params(constant.nEntries(), &params);
    EXPECT_EQ(cmsReverseLinearInterpLUT16(1, constant.GammaTable.data(), &params), 0);
}

TEST(ReverseGammaTest, TooShortCurvesGiveNothing)
{
    EXPECT_EQ(cmsReverseGamma(4096, table({7})).nEntries(), 0);
    EXPECT_EQ(cmsReverseGamma(1, ramp(16)).nEntries(), 0);
}

// lcms1's table builders: rounding to nearest, saturation, and the parametric formulas in ICC
// parameter order. A table that truncates instead of rounding is low by one at half the entries.
TEST(BuildGammaTest, TablesFollowTheFormulas)
{
    const GAMMATABLE power = lcms1::cmsBuildGamma(4096, 2.2);
    ASSERT_EQ(power.nEntries(), 4096);
    for (int i : {0, 1, 100, 2048, 4095}) {
        EXPECT_EQ(power.GammaTable[i], int(std::floor(65535.0 * std::pow(i / 4095.0, 2.2) + 0.5))) << i;
    }
    EXPECT_EQ(lcms1::cmsBuildGamma(16, 0.0).GammaTable, std::vector<cmsUInt16Number>(16, 0));
    EXPECT_EQ(lcms1::cmsBuildGamma(70000, 1.0).nEntries(), 65530);

    // sRGB: g, a, b, c, d.
    const double srgb[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    const GAMMATABLE s = lcms1::cmsBuildParametricGamma(4096, 4, srgb);
    ASSERT_EQ(s.nEntries(), 4096);
    for (int i : {0, 10, 165, 166, 2048, 4095}) {
        const double x = i / 4095.0;
        const double y = x >= srgb[4] ? std::pow(srgb[1] * x + srgb[2], srgb[0]) : x * srgb[3];
        EXPECT_EQ(s.GammaTable[i], int(std::floor(y * 65535.0 + 0.5))) << i;
    }
    // Type 3 with an offset above 1 saturates at 65535.
    const double offset[] = {1.0, 1.0, 0.0, 2.0};
    EXPECT_EQ(lcms1::cmsBuildParametricGamma(16, 3, offset).GammaTable,
              std::vector<cmsUInt16Number>(16, 65535));
    const double unused[7] = {};
    EXPECT_EQ(lcms1::cmsBuildParametricGamma(16, 6, unused).nEntries(), 0);
}

} // namespace
