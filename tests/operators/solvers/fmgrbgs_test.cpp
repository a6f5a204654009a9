#include "operators/solvers/fmgrbgs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "tests/operators/solvers/solverFixtures.h"

namespace {

using solvertest::denseLevel;
using solvertest::fillByIndex;
using solvertest::fillByPosition;
using solvertest::gappedLevel;
using solvertest::hex;
using solvertest::Level;

constexpr double kPoleThird = 0.3333333432674408;

// Every test starts from an empty list and a clear switch, and leaves them so.
class FmgrbgsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        orv::fmgrbgs_poles_.clear();
        orv::fmgrbgs_calculate_poles_ = false;
    }
    // One entry per level, `sweeps` values each, all zero: the list as an update pass rebuilds it.
    static void freshList(std::size_t levels, std::size_t sweeps)
    {
        orv::fmgrbgs_poles_.assign(levels, orv::FmgrbgsPole{std::vector<double>(sweeps, 0.0), 0.0,
                                                            std::vector<double>(sweeps, 0.0), 0.0});
    }
};

std::int64_t ulpDistance(float a, float b)
{
    std::int32_t ia = 0;
    std::int32_t ib = 0;
    std::memcpy(&ia, &a, sizeof a);
    std::memcpy(&ib, &b, sizeof b);
    return std::llabs(std::int64_t(ia) - std::int64_t(ib));
}

void expectSameSamples(const Level& a, const Level& b)
{
    ASSERT_EQ(a.data.width(), b.data.width());
    ASSERT_EQ(a.data.height(), b.data.height());
    for (int j = 0; j < a.data.height(); ++j) {
        for (int k = 0; k < a.data.width(); ++k) {
            ASSERT_EQ(a.data(k, j), b.data(k, j)) << k << ", " << j << ": " << hex(a.data(k, j));
        }
    }
}

struct ConstantCase {
    const char* what;
    float v;
    int w;
    int h;
};

// A constant level with F = 0 stays exactly constant when ((v + v) + v) × 0.33333334f rounds back to v,
// and on every 2 × 2 rectangle (only factor 0.5). A division by 3 instead of the single-precision factor,
// a Jacobi sweep or a wrong factor at a corner breaks the exact cases.
TEST_F(FmgrbgsTest, ConstantLevelStaysExactWhereTheThirdRoundsBack)
{
    const ConstantCase cases[] = {
        {"v = 1 on 4 x 5", 1.0f, 4, 5},
        {"v = -2.5 on 4 x 5", -2.5f, 4, 5},
        {"v = 3.7 on 2 x 2", 3.7f, 2, 2},
        {"v = 53.4549599 on 2 x 2", 53.4549599f, 2, 2},
    };
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.w > 2) {
            ASSERT_EQ(((c.v + c.v) + c.v) * 0.33333334f, c.v);
        }
        Level u = denseLevel(c.w, c.h);
        fillByIndex(u, [&](int, int) { return c.v; });
        Level f = u;
        fillByIndex(f, [](int, int) { return 0.0f; });
        orv::fmgrbgsRelax(u, f, 0, 0);
        for (const float s : u.data) {
            EXPECT_EQ(s, c.v) << hex(s);
        }
    }
}

// Where the third does not round back, the in-place sweep drifts by at most two ulps, and the top-left
// corner (two old neighbours, factor 0.5) stays exact. For v = 3.7 every other sample ends one ulp above:
// a division by 3 would keep them all at v.
TEST_F(FmgrbgsTest, ConstantLevelDriftsAtMostTwoUlpsOtherwise)
{
    const ConstantCase cases[] = {
        {"v = 3.7 on 4 x 5", 3.7f, 4, 5},
        {"v = 53.4549599 on 4 x 6", 53.4549599f, 4, 6},
    };
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(((c.v + c.v) + c.v) * 0.33333334f, c.v);
        Level u = denseLevel(c.w, c.h);
        fillByIndex(u, [&](int, int) { return c.v; });
        Level f = u;
        fillByIndex(f, [](int, int) { return 0.0f; });
        orv::fmgrbgsRelax(u, f, 0, 0);
        EXPECT_EQ(u.data(0, 0), c.v);
        for (const float s : u.data) {
            EXPECT_LE(ulpDistance(s, c.v), 2) << hex(s);
        }
        if (c.v == 3.7f) {
            for (int j = 0; j < c.h; ++j) {
                for (int k = 0; k < c.w; ++k) {
                    if (j > 0 || k > 0) {
                        EXPECT_EQ(u.data(k, j), std::nextafter(c.v, 4.0f)) << k << ", " << j;
                    }
                }
            }
        }
    }
}

