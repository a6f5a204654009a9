#include "operators/compressorMapping.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <ios>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "TH1.h"

#include "operators/solvers/fmgrbgs.h"

// The Compressor's arithmetic without widgets: the tables built from the settings, Φ and F with their
// precision, the copy of the display level's window, and plain passes on several threads at once.

namespace {

using orv::CompressorLevel;
using orv::CompressorPyramid;

std::string hex(double v)
{
    std::ostringstream out;
    out << std::hexfloat << v;
    return out.str();
}

/// A level of a view of `view` × `view` samples (window: all of it) on a level of `size` × `size`,
/// wanting two walk steps of margin on each side.
CompressorLevel level(int view, int size, double meanGradient)
{
    return CompressorLevel(vigra::Size2D(view, view), vigra::Diff2D(0, 0), vigra::Size2D(view, view),
                           vigra::Size2D(size, size), vigra::Rect2D(-2, -2, 2, 2), vigra::Rect2D(0, 0, 0, 0),
                           vigra::Diff2D(1, 1), orv::BorderNone, 0.0, 0.0, meanGradient);
}

/// Sets every stored sample to value(level column, level row).
template <class F>
void fill(CompressorLevel& l, F value)
{
    for (int j = 0; j < l.data.height(); ++j) {
        for (int k = 0; k < l.data.width(); ++k) {
            l.data(k, j) = float(value(l.columnMap(k, 0), l.rowMap(0, j)));
        }
    }
}

/// A pyramid of `n` levels of one view (coarsest first, each twice the size of the coarser), every
/// level holding `value` of its own position scaled to the level's size.
template <class F>
CompressorPyramid pyramid(int n, int view, F value, double meanGradient = 0.5)
{
    CompressorPyramid p;
    for (int k = 0; k < n; ++k) {
        const int size = view >> (n - 1 - k);
        p.push_back(level(view, size, meanGradient));
        fill(p.back(), [&](int x, int y) { return value(double(x) / size, double(y) / size); });
    }
    return p;
}

/// A histogram of n bins over [0, 1] holding the bin centres, filled as the curve editor fills it.
TH1D* centres(int n)
{
    TH1D* h = new TH1D("samples", "", n, 0.0, 1.0);
    for (int b = 1; b <= n; ++b) {
        h->SetBinContent(b, h->GetBinCenter(b));
    }
    h->SetBinContent(0, h->GetBinContent(1));
    h->SetBinContent(n + 1, h->GetBinContent(n));
    return h;
}

TEST(CompressorTables, ContrastFactorsFromTheSliderArePowersOfTheLevel)
{
    // Faults: factors from k + 1, a product accumulated in float, or the slider not scaled by 1/10.
    // Compared with pow: 1.2^3 in double is one ulp below the literal 1.728.
    const struct {
        const char* what;
        double contrast;
        double base;
    } cases[] = {{"Contrast 2", 2.0, 1.2},
                 {"Contrast 0", 0.0, 1.0},
                 {"Contrast -5", -5.0, 0.5},
                 {"Contrast 10", 10.0, 2.0}};
    TH1D* unused = centres(6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<double> factors = orv::compressorContrastFactors(6, true, c.contrast, *unused);
        ASSERT_EQ(factors.size(), 6u);
        for (unsigned k = 0; k < 6; ++k) {
            EXPECT_EQ(hex(factors[k]), hex(std::pow(c.base, double(k)))) << k;
        }
    }
    EXPECT_EQ(orv::compressorContrastFactors(6, true, 2.0, *unused)[3], std::pow(1.2, 3.0));
    EXPECT_NE(orv::compressorContrastFactors(6, true, 2.0, *unused)[3], 1.728);
    delete unused;
}

TEST(CompressorTables, ExpandedLevelsReadBinKOfTheCurve)
{
    // Fault: level k reading bin k + 1 shifts every level one place finer. With 5 levels the levels
    // read x = 0.1, 0.1, 0.3, 0.5, 0.7 and 0.9 is read by none.
    TH1D* curve = centres(5);
    const double x[] = {0.1, 0.1, 0.3, 0.5, 0.7};
    const std::vector<double> factors = orv::compressorContrastFactors(5, false, 99.0, *curve);
    ASSERT_EQ(factors.size(), 5u);
    for (unsigned k = 0; k < 5; ++k) {
        EXPECT_EQ(hex(factors[k]), hex(std::pow(curve->GetBinContent(int(k)) / 10.0 + 1.0, double(k)))) << k;
        EXPECT_NEAR(orv::compressorLevelSample(*curve, k), x[k], 1e-15) << k;
    }
    delete curve;
}

TEST(CompressorTables, SweepCountsRoundHalfUpAndNeverWrap)
{
    // Fault: a negative value converted straight to unsigned wraps to a huge count (or is undefined),
    // and the solver would relax for ever.
    const struct {
        const char* what;
        bool collapsed;
        double value;
        unsigned sweeps;
    } cases[] = {
        {"curve 4.5 rounds up", false, 4.5, 5},
        {"curve 4.49 rounds down", false, 4.49, 4},
        {"curve -0.4", false, -0.4, 0},
        {"curve -0.7", false, -0.7, 0},
        {"curve -1.6 (spline undershoot)", false, -1.6, 0},
        {"curve -100", false, -100.0, 0},
        {"curve NaN", false, std::nan(""), 0},
        {"slider 5", true, 5.0, 5},
        {"slider 5.9 truncates", true, 5.9, 5},
        {"slider -0.5", true, -0.5, 0},
        {"slider -3 (typed)", true, -3.0, 0},
        {"slider beyond unsigned", true, 1e20, std::numeric_limits<unsigned>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TH1D curve("smoothing", "", 4, 0.0, 1.0);
        for (int b = 0; b <= 5; ++b) {
            curve.SetBinContent(b, c.value);
        }
        const std::vector<unsigned> sweeps = orv::compressorSweeps(4, c.collapsed, c.value, curve);
        EXPECT_EQ(sweeps, std::vector<unsigned>(4, c.sweeps));
    }
}

TEST(CompressorTables, PoleListHoldsZerosSizedBySweeps)
{
    const std::vector<unsigned> sweeps = {5, 0, 2};
    const std::vector<orv::FmgrbgsPole> poles = orv::compressorPoleList(sweeps);
    ASSERT_EQ(poles.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(poles[k].zenithBySweep, std::vector<double>(sweeps[k], 0.0)) << k;
        EXPECT_EQ(poles[k].nadirBySweep, std::vector<double>(sweeps[k], 0.0)) << k;
        EXPECT_EQ(poles[k].zenithValue, 0.0);
        EXPECT_EQ(poles[k].nadirValue, 0.0);
    }
}

TEST(CompressorTables, LuminanceWeightsArePowersOfTwoOnlyWhenExpanded)
{
    // Faults: a cell left out (under- or overflow), or the curve applied while the section is collapsed.
    const struct {
        const char* what;
        bool expanded;
        double curve;
        double weight;
    } cases[] = {{"expanded, flat at 0", true, 0.0, 1.0},
                 {"expanded, flat at -1 halves", true, -1.0, 0.5},
                 {"collapsed ignores the curve", false, -3.0, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TH1D table("contrast_intensity_histogram", "", 100, -2.0, 4.0);
        for (int b = 0; b < table.GetNcells(); ++b) {
            table.SetBinContent(b, c.curve);
        }
        orv::compressorIntensityWeights(table, c.expanded);
        ASSERT_EQ(table.GetNcells(), 102);
        for (int b = 0; b < 102; ++b) {
            EXPECT_EQ(table.GetBinContent(b), c.weight) << b;
        }
    }
}

TEST(CompressorPhi, BetaIsRoundedToFloat)
{
    EXPECT_EQ(orv::compressorBeta(0.0), 1.0f);
    EXPECT_EQ(orv::compressorBeta(5.0), 0.95f);
    EXPECT_EQ(orv::compressorBeta(10.0), 0.9f);
}

TEST(CompressorPhi, ConstantPyramidGivesUnitFactorsZeroDivergenceAndZeroOutput)
{
    // No gradient exceeds α on any level: Φ stays 1.0 everywhere, F and the solution are 0.
    CompressorPyramid p = pyramid(
        3, 16, [](double, double) { return 3.0; }, 0.0);
    CompressorPyramid phi;
    orv::compressorBuildPhi(phi, p, 5.0);
    ASSERT_EQ(phi.size(), 3u);
    CompressorPyramid F;
    orv::compressorBuildF(F, p, phi, {1.0, 1.2, 1.44}, nullptr);
    ASSERT_EQ(F.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        for (float v : phi[k].data) {
            ASSERT_EQ(v, 1.0f) << k;
        }
        for (float v : F[k].data) {
            ASSERT_EQ(v, 0.0f) << k;
        }
    }
    orv::fmgrbgs_poles_.clear();
    CompressorPyramid U;
    orv::compressorSolve(U, p, 5.0, {1.0, 1.2, 1.44}, nullptr, {5, 5, 5}, 1);
    vigra::BasicImage<float> out(16, 16, -1.0f);
    orv::compressorWriteView(out, U);
    for (float v : out) {
        ASSERT_EQ(v, 0.0f);
    }
}

TEST(CompressorPhi, EachLevelDividesItsMagnitudesByTwoToTheLevelsBelowIt)
{
    // Faults: the scale applied to α, s starting at 2^(n-1), or s halved before its level is used.
    // Eight levels of one size (so resampling copies). Only level `active` has α below the ramp's
    // magnitude 2a (central differences, not halved); every other level keeps the factor it got,
    // so the finest level's inner samples hold exactly that level's factor.
    const int n = 8;
    const float a = 0.75f;
    const struct {
        const char* what;
        int active;
        float divisor;
    } cases[] = {
        {"level 0 divides by 256", 0, 256.0f}, {"level 3 by 32", 3, 32.0f}, {"level 7 by 2", 7, 2.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompressorPyramid p;
        for (int k = 0; k < n; ++k) {
            p.push_back(level(8, 8, k == c.active ? 1.0 : 1e9));
            fill(p.back(), [&](int x, int) { return a * float(x); });
        }
        CompressorPyramid phi;
        orv::compressorBuildPhi(phi, p, 5.0);
        ASSERT_EQ(phi.size(), std::size_t(n));
        const float beta = 0.95f;
        const float alpha = 0.1f;
        const float A = float(std::pow(double(alpha), double(1.0f - beta)));
        const float G = (a * 5.0f - a * 3.0f);
        const float expected =
            float(1.0 * (double(A) * std::pow(double(G / c.divisor), double(beta - 1.0f))));
        const CompressorLevel& finest = phi.back();
        EXPECT_EQ(hex(finest.data(4, 4)), hex(expected));
        // The left edge has a one-sided difference a, still above α = 0.1: also attenuated, by more.
        EXPECT_GT(finest.data(0, 4), expected);
    }
}

TEST(CompressorF, DivergenceIsWeightedByLevelFactorAndLuminanceCell)
{
    // Faults: the luminance looked up by position instead of H, the under- or overflow cell missed at
    // the range's ends, or the weight applied in float. One row of H = −1 (below x0), 0 (bin 1),
    // 0.999 (bin 100), 1 (x1 itself: overflow).
    CompressorPyramid p;
    p.push_back(CompressorLevel(vigra::Size2D(4, 1), vigra::Diff2D(0, 0), vigra::Size2D(4, 1),
                                vigra::Size2D(4, 1), vigra::Rect2D(0, 0, 0, 0), vigra::Rect2D(0, 0, 0, 0),
                                vigra::Diff2D(1, 1), orv::BorderNone, 0.0, 0.0, 1e9));
    const float H[] = {-1.0f, 0.0f, 0.999f, 1.0f};
    for (int j = 0; j < 4; ++j) {
        p[0].data(j, 0) = H[j];
    }
    TH1D table("contrast_intensity_histogram", "", 100, 0.0, 1.0);
    for (int b = 0; b < 102; ++b) {
        table.SetBinContent(b, 1.0);
    }
    table.SetBinContent(0, 2.0);
    table.SetBinContent(1, 3.0);
    table.SetBinContent(100, 5.0);
    table.SetBinContent(101, 7.0);
    const double weight[] = {2.0, 3.0, 5.0, 7.0};

    CompressorPyramid phi;
    orv::compressorBuildPhi(phi, p, 5.0);
    CompressorPyramid plain;
    orv::compressorBuildF(plain, p, phi, {}, nullptr);
    CompressorPyramid weighted;
    orv::compressorBuildF(weighted, p, phi, {1.3}, &table);
    for (int j = 0; j < 4; ++j) {
        ASSERT_NE(plain[0].data(j, 0), 0.0f) << j;
        EXPECT_EQ(hex(weighted[0].data(j, 0)), hex(float(double(plain[0].data(j, 0)) * (1.3 * weight[j]))))
            << j;
    }
}

TEST(CompressorView, WindowOfTheDisplayLevelIsCopiedWithoutMargins)
{
    // Fault: the margins copied into the output, shifting the window by the margin.
    CompressorPyramid U;
    U.push_back(CompressorLevel(vigra::Size2D(8, 8), vigra::Diff2D(3, 2), vigra::Size2D(2, 3),
                                vigra::Size2D(8, 8), vigra::Rect2D(-1, -1, 1, 1), vigra::Rect2D(0, 0, 0, 0),
                                vigra::Diff2D(1, 1), orv::BorderNone, 0.0, 0.0, 0.0));
    fill(U[0], [](int x, int y) { return 10 * y + x; });
    vigra::BasicImage<float> out(2, 3, -1.0f);
    orv::compressorWriteView(out, U);
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(out(j, i), float(10 * (2 + i) + (3 + j))) << i << "," << j;
        }
    }
}

// A level of a 24 × 20 view whose window is 9 × 7 at (6, 5).
CompressorLevel viewWindowLevel(int levelWidth, int levelHeight, const vigra::Rect2D& margin)
{
    return CompressorLevel(vigra::Size2D(24, 20), vigra::Diff2D(6, 5), vigra::Size2D(9, 7),
                           vigra::Size2D(levelWidth, levelHeight), margin, vigra::Rect2D(0, 0, 0, 0),
                           vigra::Diff2D(1, 1), orv::BorderNone, 0.0, 0.0, 0.0);
}

TEST(CompressorView, WithoutAViewResolutionLevelTheFinestLevelIsResampled)
{
    // Small documents zoomed out and elongated ones after Fit have no level at the view's resolution.
    // Fault caught: a stand-in level without the finest level's margins stores other samples than the
    // finest level on an axis where both have the view's size, and the resampling refuses it.
    struct {
        const char* what;
        int width, height;
    } const cases[] = {
        {"coarser on both axes", 12, 10},
        {"the view's width, coarser rows", 24, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CompressorPyramid U;
        U.push_back(viewWindowLevel(6, 5, vigra::Rect2D(-1, -1, 1, 1)));
        U.push_back(viewWindowLevel(c.width, c.height, vigra::Rect2D(-2, -2, 3, 3)));
        U.back().data.init(2.5f);
        vigra::BasicImage<float> out(9, 7, 0.0f);
        orv::compressorWriteView(out, U);
        for (const float v : out) {
            EXPECT_EQ(v, 2.5f);
        }
    }
}

TEST(CompressorView, OneLevelIsItsOwnDisplayLevel)
{
    // One level: s = 2, the finest solution is copied onto itself unchanged, then its window out.
    CompressorPyramid U = pyramid(1, 6, [](double x, double y) { return x - 2 * y; });
    const vigra::BasicImage<float> before = U[0].data;
    vigra::BasicImage<float> out(6, 6);
    orv::compressorWriteView(out, U);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), U[0].data.begin()));
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            EXPECT_EQ(out(j, i), float(j / 6.0 - 2 * (i / 6.0)));
        }
    }
}

