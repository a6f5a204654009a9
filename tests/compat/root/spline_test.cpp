#include <cmath>
#include <ios>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "SameOnThreads.h"
#include "TSpline.h"

namespace {

struct Knots {
    std::vector<Double_t> x, y;
};

TSpline3 natural(Knots k)
{
    return TSpline3("Spline", k.x.data(), k.y.data(), static_cast<Int_t>(k.x.size()), "b2e2", 0, 0);
}

const Knots kLine{{0, 1}, {0, 1}};
const Knots kFlat{{0, 1}, {1, 1}};
const Knots kHat{{0, 0.5, 1}, {0, 1, 0}};
const Knots kWave{{0, 1, 2, 3}, {0, 1, 0, 1}};
const Knots kRange{{-6, 3}, {-8, 0}};

struct EvalCase {
    const char* what;
    const Knots* knots;
    Double_t x;
    Double_t expected;
};

TEST(TSpline3Test, NaturalSplineAtAndBetweenKnots)
{
    // A wrong end condition (clamped instead of natural) or a wrong tridiagonal solve changes
    // every value between the knots.
    const EvalCase cases[] = {
        {"line: quarter", &kLine, 0.25, 0.25},
        {"line: half", &kLine, 0.5, 0.5},
        {"line: last knot", &kLine, 1, 1},
        {"hat: quarter", &kHat, 0.25, 0.6875},
        {"hat: apex knot", &kHat, 0.5, 1},
        {"hat: three quarters", &kHat, 0.75, 0.6875},
        {"wave: first segment", &kWave, 0.5, 0.75},
        {"wave: middle", &kWave, 1.5, 0.5},
        {"wave: last segment", &kWave, 2.5, 0.25},
        {"wave: last knot", &kWave, 3, 1},
        {"wave: inner knot", &kWave, 1, 1},
        {"wave: inner knot 2", &kWave, 2, 0},
        {"EV range", &kRange, -1.5, -4},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TSpline3 spline = natural(*c.knots);
        const Double_t value = spline.Eval(c.x);
        EXPECT_DOUBLE_EQ(value, c.expected) << std::hexfloat << value;
    }
}

TEST(TSpline3Test, KnotsAreHitExactly)
{
    // Evaluating a knot on the segment to its left gives y only up to rounding; a tone table
    // sampled at a knot must return the knot's value.
    const TSpline3 spline = natural(kWave);
    for (Int_t i = 0; i < 4; ++i) {
        Double_t x = -1, y = -1;
        spline.GetKnot(i, x, y);
        EXPECT_EQ(spline.Eval(x), y) << i;
    }
    Double_t x = 42, y = 42;
    spline.GetKnot(4, x, y);
    EXPECT_EQ(x, 42.0);
}

TEST(TSpline3Test, BothEndsContinueTheirEndCubic)
{
    // Beyond the last knot the coefficients of the last knot are not a cubic of the curve: they
    // gave 4.5 for the straight line at 2 and 3.5 for the flat curve, a table that runs away from
    // the curve wherever an end point was dragged inwards. Both ends now continue their end
    // segment, as the left end always did.
    const EvalCase cases[] = {
        {"line: left", &kLine, -1, -1},
        {"line: right", &kLine, 2, 2},
        {"line: right near", &kLine, 1.5, 1.5},
        {"flat: left", &kFlat, -1, 1},
        {"flat: right", &kFlat, 2, 1},
        {"hat: left", &kHat, -0.5, -1},
        {"hat: right mirrors left", &kHat, 1.5, -1},
        {"wave: left", &kWave, -1, -1},
        {"wave: right mirrors left", &kWave, 4, 2},
        {"EV range: right", &kRange, 4, 8.0 / 9.0},
    };
    for (const EvalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const TSpline3 spline = natural(*c.knots);
        EXPECT_NEAR(spline.Eval(c.x), c.expected, 1e-12);
    }
}

TEST(TSpline3Test, FirstDerivativeConditions)
{
    // "b1e1" with zero slopes through (0, 0), (1, 1) is 3x² − 2x³.
    Double_t x[] = {0, 1};
    Double_t y[] = {0, 1};
    const TSpline3 clamped("Spline", x, y, 2, "b1e1", 0, 0);
    EXPECT_DOUBLE_EQ(clamped.Eval(0.25), 0.15625);
    EXPECT_DOUBLE_EQ(clamped.Eval(0.5), 0.5);
}

TEST(TSpline3Test, FindXAndNaN)
{
    const TSpline3 spline = natural(kWave);
    EXPECT_EQ(spline.FindX(-5), 0);
    EXPECT_EQ(spline.FindX(0), 0);
    EXPECT_EQ(spline.FindX(0.5), 0);
    EXPECT_EQ(spline.FindX(1), 1);
    EXPECT_EQ(spline.FindX(2.9), 2);
    EXPECT_EQ(spline.FindX(3), 3);
    EXPECT_EQ(spline.FindX(std::numeric_limits<Double_t>::quiet_NaN()), 0);
    EXPECT_TRUE(std::isnan(spline.Eval(std::numeric_limits<Double_t>::quiet_NaN())));
    EXPECT_EQ(spline.GetNp(), 4);
    EXPECT_EQ(spline.GetXmin(), 0.0);
    EXPECT_EQ(spline.GetXmax(), 3.0);
    EXPECT_STREQ(spline.GetName(), "Spline3");
}

TEST(TSpline3Test, EvalFromManyThreads)
{
    const TSpline3 spline = natural(Knots{{-6, -3, -1, 0.5, 3}, {-8, -2, -1, 0, 2}});
    const TSpline& shared = spline;
    const auto sample = [&shared](std::vector<Double_t>& out) {
        out.clear();
        for (Int_t i = 0; i < 20000; ++i) {
            out.push_back(shared.Eval(-7 + 11.0 * i / 20000));
        }
    };
    expectSameOnThreads(sample);
}

} // namespace