struct CornerCase {
    const char* what;
    orv::BorderCondition border;
    float f;
    float expected[2][2];
};

// Every sample of a 2 × 2 rectangle is a corner: 0.5 without a pole, the widened third in a pole row.
// The updates see the new values to the left and above (a Jacobi sweep would give 2.5 everywhere in the
// first case).
TEST_F(FmgrbgsTest, TwoByTwoCorners)
{
    const double a = 1.0;
    const double b = -0.5;
    const float z00 = static_cast<float>((double(2.0f + 3.0f) + a) * kPoleThird);
    const float z01 = static_cast<float>((double(4.0f + z00) + a) * kPoleThird);
    const float n10 = static_cast<float>(((4.0 + b) + double(z00)) * kPoleThird);
    const float n11 = static_cast<float>(((double(n10) + b) + double(z01)) * kPoleThird);
    const CornerCase cases[] = {
        {"no pole, f = 0", orv::BorderNone, 0.0f, {{2.5f, 3.25f}, {3.25f, 3.25f}}},
        {"no pole, f = 1", orv::BorderNone, 1.0f, {{2.0f, 2.5f}, {2.5f, 2.0f}}},
        {"zenith only",
         orv::BorderZenith,
         0.0f,
         {{z00, z01}, {(4.0f + z00) * 0.5f, ((4.0f + z00) * 0.5f + z01) * 0.5f}}},
        {"both poles", orv::BorderZenithNadir, 0.0f, {{z00, z01}, {n10, n11}}},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.what);
        freshList(1, 1);
        orv::fmgrbgs_poles_[0].zenithBySweep[0] = a;
        orv::fmgrbgs_poles_[0].nadirBySweep[0] = b;
        Level u = denseLevel(2, 2, c.border);
        ASSERT_EQ(u.borderCondition, c.border);
        fillByIndex(u, [](int x, int y) { return float(1 + x + 2 * y); });
        Level f = u;
        fillByIndex(f, [&](int, int) { return c.f; });
        orv::fmgrbgsRelax(u, f, 0, 0);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 2; ++x) {
                EXPECT_EQ(u.data(x, y), c.expected[y][x]) << x << ", " << y << ": " << hex(u.data(x, y));
            }
        }
    }
}

// One row run with both poles: the top row takes the zenith value and the bottom row the nadir value of
// the same sweep index (a swapped pair, or the value of another sweep, flips the signs here).
TEST_F(FmgrbgsTest, BothPolesInOneRun)
{
    freshList(1, 3);
    orv::fmgrbgs_poles_[0].zenithBySweep = {0.0, 0.0, 10.0};
    orv::fmgrbgs_poles_[0].nadirBySweep = {0.0, 0.0, -10.0};
    Level u = denseLevel(5, 3, orv::BorderZenithNadir);
    fillByIndex(u, [](int, int) { return 0.0f; });
    const Level f = u;
    orv::fmgrbgsRelax(u, f, 0, 2);
    EXPECT_EQ(u.data(0, 0), static_cast<float>(10.0 * kPoleThird));
    for (int x = 0; x < 5; ++x) {
        EXPECT_GT(u.data(x, 0), 0.0f) << x;
        EXPECT_LT(u.data(x, 2), 0.0f) << x;
    }
}

