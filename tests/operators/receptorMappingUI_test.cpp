#include "operators/receptorMappingUI.h"

#include <cmath>
#include <ios>
#include <limits>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

// The Receptor curve's arithmetic at pinned inputs. The expected values were computed independently,
// step by step with the same roundings; they are compared bit for bit.

namespace {

std::string hex(double v)
{
    std::ostringstream s;
    s << std::hexfloat << v;
    return s.str();
}

TEST(ReceptorCurveTest, MapsPinnedSamplesBitForBit)
{
    // Faults caught: a step held in float instead of double (or the reverse), a missing rounding of a,
    // Lw or q, the exact ln 2 as the final divisor, g with the wrong sign, c or g from the wrong control.
    struct {
        const char* what;
        double C, B, M, X;
        float v;
        float expected;
    } const cases[] = {
        {"defaults, dark sample", 5, 5, 0.18, 40.0, -0x1.1p+2f, -0x1.8b0856p+1f},
        {"defaults, bright sample", 5, 5, 0.18, 40.0, 0x1.533334p+2f, -0x1.763bdcp-4f},
        // Without the roundings of a and Lw this sample gives -0x1.4c6d86p-4.
        {"defaults, rounded intermediates matter", 5, 5, 0.18, 40.0, 0x1.59917ep+2f, -0x1.4c6d6ep-4f},
        // Dividing by the exact ln 2 gives -0x1.53218ap+0.
        {"defaults, ten-digit ln 2 matters", 5, 5, 0.18, 40.0, -0x1.84fd02p-1f, -0x1.532188p+0f},
        // Lw = 1: ln(ln 2 / (ln(8 r^-g + 2) log10(r + 1))) / 0.6931471806 with the roundings.
        {"Lw exactly 1", 5, 10, 1.0, 250.0, 0.0f, -0x1.27c9a8p+1f},
        {"Compression 10 (g = 0)", 10, 5, 0.18, 40.0, 0x1.b33334p+0f, -0x1.eb7018p-1f},
        {"Compression 0", 0, 5, 0.18, 40.0, -0x1.4cccccp+0f, -0x1.da4736p-1f},
        {"Brightness 0", 5, 0, 0.18, 40.0, 0x1.733334p+1f, -0x1.fb8118p-2f},
        {"Brightness 10", 5, 10, 0.5, 1000.0, -0x1.e66666p+2f, -0x1.05ba9ep+3f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const orv::ReceptorCurve curve = orv::ReceptorCurve::make(c.C, c.B, c.M, c.X);
        ASSERT_TRUE(curve.defined());
        const float got = curve.map(c.v);
        EXPECT_EQ(got, c.expected) << hex(double(got)) << " instead of " << hex(double(c.expected));
    }
}

TEST(ReceptorCurveTest, PerCallValuesFollowBothControls)
{
    // Faults caught: c not rounded to float, g from ln 2 instead of −ln 2, the controls swapped.
    struct {
        const char* what;
        double C, B;
        float c;
        double g;
    } const cases[] = {
        {"defaults: c = 0.85f, bias 0.85", 5, 5, 0x1.b33334p-1f, 0x1.e02f51a35ad8cp-3},
        {"Compression 10: bias 1, no exponent", 10, 5, 0x1.b33334p-1f, 0.0},
        {"Compression 0: bias 0.7", 0, 5, 0x1.b33334p-1f, 0x1.0776228967d13p-1},
        {"Brightness 0: c = 0.7f", 5, 0, 0x1.666666p-1f, 0x1.e02f51a35ad8cp-3},
        {"Brightness 10: c = 1", 5, 10, 1.0f, 0x1.e02f51a35ad8cp-3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const orv::ReceptorCurve curve = orv::ReceptorCurve::make(c.C, c.B, 0.18, 40.0);
        EXPECT_EQ(curve.c, c.c) << hex(double(curve.c));
        EXPECT_EQ(curve.g, c.g) << hex(curve.g);
    }
    const orv::ReceptorCurve curve = orv::ReceptorCurve::make(5, 5, 0.18, 40.0);
    EXPECT_EQ(curve.r, 40.0 / 0.18);
    EXPECT_EQ(curve.d, std::log10(40.0 / 0.18 + 1.0));
}

TEST(ReceptorCurveTest, StatisticsWithoutAMeaningLeaveTheCurveUndefined)
{
    // Fault caught: a maximum of 0 (d = 0) or a mean of 0 (r infinite) accepted, filling the image with
    // infinities or NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct {
        const char* what;
        double M, X;
        bool defined;
    } const cases[] = {
        {"ordinary document", 0.18, 40.0, true},
        {"uniform document", 1.0, 1.0, true},
        {"maximum 0", 0.18, 0.0, false},
        {"maximum so small that r + 1 rounds to 1", 1.0, 1e-17, false},
        {"mean 0", 0.0, 40.0, false},
        {"negative maximum", 0.18, -1.0, false},
        {"mean not a number", nan, 40.0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orv::ReceptorCurve::make(5, 5, c.M, c.X).defined(), c.defined);
    }
}

} // namespace
