#include "toolkit/charts/TSpline1.h"

#include <cmath>
#include <cstring>
#include <ios>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct EvalCase {
    const char* what;
    std::vector<double> x;
    std::vector<double> y;
    double v;
    double expected;
};

// A wrong segment choice shows at the knots and beyond the ends (extrapolating flat, or along the
// wrong segment); a left/right mix-up shows on the middle knot of the tent; the degenerate rows
// would read past the arrays or divide by zero.
const EvalCase kEvalCases[] = {
    {"line, between knots", {0, 1}, {0, 2}, 0.5, 1.0},
    {"line, left of the first knot", {0, 1}, {0, 2}, -1.0, -2.0},
    {"line, right of the last knot", {0, 1}, {0, 2}, 3.0, 6.0},
    {"line, on the last knot", {0, 1}, {0, 2}, 1.0, 2.0},
    {"line, on the first knot", {0, 1}, {0, 2}, 0.0, 0.0},
    {"tent, on the middle knot", {0, 1, 2}, {0, 1, 0}, 1.0, 1.0},
    {"tent, on the falling segment", {0, 1, 2}, {0, 1, 0}, 1.5, 0.5},
    {"tent, beyond the last knot", {0, 1, 2}, {0, 1, 0}, 2.5, -0.5},
    {"tent, beyond the first knot", {0, 1, 2}, {0, 1, 0}, -0.5, -0.5},
    {"tent, on the rising segment", {0, 1, 2}, {0, 1, 0}, 0.25, 0.25},
    {"single knot everywhere", {3}, {7}, -10.0, 7.0},
    {"no knot", {}, {}, 1.0, 0.0},
    {"equal abscissae, on the pair (bisection meets knot 0)", {1, 1}, {4, 5}, 1.0, 4.0},
    {"equal abscissae, right of both", {1, 1}, {4, 5}, 2.0, 5.0},
};

TEST(TSpline1Test, InterpolatesAndExtrapolatesAlongTheEndSegments)
{
    for (const EvalCase& c : kEvalCases) {
        SCOPED_TRACE(c.what);
        std::vector<double> x = c.x;
        std::vector<double> y = c.y;
        const TSpline1 spline("curve", x.data(), y.data(), static_cast<int>(x.size()));
        const double value = spline.Eval(c.v);
        EXPECT_EQ(value, c.expected) << std::hexfloat << value << " != " << c.expected;
    }
}

TEST(TSpline1Test, NaNGivesNaN)
{
    double x[] = {0, 1};
    double y[] = {0, 2};
    const TSpline1 spline("curve", x, y, 2);
    EXPECT_TRUE(std::isnan(spline.Eval(std::numeric_limits<double>::quiet_NaN())));
}

// A spline that kept the caller's pointers would follow later changes to the arrays.
TEST(TSpline1Test, CopiesTheKnots)
{
    double x[] = {0, 1};
    double y[] = {0, 2};
    const TSpline1 spline("curve", x, y, 2);
    x[1] = 2;
    y[1] = 100;
    EXPECT_EQ(spline.Eval(0.5), 1.0);
}

TEST(TSpline1Test, BaseFieldsDescribeTheKnots)
{
    double x[] = {-6, -1, 3};
    double y[] = {-8, 0, 2};
    const TSpline1 spline("tone curve", x, y, 3);
    EXPECT_STREQ(spline.GetName(), "Spline");
    EXPECT_STREQ(spline.GetTitle(), "tone curve");
    EXPECT_EQ(spline.GetXmin(), -6.0);
    EXPECT_EQ(spline.GetXmax(), 3.0);
    EXPECT_EQ(spline.GetNp(), 3);
    EXPECT_EQ(spline.GetDelta(), -1.0);
    EXPECT_EQ(spline.GetNpx(), 100);
}

// ROOT must not be able to draw knot markers: the outputs keep whatever the caller had.
TEST(TSpline1Test, GetKnotLeavesItsOutputs)
{
    double x[] = {0, 1};
    double y[] = {0, 2};
    TSpline1 spline("curve", x, y, 2);
    spline.BuildCoeff();
    double kx = 42.0;
    double ky = -42.0;
    spline.GetKnot(1, kx, ky);
    EXPECT_EQ(kx, 42.0);
    EXPECT_EQ(ky, -42.0);
    EXPECT_EQ(spline.Eval(0.5), 1.0);
}

} // namespace