// Poles belong to the first and last row runs only: the inner run of a level with gaps has ordinary top
// and bottom rows, so zeros stay zeros there.
TEST_F(FmgrbgsTest, PolesTouchOnlyTheOuterRowRuns)
{
    freshList(1, 1);
    orv::fmgrbgs_poles_[0].zenithBySweep[0] = 12.0;
    orv::fmgrbgs_poles_[0].nadirBySweep[0] = -12.0;
    Level u = gappedLevel(false, true, 4, orv::BorderZenithNadir);
    ASSERT_EQ(u.borderCondition, orv::BorderZenithNadir);
    ASSERT_EQ(u.data.height(), 7); // rows 0 1 | 9 10 11 | 19 20
    fillByIndex(u, [](int, int) { return 0.0f; });
    const Level f = u;
    orv::fmgrbgsRelax(u, f, 0, 0);
    for (int k = 0; k < 4; ++k) {
        EXPECT_GT(u.data(k, 0), 0.0f);
        EXPECT_EQ(u.data(k, 2), 0.0f);
        EXPECT_EQ(u.data(k, 3), 0.0f);
        EXPECT_EQ(u.data(k, 4), 0.0f);
        EXPECT_LT(u.data(k, 6), 0.0f);
    }
}

// A recording sweep on a fresh list stores the mean of the first and last stored rows over every stored
// column, overhang included (W = 10 here, not the level's 6); a later sweep with the switch clear, on
// another window, uses that value and writes nothing.
TEST_F(FmgrbgsTest, RecordingThenReuse)
{
    freshList(1, 2);
    Level u(vigra::Size2D(6, 4), vigra::Diff2D(0, 0), vigra::Size2D(6, 4), vigra::Size2D(6, 4),
            vigra::Rect2D(-2, -1, 2, 1), vigra::Rect2D(-2, 0, 2, 0), vigra::Diff2D(1, 1),
            orv::BorderZenithNadir, 0.0, 0.0, 0.0);
    ASSERT_EQ(u.data.width(), 10);
    ASSERT_EQ(u.borderCondition, orv::BorderZenithNadir);
    fillByIndex(u, [](int k, int j) { return j == 0 ? float(k) : (j == 3 ? float(2 * k) : 1.0f); });
    Level f = u;
    fillByIndex(f, [](int, int) { return 0.0f; });
    orv::fmgrbgs_calculate_poles_ = true;
    orv::fmgrbgsRelax(u, f, 0, 1);
    orv::fmgrbgs_calculate_poles_ = false;
    EXPECT_EQ(orv::fmgrbgs_poles_[0].zenithBySweep[1], 4.5);
    EXPECT_EQ(orv::fmgrbgs_poles_[0].nadirBySweep[1], 9.0);
    EXPECT_EQ(orv::fmgrbgs_poles_[0].zenithBySweep[0], 0.0);
    // The recording sweep used the value it recorded: (right + below) + 4.5 at the top-left corner.
    EXPECT_EQ(u.data(0, 0), static_cast<float>((double(1.0f + 1.0f) + 4.5) * kPoleThird));

    // Another window of the image, whose own top row has a different mean.
    Level other = denseLevel(3, 3, orv::BorderZenithNadir);
    fillByIndex(other, [](int, int) { return 100.0f; });
    Level g = other;
    fillByIndex(g, [](int, int) { return 0.0f; });
    orv::fmgrbgsRelax(other, g, 0, 1);
    EXPECT_EQ(other.data(0, 0), static_cast<float>((double(100.0f + 100.0f) + 4.5) * kPoleThird));
    EXPECT_EQ(orv::fmgrbgs_poles_[0].zenithBySweep[1], 4.5);
    EXPECT_EQ(orv::fmgrbgs_poles_[0].nadirBySweep[1], 9.0);
}

