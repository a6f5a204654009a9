#include "operators/solvers/gdhdrc.h"

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "operators/solvers/fmgrbgs.h"
#include "tests/operators/solvers/solverFixtures.h"

namespace {

using solvertest::denseLevel;
using solvertest::fillByIndex;
using solvertest::fillByPosition;
using solvertest::gappedLevel;
using solvertest::hex;
using solvertest::Level;
using Grid = std::vector<std::vector<float>>;

float root(double v)
{
    return static_cast<float>(std::sqrt(v));
}

// 0.1f − 0.1 in double: a pole difference formed in single precision would be 0.
const double kPoleResidue = double(0.1f) - 0.1;
const float kResidueMagnitude = static_cast<float>(std::fabs(kPoleResidue));
const float kNegativeResidue = static_cast<float>(-kPoleResidue);

void expectGrid(const Level& level, const Grid& expected)
{
    ASSERT_EQ(level.data.height(), int(expected.size()));
    for (int j = 0; j < level.data.height(); ++j) {
        ASSERT_EQ(level.data.width(), int(expected[j].size()));
        for (int k = 0; k < level.data.width(); ++k) {
            EXPECT_EQ(level.data(k, j), expected[j][k])
                << "stored (" << k << ", " << j << "): " << hex(level.data(k, j))
                << " != " << hex(expected[j][k]);
        }
    }
}

Grid rows(int count, const std::vector<float>& row)
{
    return Grid(std::size_t(count), row);
}

struct GradientCase {
    const char* what;
    std::function<Level()> make;
    std::function<float(int, int)> value; // of level column and row
    Grid expected;
};

// Faults each case catches: halved central differences (ramp), central differences at rectangle edges
// (2 × 2, gap), a pole difference in single precision or the wrong sign side (poles), a neighbour read
// across a gap between runs (gap), a zenith row on a level whose zenith bit was cleared (window cases).
TEST(GdhdrcGradMagnitudeTest, MatchesTheDifferenceTable)
{
    const GradientCase cases[] = {
        {"2 x 2 rectangle: one-sided only",
         [] { return denseLevel(2, 2); },
         [](int x, int y) { return float((y == 0 ? 1 : 4) << x); },
         {{root(1 + 9), root(1 + 36)}, {5.0f, root(16 + 36)}}},
        {"constant level", [] { return denseLevel(5, 4); }, [](int, int) { return 7.25f; },
         rows(4, {0, 0, 0, 0, 0})},
        {"ramp H = x: 1 at the ends, 2 inside", [] { return denseLevel(5, 3); },
         [](int x, int) { return float(x); }, rows(3, {1, 2, 2, 2, 1})},
        {"constant 3 with both poles (means 5 and 1)",
         [] { return denseLevel(4, 4, orv::BorderZenithNadir, 5.0, 1.0); },
         [](int, int) { return 3.0f; },
         {{2, 2, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {2, 2, 2, 2}}},
        {"zenith difference in double",
         [] { return denseLevel(3, 3, orv::BorderZenith, 0.1, 0.0); },
         [](int, int) { return 0.1f; },
         {{kResidueMagnitude, kResidueMagnitude, kResidueMagnitude}, {0, 0, 0}, {0, 0, 0}}},
        {"two column runs with gaps, H = level column", [] { return gappedLevel(true, false, 3); },
         [](int x, int) { return float(x); }, rows(3, {1, 1, 1, 2, 1, 1, 1})},
        {"window whose top margin reached row 0 in full: no zenith row",
         [] {
             return Level(vigra::Size2D(4, 100), vigra::Diff2D(0, 10), vigra::Size2D(4, 5),
                          vigra::Size2D(4, 100), vigra::Rect2D(0, -10, 0, 10), vigra::Rect2D(0, 0, 0, 0),
                          vigra::Diff2D(1, 1), orv::BorderZenith, 5.0, 0.0, 0.0);
         },
         [](int, int) { return 3.0f; }, rows(25, {0, 0, 0, 0})},
    };
    for (const GradientCase& c : cases) {
        SCOPED_TRACE(c.what);
        Level h = c.make();
        fillByPosition(h, c.value);
        Level g = h;
        orv::gdhdrcGradMagnitude(h, g);
        expectGrid(g, c.expected);
    }
}

// With the window one row higher the wanted margin is cut at row 0, the zenith bit survives and the top
// row sees the zenith.
TEST(GdhdrcGradMagnitudeTest, WindowCutAtTheTopKeepsItsZenithRow)
{
    Level h(vigra::Size2D(4, 100), vigra::Diff2D(0, 9), vigra::Size2D(4, 5), vigra::Size2D(4, 100),
            vigra::Rect2D(0, -10, 0, 10), vigra::Rect2D(0, 0, 0, 0), vigra::Diff2D(1, 1), orv::BorderZenith,
            5.0, 0.0, 0.0);
    ASSERT_EQ(h.borderCondition, orv::BorderZenith);
    fillByPosition(h, [](int, int) { return 3.0f; });
    Level g = h;
    orv::gdhdrcGradMagnitude(h, g);
    for (int k = 0; k < g.data.width(); ++k) {
        EXPECT_EQ(g.data(k, 0), 2.0f);
        EXPECT_EQ(g.data(k, 1), 0.0f);
    }
}

// Runs of one position (isolated anchors on a finer level) have no x difference; the y differences are
// still formed, and nothing is read outside the rectangle.
TEST(GdhdrcGradMagnitudeTest, OneColumnRectanglesHaveNoXDifference)
{
    Level h(vigra::Size2D(4, 3), vigra::Diff2D(1, 0), vigra::Size2D(2, 3), vigra::Size2D(16, 3),
            vigra::Rect2D(-2, 0, 2, 0), vigra::Rect2D(0, 0, 0, 0), vigra::Diff2D(1, 1), orv::BorderNone, 0.0,
            0.0, 0.0);
    ASSERT_EQ(h.data.width(), 8); // level columns 1 | 4 5 6 | 9 10 11 | 14
    fillByPosition(h, [](int x, int y) { return float(x + 10 * y); });
    Level g = h;
    orv::gdhdrcGradMagnitude(h, g);
    const float dy[] = {10, 20, 10};
    const float dx[] = {0, 1, 2, 1, 1, 2, 1, 0};
    for (int j = 0; j < 3; ++j) {
        for (int k = 0; k < 8; ++k) {
            const float expected = root(double(dx[k]) * double(dx[k]) + double(dy[j]) * double(dy[j]));
            EXPECT_EQ(g.data(k, j), expected) << k << ", " << j;
        }
    }
}

struct DivergenceCase {
    const char* what;
    std::function<Level()> make;
    std::function<float(int, int)> h;   // of level column and row
    std::function<float(int, int)> phi; // of level column and row
    Grid expected;
};

float one(int, int)
{
    return 1.0f;
}

// Faults: a missing zero-flux edge (sums not 0, 2 × 2 and ramp), Φ taken from the right-hand neighbour
// (ramps with Φ rising along them), Φ applied to a pole gradient (poles with Φ = 0.5), a pole term in single
// precision (zenith in double), flux across a gap between runs.
TEST(GdhdrcBuildFTest, MatchesTheDivergenceOfTheAttenuatedField)
{
    const DivergenceCase cases[] = {
        {"2 x 2 rectangle",
         [] { return denseLevel(2, 2); },
         [](int x, int y) { return float((y == 0 ? 1 : 4) << x); },
         one,
         {{4, 5}, {1, -10}}},
        {"constant level", [] { return denseLevel(5, 4); }, [](int, int) { return -3.5f; }, one,
         rows(4, {0, 0, 0, 0, 0})},
        {"ramp H = x", [] { return denseLevel(5, 3); }, [](int x, int) { return float(x); }, one,
         rows(3, {1, 0, 0, 0, -1})},
        {"ramp with phi = x + 1", [] { return denseLevel(5, 3); }, [](int x, int) { return float(x); },
         [](int x, int) { return float(x + 1); }, rows(3, {1, 1, 1, 1, -4})},
        {"ramp H = y with phi = y + 1",
         [] { return denseLevel(3, 4); },
         [](int, int y) { return float(y); },
         [](int, int y) { return float(y + 1); },
         {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {-3, -3, -3}}},
        {"constant 3, both poles, phi = 1",
         [] { return denseLevel(4, 4, orv::BorderZenithNadir, 5.0, 1.0); },
         [](int, int) { return 3.0f; },
         one,
         {{2, 2, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-2, -2, -2, -2}}},
        {"constant 3, both poles, phi = 0.5: poles enter without phi",
         [] { return denseLevel(4, 4, orv::BorderZenithNadir, 5.0, 1.0); },
         [](int, int) { return 3.0f; },
         [](int, int) { return 0.5f; },
         {{2, 2, 2, 2}, {0, 0, 0, 0}, {0, 0, 0, 0}, {-2, -2, -2, -2}}},
        {"constant equal to both means", [] { return denseLevel(3, 3, orv::BorderZenithNadir, 1.5, 1.5); },
         [](int, int) { return 1.5f; }, one, rows(3, {0, 0, 0})},
        {"zenith term in double",
         [] { return denseLevel(3, 2, orv::BorderZenith, 0.1, 0.0); },
         [](int, int) { return 0.1f; },
         one,
         {{kNegativeResidue, kNegativeResidue, kNegativeResidue}, {0, 0, 0}}},
        {"two column runs with gaps, H = level column", [] { return gappedLevel(true, false, 2); },
         [](int x, int) { return float(x); }, one, rows(2, {1, -1, 1, 0, -1, 1, -1})},
    };
    for (const DivergenceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Level h = c.make();
        fillByPosition(h, c.h);
        Level phi = h;
        fillByPosition(phi, c.phi);
        Level f = h;
        orv::gdhdrcBuildF(h, phi, f);
        expectGrid(f, c.expected);
    }
}

// A level one row high with both poles: the single row is zenith and nadir row at once, and both pole
// gradients enter (no read of a second row).
TEST(GdhdrcBuildFTest, SingleRowRectangleWithBothPoles)
{
    Level h = denseLevel(3, 1, orv::BorderZenithNadir, 4.0, 1.0);
    ASSERT_EQ(h.data.height(), 1);
    ASSERT_EQ(h.borderCondition, orv::BorderZenithNadir);
    fillByIndex(h, [](int, int) { return 2.0f; });
    Level phi = h;
    fillByIndex(phi, one);
    Level f = h;
    orv::gdhdrcBuildF(h, phi, f);
    // (nadir − 2) − (2 − zenith) = −1 + 2
    expectGrid(f, {{1, 1, 1}});
    Level g = h;
    orv::gdhdrcGradMagnitude(h, g);
    expectGrid(g, {{0, 0, 0}});
}

TEST(GdhdrcPrimitivesTest, EmptyLevelsAndMismatchedRunsThrow)
{
    Level h = denseLevel(4, 3);
    Level empty = h;
    empty.data.resize(0, 0);
    Level other = denseLevel(5, 3);
    EXPECT_THROW(orv::gdhdrcGradMagnitude(empty, h), vigra::PreconditionViolation);
    EXPECT_THROW(orv::gdhdrcGradMagnitude(h, empty), vigra::PreconditionViolation);
    EXPECT_THROW(orv::gdhdrcBuildF(h, h, empty), vigra::PreconditionViolation);
    EXPECT_THROW(orv::gdhdrcGradMagnitude(h, other), vigra::PreconditionViolation);
    EXPECT_THROW(orv::gdhdrcBuildF(h, other, h), vigra::PreconditionViolation);
    std::vector<Level> u;
    EXPECT_THROW(orv::gdhdrcSolvePoisson({h, empty}, u, 2, {1, 1}, 1), vigra::PreconditionViolation);
}

TEST(GdhdrcSolvePoissonTest, OtherMethodsAndEmptyInputLeaveUAlone)
{
    const std::vector<Level> f = {denseLevel(3, 3), denseLevel(5, 5)};
    std::vector<Level> u;
    orv::gdhdrcSolvePoisson(f, u, 1, {2, 2}, 1);
    EXPECT_TRUE(u.empty());
    orv::gdhdrcSolvePoisson({}, u, 2, {}, 1);
    EXPECT_TRUE(u.empty());
}

// U gets zeroed copies of F's levels (geometry and border conditions), then the cascade; the caller's F
// is not touched. A solve that started from F's samples instead of zeros gives other bits.
TEST(GdhdrcSolvePoissonTest, SolvesFromZeroedCopiesOfF)
{
    std::vector<Level> f = {denseLevel(3, 3, orv::BorderNone), denseLevel(5, 5, orv::BorderNone)};
    fillByIndex(f[0], [](int x, int y) { return float(x - y); });
    fillByIndex(f[1], [](int x, int y) { return 0.25f * float(x * y) - 1.0f; });
    const std::vector<Level> before = f;
    std::vector<Level> u;
    orv::gdhdrcSolvePoisson(f, u, 2, {3, 2}, 7);
    ASSERT_EQ(u.size(), 2u);

    std::vector<Level> expected = f;
    for (Level& level : expected) {
        fillByIndex(level, [](int, int) { return 0.0f; });
    }
    orv::fmgrbgs(expected, f, 0, 1, 1, {3, 2});
    for (std::size_t l = 0; l < 2; ++l) {
        SCOPED_TRACE(l);
        EXPECT_EQ(u[l].borderCondition, f[l].borderCondition);
        ASSERT_EQ(u[l].data.size(), expected[l].data.size());
        for (int j = 0; j < u[l].data.height(); ++j) {
            for (int k = 0; k < u[l].data.width(); ++k) {
                EXPECT_EQ(u[l].data(k, j), expected[l].data(k, j));
                EXPECT_EQ(f[l].data(k, j), before[l].data(k, j));
            }
        }
    }
    EXPECT_NE(u[1].data(2, 2), 0.0f);
}

} // namespace

namespace {

struct LineCase {
    const char* what;
    int w;
    int h;
    std::vector<float> magnitude; // in storage order
};

// Levels of one sample or one line (a document one pixel wide or high): no neighbour is read past the
// rectangle (the sanitizer build checks), differences along a one-sample axis are 0, and the solve leaves
// such rectangles at their starting value (here the zeros of U).
TEST(GdhdrcSolvePoissonTest, OneSampleAndOneLineLevels)
{
    // H = 2x + 3y, zenith 3, nadir −3: a column keeps its pole differences (3 − 3 and −3 − 9), a row has
    // no vertical difference at all.
    const LineCase cases[] = {
        {"1 x 1", 1, 1, {0}},
        {"1 x 5", 1, 5, {0, 6, 6, 6, 12}},
        {"5 x 1", 5, 1, {2, 4, 4, 4, 2}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.what);
        orv::fmgrbgs_poles_.clear();
        Level h = denseLevel(c.w, c.h, orv::BorderZenithNadir, 3.0, -3.0);
        fillByIndex(h, [](int x, int y) { return float(2 * x + 3 * y); });
        Level g = h;
        orv::gdhdrcGradMagnitude(h, g);
        ASSERT_EQ(std::size_t(g.data.width() * g.data.height()), c.magnitude.size());
        for (std::size_t i = 0; i < c.magnitude.size(); ++i) {
            EXPECT_EQ(g.data.data()[i], c.magnitude[i]) << i;
        }
        Level phi = h;
        fillByIndex(phi, one);
        Level f = h;
        orv::gdhdrcBuildF(h, phi, f);
        std::vector<Level> u;
        orv::gdhdrcSolvePoisson({f}, u, 2, {5}, 1);
        ASSERT_EQ(u.size(), 1u);
        for (const float s : u[0].data) {
            EXPECT_EQ(s, 0.0f);
        }
    }
}

} // namespace