TEST(CompressorView, PyramidWithoutALevelAtTheViewsResolutionStillFillsTheWindow)
{
    // A small document zoomed out: every level is finer than the view of 4 × 4. The window must still
    // be filled (no crash, no stale samples): a constant solution gives that constant everywhere.
    CompressorPyramid U;
    U.push_back(level(4, 8, 0.0));
    U.push_back(level(4, 16, 0.0));
    U[0].data.init(0.0f);
    U[1].data.init(2.5f);
    vigra::BasicImage<float> out(4, 4, -1.0f);
    orv::compressorWriteView(out, U);
    for (float v : out) {
        EXPECT_EQ(v, 2.5f);
    }
}

TEST(CompressorView, EmptyOutputRaisesTheImageLibrarysViolation)
{
    CompressorPyramid U = pyramid(1, 4, [](double, double) { return 1.0; });
    vigra::BasicImage<float> out;
    try {
        orv::compressorWriteView(out, U);
        FAIL() << "no exception";
    } catch (const vigra::PreconditionViolation& e) {
        EXPECT_NE(std::strstr(e.what(), "BasicImage::upperLeft(): image must have non-zero size."), nullptr);
    }
    // An empty solution pyramid leaves the output as it is.
    CompressorPyramid none;
    vigra::BasicImage<float> kept(2, 2, 4.0f);
    orv::compressorWriteView(kept, none);
    EXPECT_EQ(kept(1, 1), 4.0f);
}