// Without an entry for the level, or without a value for the sweep, the sweep uses the row's mean (what
// recording on a fresh list gives), reads nothing past the list and writes nothing, switch or not.
TEST_F(FmgrbgsTest, MissingPoleEntriesUseTheRowMean)
{
    Level start = denseLevel(4, 3, orv::BorderZenithNadir);
    fillByIndex(start, [](int x, int y) { return float(x * (y + 1)) - 1.5f; });
    Level f = start;
    fillByIndex(f, [](int x, int) { return 0.125f * float(x); });

    Level recorded = start;
    freshList(1, 1);
    orv::fmgrbgs_calculate_poles_ = true;
    orv::fmgrbgsRelax(recorded, f, 0, 0);
    orv::fmgrbgs_calculate_poles_ = false;

    struct {
        const char* what;
        std::size_t levels;
        std::size_t sweeps;
        bool record;
    } const cases[] = {
        {"empty list", 0, 0, false},
        {"no value for the sweep", 1, 0, false},
        {"empty list while recording", 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        freshList(c.levels, c.sweeps);
        orv::fmgrbgs_calculate_poles_ = c.record;
        Level u = start;
        orv::fmgrbgsRelax(u, f, 0, 0);
        orv::fmgrbgs_calculate_poles_ = false;
        expectSameSamples(u, recorded);
        EXPECT_EQ(orv::fmgrbgs_poles_.size(), c.levels);
        if (c.levels > 0) {
            EXPECT_EQ(orv::fmgrbgs_poles_[0].zenithBySweep.size(), c.sweeps);
        }
    }
}

// Rectangles of one column (isolated anchors) keep their values; the others are relaxed.
TEST_F(FmgrbgsTest, OneColumnRectanglesKeepTheirValues)
{
    Level u(vigra::Size2D(4, 3), vigra::Diff2D(1, 0), vigra::Size2D(2, 3), vigra::Size2D(16, 3),
            vigra::Rect2D(-2, 0, 2, 0), vigra::Rect2D(0, 0, 0, 0), vigra::Diff2D(1, 1), orv::BorderNone, 0.0,
            0.0, 0.0);
    ASSERT_EQ(u.data.width(), 8); // level columns 1 | 4 5 6 | 9 10 11 | 14
    fillByIndex(u, [](int k, int j) { return float(k * 3 + j * j); });
    const Level before = u;
    Level f = u;
    fillByIndex(f, [](int, int) { return 0.0f; });
    orv::fmgrbgsRelax(u, f, 0, 0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(u.data(0, j), before.data(0, j));
        EXPECT_EQ(u.data(7, j), before.data(7, j));
        EXPECT_NE(u.data(2, j), before.data(2, j));
    }
}

// A coarse and a fine level of one 5 × 5 view.
std::vector<Level> twoLevels()
{
    std::vector<Level> levels;
    for (const int size : {3, 5}) {
        levels.emplace_back(vigra::Size2D(5, 5), vigra::Diff2D(0, 0), vigra::Size2D(5, 5),
                            vigra::Size2D(size, size), vigra::Rect2D(0, 0, 0, 0), vigra::Rect2D(0, 0, 0, 0),
                            vigra::Diff2D(1, 1), orv::BorderNone, 0.0, 0.0, 0.0);
    }
    return levels;
}

struct CascadeCase {
    const char* what;
    unsigned first;
    unsigned last;
    std::vector<unsigned> sweeps;
    int coarseSweeps;      // sweeps the coarse level receives
    bool fineInterpolated; // the fine level receives the interpolation of the coarse one
    int fineSweeps;
};

// The cascade relaxes the coarse level, interpolates it into the next one and relaxes that; a level with
// 0 sweeps (or no entry) keeps the interpolation, first = last touches only that level, and a range cut
// at the pyramid's end or starting above its end does nothing more.
TEST_F(FmgrbgsTest, CascadeFromCoarseToFine)
{
    const CascadeCase cases[] = {
        {"2 and 3 sweeps", 0, 1, {2, 3}, 2, true, 3},
        {"fine level 0 sweeps: keeps the interpolation", 0, 1, {2, 0}, 2, true, 0},
        {"no entry for the fine level", 0, 1, {2}, 2, true, 0},
        {"first = last = 0", 0, 0, {2, 3}, 2, false, 0},
        {"last beyond the pyramid", 0, 9, {1, 1}, 1, true, 1},
        {"first above last", 1, 0, {2, 3}, 0, false, 0},
    };
    std::vector<Level> f = twoLevels();
    fillByIndex(f[0], [](int x, int y) { return float(x - y); });
    fillByIndex(f[1], [](int x, int y) { return 0.5f * float(x * y) - 2.0f; });
    std::vector<Level> start = twoLevels();
    fillByIndex(start[0], [](int x, int y) { return float(x + 2 * y); });
    fillByIndex(start[1], [](int, int) { return 7.0f; });
    for (const CascadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Level> u = start;
        orv::fmgrbgs(u, f, c.first, c.last, 1, c.sweeps);

        std::vector<Level> expected = start;
        for (int s = 0; s < c.coarseSweeps; ++s) {
            orv::fmgrbgsRelax(expected[0], f[0], 0, unsigned(s));
        }
        if (c.fineInterpolated) {
            expected[1].interpolate(expected[0], false);
        }
        for (int s = 0; s < c.fineSweeps; ++s) {
            orv::fmgrbgsRelax(expected[1], f[1], 1, unsigned(s));
        }
        expectSameSamples(u[0], expected[0]);
        expectSameSamples(u[1], expected[1]);
    }
}

// r = k·u − Σ − pole + f: 0 on a constant level whose pole values equal it; a pole below the level shows
// as (u − pole) in every rectangle's top row (the residual's pole rows are not limited to the outer runs);
// on a ramp the ends show ∓1.
TEST_F(FmgrbgsTest, ResidualOfSimpleFields)
{
    freshList(1, 0);
    orv::fmgrbgs_poles_[0].zenithValue = 1.5;
    orv::fmgrbgs_poles_[0].nadirValue = 1.5;
    Level u = gappedLevel(true, true, 0, orv::BorderZenithNadir);
    fillByIndex(u, [](int, int) { return 1.5f; });
    Level f = u;
    fillByIndex(f, [](int, int) { return 0.0f; });
    Level r = u;
    orv::fmgrbgsResidual(r, u, f, 0);
    for (const float s : r.data) {
        EXPECT_EQ(s, 0.0f);
    }
    orv::fmgrbgs_poles_[0].zenithValue = 0.5;
    orv::fmgrbgsResidual(r, u, f, 0);
    for (int j = 0; j < r.data.height(); ++j) {
        const bool topOfRun = j == 0 || j == 2 || j == 5;
        for (int k = 0; k < r.data.width(); ++k) {
            EXPECT_EQ(r.data(k, j), topOfRun ? 1.0f : 0.0f) << k << ", " << j;
        }
    }

    Level ramp = denseLevel(4, 3);
    fillByIndex(ramp, [](int x, int) { return float(x); });
    Level zero = ramp;
    fillByIndex(zero, [](int, int) { return 0.0f; });
    Level rr = ramp;
    orv::fmgrbgsResidual(rr, ramp, zero, 0);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(rr.data(0, j), -1.0f);
        EXPECT_EQ(rr.data(1, j), 0.0f);
        EXPECT_EQ(rr.data(2, j), 0.0f);
        EXPECT_EQ(rr.data(3, j), 1.0f);
    }
}

