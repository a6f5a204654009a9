/*
 * Compresses the gradients of a log2 luminance pyramid and integrates them back into an image.
 * Table builders turn curves and slider values into contrast factors, sweep counts, pole lists and
 * luminance weights. compressorSolve then forms the attenuation and the weighted divergence and
 * passes the latter to the Poisson solver, after which compressorWriteView brings the finest
 * solved level to display resolution and copies the window out. For a panorama without poles,
 * compressorWrappedLevels has to run before the solve, as it supplies both the levels and the
 * flags the solver takes.
 */
#include "operators/compressorMapping.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include <vigra/error.hxx>

#include "TH1.h"

#include "operators/previewWindow.h"
#include "operators/solvers/gdhdrc.h"

namespace orv {

namespace {

/// The compression slope −0.01 as a float (−0.009999999776482582 in double).
constexpr float kCompressionSlope = -0.01f;
/// α is a tenth of the level's mean gradient, 0.1 held as a float.
constexpr float kThresholdFraction = 0.1f;
/// Method 2 of the Poisson solve: the cascadic multigrid solver.
constexpr int kCascadicMultigrid = 2;

/// A copy of `level` (geometry, runs, statistics) with every stored sample set to 1.0.
CompressorLevel unitLevel(const CompressorLevel& level)
{
    CompressorLevel unit(level);
    unit.data.init(1.0f);
    return unit;
}

/// Whether `level` stores every level row and a single run of columns holding every level column.
bool storesWholeLevel(const CompressorLevel& level)
{
    const int width = level.levelSize.x + 1;
    const int height = level.levelSize.y + 1;
    // One offset can address the columns only when they form a single run, and a first row of 0
    // lets wrappedLevel use level rows directly as data rows.
    if (level.rowRuns.size() != 1 || level.columnRuns.size() != 1 || level.data.height() != height ||
        level.rowMap(0, 0) != 0) {
        return false;
    }
    // Within one run the two end columns decide: at width 8, stored columns −2 to 9 pass, while 1
    // to 8 fail because column 0 is missing.
    return level.columnMap(0, 0) <= 0 && level.columnMap(level.data.width() - 1, 0) >= width - 1;
}

/// `level` (which stores the whole level) as a window over the whole view stores it, reaching the whole
/// overhang; the overhang columns are filled from the level's columns by wrap-around.
CompressorLevel wrappedLevel(const CompressorLevel& level)
{
    const vigra::Size2D view(level.viewSize.x + 1, level.viewSize.y + 1);
    const vigra::Size2D size(level.levelSize.x + 1, level.levelSize.y + 1);
    CompressorLevel whole(view, vigra::Diff2D(0, 0), view, size, level.margin, level.overhang,
                          level.halfWidth, level.borderCondition, level.zenithMean, level.nadirMean,
                          level.meanGradient);
    const int width = size.x;
    const int first = level.columnMap(0, 0);
    for (int j = 0; j < whole.data.height(); ++j) {
        const int row = whole.rowMap(0, j);
        for (int k = 0; k < whole.data.width(); ++k) {
            // A remainder keeps the sign of its dividend in C++, so the width is added before the
            // second remainder: at width 8, column −1 becomes −1, then 7, and column 9 becomes 1.
            const int column = ((whole.columnMap(k, 0) % width) + width) % width;
            // The source's first stored column may itself be negative, hence the offset; the index
            // stays inside the data only if storesWholeLevel held for this level.
            whole.data(k, j) = level.data(column - first, row);
        }
    }
    return whole;
}

} // namespace

double compressorLevelSample(const TH1D& samples, unsigned k)
{
    // With 4 bins, levels 0 to 3 read cells 0 to 3, which hold the curve at 0.125, 0.125, 0.375
    // and 0.625.
    return samples.GetBinContent(int(k));
}

std::vector<double> compressorContrastFactors(unsigned levelCount, bool collapsed, double contrast,
                                              const TH1D& frequency)
{
    std::vector<double> factors;
    factors.reserve(levelCount);
    for (unsigned k = 0; k < levelCount; ++k) {
        const double v = collapsed ? contrast : compressorLevelSample(frequency, k);
        // Level 0 gets exactly 1 whatever v is, and the effect grows towards the fine levels: v =
        // 2 gives 1.2 on level 1 and 1.728 on level 3.
        factors.push_back(std::pow(v / 10.0 + 1.0, double(k)));
    }
    return factors;
}

unsigned compressorSweepCount(double v)
{
    // !(v > 0) also catches NaN; trunc first so that every value in (−1, 0] counts as 0 too.
    const double t = std::trunc(v);
    if (!(t > 0.0)) {
        return 0u;
    }
    constexpr double largest = double(std::numeric_limits<unsigned>::max());
    // The limit is tested before the cast because converting a double beyond the range of unsigned
    // is undefined.
    return t >= largest ? std::numeric_limits<unsigned>::max() : unsigned(t);
}

std::vector<unsigned> compressorSweeps(unsigned levelCount, bool collapsed, double smoothing,
                                       const TH1D& curve)
{
    std::vector<unsigned> sweeps;
    sweeps.reserve(levelCount);
    for (unsigned k = 0; k < levelCount; ++k) {
        // The slider value is cut and the curve value rounded: 4.6 gives 4 sweeps when collapsed,
        // but 5 from the curve.
        sweeps.push_back(collapsed ? compressorSweepCount(smoothing)
                                   : compressorSweepCount(compressorLevelSample(curve, k) + 0.5));
    }
    return sweeps;
}

std::vector<FmgrbgsPole> compressorPoleList(const std::vector<unsigned>& sweeps)
{
    std::vector<FmgrbgsPole> poles;
    poles.reserve(sweeps.size());
    for (unsigned count : sweeps) {
        FmgrbgsPole pole;
        pole.zenithBySweep.assign(count, 0.0);
        pole.nadirBySweep.assign(count, 0.0);
        pole.zenithValue = 0.0;
        pole.nadirValue = 0.0;
        poles.push_back(std::move(pole));
    }
    return poles;
}

void compressorIntensityWeights(TH1D& table, bool expanded)
{
    // Cells 0 and GetNcells() − 1 are the under- and overflow. They need weights too, since
    // compressorBuildF reaches them for luminance outside the axis. A curve value of −1 becomes
    // 0.5.
    for (int bin = 0; bin < table.GetNcells(); ++bin) {
        table.SetBinContent(bin, expanded ? std::pow(2.0, table.GetBinContent(bin)) : 1.0);
    }
}

float compressorBeta(double compression)
{
    // A compression of 5 gives about 0.95. At 0 the result is 1, which makes both exponents in
    // compressorBuildPhi zero and leaves every factor at 1.
    return float(1.0 + compression * double(kCompressionSlope));
}

void compressorBuildPhi(CompressorPyramid& phi, const CompressorPyramid& pyramid, double compression)
{
    phi.clear();
    const std::size_t n = pyramid.size();
    if (n == 0) {
        return;
    }
    const float beta = compressorBeta(compression);
    const double exponent = double(beta - 1.0f);
    phi.reserve(n);
    phi.push_back(unitLevel(pyramid[0]));
    // s = 2^(n − k) on level k: the finest level divides by 2. The shift count wraps at 32 as the
    // processor's does; pyramids never come near it.
    int s = int(1u << (unsigned(n) & 31u));
    for (std::size_t k = 0; k < n; ++k) {
        CompressorLevel G(pyramid[k]);
        gdhdrcGradMagnitude(pyramid[k], G);
        const float alpha = float(pyramid[k].meanGradient) * kThresholdFraction;
        // Together with the power below this equals (α × s / G)^(1 − β): for β = 0.95, s = 2 and G
        // = 8α the factor is 0.25^0.05, about 0.93.
        const float A = float(std::pow(double(alpha), double(1.0f - beta)));
        const float scale = float(s);
        CompressorLevel& factors = phi[k];
        auto g = G.data.begin();
        for (auto f = factors.data.begin(), end = factors.data.end(); f != end; ++f, ++g) {
            // Gradients up to α keep the factor inherited from the coarser level. This also keeps
            // a zero gradient away from the negative exponent, which would turn it into infinity.
            if (*g > alpha) {
                *f = float(double(*f) * (double(A) * std::pow(double(*g / scale), exponent)));
            }
        }
        if (k + 1 < n) {
            // Starting from the resampled coarser factors makes attenuation accumulate, so a
            // sample on the finest level carries the product over all scales.
            CompressorLevel finer = unitLevel(pyramid[k + 1]);
            finer.interpolate(phi[k], false);
            phi.push_back(std::move(finer));
        }
        // Three levels divide by 8, 4 and 2.
        s >>= 1;
    }
}

void compressorBuildF(CompressorPyramid& F, const CompressorPyramid& pyramid, const CompressorPyramid& phi,
                      const std::vector<double>& contrastFactors, const TH1D* intensity)
{
    F.clear();
    F.reserve(phi.size());
    for (std::size_t k = 0; k < phi.size(); ++k) {
        CompressorLevel level(phi[k]);
        gdhdrcBuildF(pyramid[k], phi[k], level);
        const double c = k < contrastFactors.size() ? contrastFactors[k] : 1.0;
        const CompressorLevel& H = pyramid[k];
        // F and H are walked in step, so both pyramids must store the same samples on every level.
        auto h = H.data.begin();
        for (auto f = level.data.begin(), end = level.data.end(); f != end; ++f, ++h) {
            const double t =
                intensity != nullptr ? intensity->GetBinContent(intensity->FindBin(double(*h))) : 1.0;
            *f = float(double(*f) * (c * t));
        }
        F.push_back(std::move(level));
    }
}

CompressorPyramid compressorWrappedLevels(const CompressorPyramid& pyramid, std::vector<bool>& around)
{
    CompressorPyramid wrapped(pyramid);
    around.assign(wrapped.size(), false);
    for (std::size_t k = 0; k < wrapped.size(); ++k) {
        const CompressorLevel& level = pyramid[k];
        const bool wraps = level.overhang.left() < 0 || level.overhang.right() > 0;
        if (!wraps || level.borderCondition != BorderNone) {
            continue;
        }
        // The output reads these levels, so their stored extent must stay as it is; they can still
        // go around if they already qualify.
        const bool read = k + 1 == pyramid.size() || level.levelSize == level.viewSize;
        if (!read && storesWholeLevel(level)) {
            CompressorLevel whole = wrappedLevel(level);
            if (whole.data.width() != level.data.width()) {
                wrapped[k] = std::move(whole);
            }
        }
        // Asked of the level in the result, because the replacement above can change the answer.
        around[k] = fmgrbgsGoesAround(wrapped[k]);
    }
    return wrapped;
}

void compressorSolve(CompressorPyramid& U, const CompressorPyramid& pyramid, double compression,
                     const std::vector<double>& contrastFactors, const TH1D* intensity,
                     const std::vector<unsigned>& sweeps, int vcycles, const std::vector<bool>& around)
{
    CompressorPyramid F;
    {
        // The inner scope frees the attenuation pyramid before the solver allocates its own
        // levels.
        CompressorPyramid phi;
        compressorBuildPhi(phi, pyramid, compression);
        compressorBuildF(F, pyramid, phi, contrastFactors, intensity);
    }
    U.clear();
    gdhdrcSolvePoisson(F, U, kCascadicMultigrid, sweeps, vcycles, around);
}

void compressorWriteView(vigra::BasicImage<float>& out, CompressorPyramid& U)
{
    if (U.empty()) {
        return;
    }
    const CompressorLevel& finest = U.back();
    const std::size_t shown = viewLevelIndex(U);
    // Keeps a level built only for display alive until the copy at the end, as P merely points to
    // it.
    std::optional<CompressorLevel> own;
    CompressorLevel* P = nullptr;
    if (shown < U.size()) {
        P = &U[shown];
    } else {
        own.emplace(viewResolutionLevel(finest));
        P = &*own;
    }
    P->interpolate(finest, false);

    // The empty-image checks of the image library, in the order the copy needs them.
    (void)out.upperLeft();
    (void)P->data.lowerRight();

    copyPreviewWindow(out, *P, previewWindow(*P, out));
}

} // namespace orv