/// A window level of a 360-degree panorama: a view `view` samples wide (3 rows) on a level `size` × 3,
/// window columns `offset` to `offset` + `extent` − 1, two walk steps of margin, two wrapped columns allowed
/// on each side.
CompressorLevel panoramaLevel(int view, int size, int offset, int extent,
                              orv::BorderCondition border = orv::BorderNone)
{
    return CompressorLevel(vigra::Size2D(view, 3), vigra::Diff2D(offset, 0), vigra::Size2D(extent, 3),
                           vigra::Size2D(size, 3), vigra::Rect2D(-2, -1, 2, 1), vigra::Rect2D(-2, 0, 2, 0),
                           vigra::Diff2D(1, 1), border, 0.0, 0.0, 0.5);
}

// Faults: a window's whole coarse level left on its own extent (so it solves another strip than the
// whole-image pass), wrapped columns filled from the wrong column, the finest level or a level without
// overhang or with a pole changed, levels that go around not marked.
TEST(CompressorPanorama, WholeLevelsOfAWindowAreStoredAsTheWholeViewStoresThem)
{
    const auto value = [](int x, int y) { return float((((x % 8) + 8) % 8) * 10 + y); };
    CompressorPyramid window{panoramaLevel(40, 8, 5, 30), panoramaLevel(40, 40, 5, 30)};
    fill(window[0], value);
    fill(window[1], [](int x, int y) { return float(x + y); });
    ASSERT_EQ(window[0].columnMap(0, 0), -2);
    ASSERT_EQ(window[0].columnMap(window[0].data.width() - 1, 0), 8); // one wrapped column short
    const CompressorPyramid whole{panoramaLevel(40, 8, 0, 40), panoramaLevel(40, 40, 0, 40)};

    std::vector<bool> around;
    const CompressorPyramid wrapped = orv::compressorWrappedLevels(window, around);
    ASSERT_EQ(wrapped.size(), 2u);
    EXPECT_EQ(around, (std::vector<bool>{true, false}));
    // Level 0 now has the whole view's stored columns and geometry, its samples wrapped.
    ASSERT_EQ(wrapped[0].data.width(), whole[0].data.width());
    ASSERT_EQ(wrapped[0].data.height(), whole[0].data.height());
    EXPECT_FALSE(wrapped[0].levelSize == wrapped[0].viewSize);
    for (int j = 0; j < wrapped[0].data.height(); ++j) {
        for (int k = 0; k < wrapped[0].data.width(); ++k) {
            ASSERT_EQ(wrapped[0].columnMap(k, 0), whole[0].columnMap(k, 0));
            EXPECT_EQ(wrapped[0].data(k, j), value(wrapped[0].columnMap(k, 0), wrapped[0].rowMap(0, j)))
                << k << ", " << j;
        }
    }
    // The finest level (the one the output reads) is left as it is.
    ASSERT_EQ(wrapped[1].data.width(), window[1].data.width());
    EXPECT_TRUE(std::equal(wrapped[1].data.begin(), wrapped[1].data.end(), window[1].data.begin()));

    // A level with a pole, or a document without the panorama's overhang, is never changed.
    CompressorPyramid withPole{panoramaLevel(40, 8, 5, 30, orv::BorderZenith), window[1]};
    fill(withPole[0], value);
    const CompressorPyramid poleResult = orv::compressorWrappedLevels(withPole, around);
    EXPECT_EQ(poleResult[0].data.width(), withPole[0].data.width());
    EXPECT_EQ(around, (std::vector<bool>{false, false}));
    CompressorPyramid flat{CompressorLevel(vigra::Size2D(40, 3), vigra::Diff2D(5, 0), vigra::Size2D(30, 3),
                                           vigra::Size2D(8, 3), vigra::Rect2D(-2, -1, 2, 1),
                                           vigra::Rect2D(0, 0, 0, 0), vigra::Diff2D(1, 1), orv::BorderNone,
                                           0.0, 0.0, 0.5),
                           window[1]};
    const CompressorPyramid flatResult = orv::compressorWrappedLevels(flat, around);
    EXPECT_EQ(flatResult[0].data.width(), flat[0].data.width());
    EXPECT_EQ(around, (std::vector<bool>{false, false}));
}