// With the switch set, each rectangle records its own top and bottom row means; the entry keeps the last
// rectangle's.
TEST_F(FmgrbgsTest, ResidualRecordsTheLastRectanglesMeans)
{
    freshList(1, 0);
    Level u = gappedLevel(true, false, 3, orv::BorderZenithNadir);
    fillByPosition(u, [](int x, int y) { return float(x + 100 * y); });
    Level f = u;
    fillByIndex(f, [](int, int) { return 0.0f; });
    Level r = u;
    orv::fmgrbgs_calculate_poles_ = true;
    orv::fmgrbgsResidual(r, u, f, 0);
    orv::fmgrbgs_calculate_poles_ = false;
    EXPECT_EQ(orv::fmgrbgs_poles_[0].zenithValue, 19.5); // columns 19 and 20 of row 0
    EXPECT_EQ(orv::fmgrbgs_poles_[0].nadirValue, 219.5); // row 2
}

// A V-cycle over a level pair that is already solved (constant, f = 0) changes nothing on the fine level
// and leaves zeros on the coarse one; with last = first only the coarse relaxation runs.
TEST_F(FmgrbgsTest, VcycleOnASolvedPair)
{
    std::vector<Level> u = twoLevels();
    fillByIndex(u[0], [](int, int) { return 3.0f; });
    fillByIndex(u[1], [](int, int) { return 1.0f; });
    std::vector<Level> f = twoLevels();
    orv::fmgrbgsVcycle(u, f, 0, 1, 2, 2, 0);
    for (const float s : u[0].data) {
        EXPECT_EQ(s, 0.0f);
    }
    for (const float s : f[0].data) {
        EXPECT_EQ(s, 0.0f);
    }
    for (const float s : u[1].data) {
        EXPECT_EQ(s, 1.0f);
    }

    std::vector<Level> single = twoLevels();
    fillByIndex(single[0], [](int x, int y) { return float(x * y); });
    std::vector<Level> expected = single;
    orv::fmgrbgsVcycle(single, f, 0, 0, 3, 5, 0);
    for (unsigned s = 0; s < 3; ++s) {
        orv::fmgrbgsRelax(expected[0], f[0], 0, s);
    }
    expectSameSamples(single[0], expected[0]);
    expectSameSamples(single[1], expected[1]);
}

/// A level of a 360-degree panorama stored as the whole view stores it: `w` × `h` positions plus two
/// wrapped columns on each side (level columns −2 to w + 1).
Level wrappedLevel(int w, int h, orv::BorderCondition border = orv::BorderNone)
{
    return Level(vigra::Size2D(w, h), vigra::Diff2D(0, 0), vigra::Size2D(w, h), vigra::Size2D(w, h),
                 vigra::Rect2D(-2, -1, 2, 1), vigra::Rect2D(-2, 0, 2, 0), vigra::Diff2D(1, 1), border, 0.0,
                 0.0, 0.0);
}

// Faults: the ring's ends relaxed as Neumann edges (the solution does not close on itself), the wrapped
// columns left stale, a sample's left and right neighbours taken from the wrong end. U* = cos(2πx / w) in
// every row is periodic and F its discrete Laplacian, so relaxing from 0 reaches U* up to a constant;
// without the ring the same relaxation ends far from it.
TEST_F(FmgrbgsTest, RelaxingAroundSolvesThePeriodicEquation)
{
    const int w = 8;
    const int h = 3;
    const double pi = 3.14159265358979323846;
    auto exact = [&](int x) { return std::cos(2.0 * pi * (((x % w) + w) % w) / w); };
    Level F = wrappedLevel(w, h);
    ASSERT_EQ(F.columnMap(0, 0), -2);
    ASSERT_EQ(F.columnMap(F.data.width() - 1, 0), w + 1);
    ASSERT_TRUE(orv::fmgrbgsGoesAround(F));
    fillByPosition(F, [&](int x, int) { return float(exact(x + 1) + exact(x - 1) - 2.0 * exact(x)); });
    Level around = F;
    Level neumann = F;
    std::fill(around.data.begin(), around.data.end(), 0.0f);
    std::fill(neumann.data.begin(), neumann.data.end(), 0.0f);
    for (int s = 0; s < 400; ++s) {
        orv::fmgrbgsRelaxAround(around, F);
        orv::fmgrbgsRelax(neumann, F, 0, 0);
    }
    double neumannError = 0.0;
    for (int j = 0; j < h; ++j) {
        const double offset = double(around.data(2, j)) - exact(0);
        const double neumannOffset = double(neumann.data(2, j)) - exact(0);
        for (int k = 0; k < around.data.width(); ++k) {
            const int x = around.columnMap(k, 0);
            EXPECT_NEAR(double(around.data(k, j)) - offset, exact(x), 1e-4) << x << ", " << j;
            const int wrapped = ((x % w) + w) % w;
            EXPECT_EQ(around.data(k, j), around.data(wrapped + 2, j)) << x << ", " << j;
            neumannError =
                std::max(neumannError, std::abs(double(neumann.data(k, j)) - neumannOffset - exact(x)));
        }
    }
    EXPECT_GT(neumannError, 0.1);
}