TEST(CompressorConcurrency, PlainPassesOnSeveralThreadsMatchOneThreadBitForBit)
{
    // Fault: shared scratch state or a table written during a plain pass. Every thread tone-maps its
    // own copy of one pyramid with the same tables.
    const CompressorPyramid p = pyramid(
        4, 32, [](double x, double y) { return 6.0 * std::sin(7.0 * x) * std::cos(5.0 * y) + 3.0 * x; });
    TH1D table("contrast_intensity_histogram", "", 100, -4.0, 10.0);
    for (int b = 0; b < 102; ++b) {
        table.SetBinContent(b, std::pow(2.0, -0.01 * b));
    }
    const std::vector<double> factors = orv::compressorContrastFactors(4, true, 2.0, table);
    const std::vector<unsigned> sweeps = {5, 4, 3, 2};
    orv::fmgrbgs_calculate_poles_ = false;
    orv::fmgrbgs_poles_ = orv::compressorPoleList(sweeps);

    auto run = [&](vigra::BasicImage<float>& out) {
        CompressorPyramid mine = p;
        CompressorPyramid U;
        orv::compressorSolve(U, mine, 5.0, factors, &table, sweeps, 1);
        orv::compressorWriteView(out, U);
    };
    vigra::BasicImage<float> alone(32, 32);
    run(alone);
    float largest = 0.0f;
    for (float v : alone) {
        largest = std::max(largest, std::fabs(v));
    }
    ASSERT_GT(largest, 0.0f);

    std::vector<vigra::BasicImage<float>> outs(6, vigra::BasicImage<float>(32, 32));
    std::vector<std::thread> team;
    for (auto& out : outs) {
        team.emplace_back(run, std::ref(out));
    }
    for (auto& t : team) {
        t.join();
    }
    for (const auto& out : outs) {
        EXPECT_EQ(std::memcmp(out.data(), alone.data(), sizeof(float) * 32 * 32), 0);
    }
}

} // namespace