// Only whole levels of a panorama without poles go around; every other level is relaxed as before.
TEST_F(FmgrbgsTest, OnlyWholeWrappedLevelsWithoutPolesGoAround)
{
    struct Case {
        const char* what;
        Level level;
        bool around;
    };
    const Case cases[] = {
        {"whole level with wrapped columns", wrappedLevel(8, 3), true},
        {"with a zenith", wrappedLevel(8, 3, orv::BorderZenith), false},
        {"with a nadir", wrappedLevel(8, 3, orv::BorderNadir), false},
        {"no wrapped columns", denseLevel(8, 3), false},
        {"column runs with gaps", gappedLevel(true, false, 3), false},
        {"two columns", wrappedLevel(2, 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orv::fmgrbgsGoesAround(c.level), c.around) << c.what;
    }
    // A level that does not go around is relaxed as by fmgrbgsRelax.
    Level F = denseLevel(6, 4);
    fillByPosition(F, [](int x, int y) { return float(x * 0.25 - y * 0.5); });
    Level a = F;
    Level b = F;
    fillByPosition(a, [](int x, int y) { return float(x + y); });
    b.data = a.data;
    orv::fmgrbgsRelaxAround(a, F);
    orv::fmgrbgsRelax(b, F, 0, 0);
    expectSameSamples(a, b);
}

// The cascade relaxes the levels marked in `around` around and the others with their Neumann edges.
TEST_F(FmgrbgsTest, CascadeRelaxesTheMarkedLevelsAround)
{
    std::vector<Level> F{wrappedLevel(8, 3), wrappedLevel(16, 6)};
    fillByPosition(F[0], [](int x, int) { return float(((x % 8) + 8) % 8 == 3 ? 1.0 : -1.0 / 7.0); });
    fillByPosition(F[1], [](int x, int y) { return float(((x % 16) + 16) % 16 == 5 && y == 2 ? 1.0 : 0.0); });
    auto zeroed = [&]() {
        std::vector<Level> U = F;
        for (Level& l : U) {
            std::fill(l.data.begin(), l.data.end(), 0.0f);
        }
        return U;
    };
    const std::vector<unsigned> sweeps{3, 2};
    std::vector<Level> U = zeroed();
    orv::fmgrbgs(U, F, 0, 1, 1, sweeps, {true, false});
    std::vector<Level> expected = zeroed();
    for (unsigned s = 0; s < 3; ++s) {
        orv::fmgrbgsRelaxAround(expected[0], F[0]);
    }
    expected[1].interpolate(expected[0], false);
    for (unsigned s = 0; s < 2; ++s) {
        orv::fmgrbgsRelax(expected[1], F[1], 1, s);
    }
    expectSameSamples(U[0], expected[0]);
    expectSameSamples(U[1], expected[1]);
    // Without marks the cascade is the plain one.
    std::vector<Level> plain = zeroed();
    orv::fmgrbgs(plain, F, 0, 1, 1, sweeps);
    std::vector<Level> unmarked = zeroed();
    orv::fmgrbgs(unmarked, F, 0, 1, 1, sweeps, {false, false});
    expectSameSamples(plain[0], unmarked[0]);
    expectSameSamples(plain[1], unmarked[1]);
}

TEST_F(FmgrbgsTest, EmptyAndMismatchedLevelsThrow)
{
    Level u = denseLevel(4, 3);
    Level empty = u;
    empty.data.resize(0, 0);
    const Level other = denseLevel(3, 3);
    EXPECT_THROW(orv::fmgrbgsRelax(empty, u, 0, 0), vigra::PreconditionViolation);
    EXPECT_THROW(orv::fmgrbgsRelax(u, empty, 0, 0), vigra::PreconditionViolation);
    EXPECT_THROW(orv::fmgrbgsRelax(u, other, 0, 0), vigra::PreconditionViolation);
    Level r = u;
    EXPECT_THROW(orv::fmgrbgsResidual(r, u, empty, 0), vigra::PreconditionViolation);
}

} // namespace
