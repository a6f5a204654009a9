/*
 * Takes finite differences of pyramid levels, turns attenuated differences into a right-hand side,
 * and solves the resulting Poisson equation. `gdhdrcGradMagnitude` and `gdhdrcBuildF` split a
 * level into rectangles, one per pair of row run and column run, and hand each to a helper that
 * never reads across the rectangle's edge. The caller supplies Φ to `gdhdrcBuildF` and passes the
 * levels of F, coarsest first, to `gdhdrcSolvePoisson`, which prepares U and leaves the relaxation
 * to `fmgrbgs`. The code here keeps no state between calls, but the sweeps read the process-wide
 * pole list.
 */
#include "operators/solvers/gdhdrc.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <vigra/error.hxx>

#include "operators/solvers/fmgrbgs.h"
#include "operators/solvers/levelRectangles.h"

namespace orv {

namespace {

using detail::LevelRectangle;

// sqrt(dx² + dy²): squares, sum and root in double, rounded once.
float magnitude(float dx, double dy)
{
    // The squares are formed in double because the square of a large float difference could
    // overflow single precision and that of a tiny one could vanish. For dx = 3 and dy = 4 the
    // result is 5.
    const double sx = double(dx) * double(dx);
    const double sy = dy * dy;
    return static_cast<float>(std::sqrt(sx + sy));
}

// Horizontal difference at column x of a row of c + 1 samples: central inside, one-sided at the ends,
// 0 when the row has a single sample.
float differenceX(const float* row, int x, int c)
{
    // Must precede the end cases: with a single sample x is 0 as well, and row[1] would lie
    // outside the rectangle.
    if (c == 0) {
        return 0.0f;
    }
    if (x == 0) {
        return row[1] - row[0];
    }
    if (x == c) {
        return row[c] - row[c - 1];
    }
    // Spans two samples and is not halved, so on an even slope inner samples get twice the value
    // of the ends. The row 1, 3, 6 gives 2, 5, 3.
    return row[x + 1] - row[x - 1];
}

// Chooses the vertical difference row by row and leaves the horizontal one to `differenceX`. The
// caller sets the pole flags just for rectangles in the first or last row run, so other rectangles
// fall back to one-sided differences at their top and bottom.
void gradientRectangle(const LevelRectangle<const float>& h, const LevelRectangle<float>& g, bool zenithRow,
                       bool nadirRow, double zenithMean, double nadirMean)
{
    const int r = h.rows - 1;
    const int c = h.columns - 1;
    for (int y = 0; y <= r; ++y) {
        const float* row = h.row(y);
        float* out = g.row(y);
        // Tested before the pole rows because those read row 1 or row r − 1, which a single-row
        // rectangle does not have.
        if (r == 0) {
            // One row: no vertical difference, pole or not.
            for (int x = 0; x <= c; ++x) {
                out[x] = magnitude(differenceX(row, x, c), 0.0);
            }
        } else if (y == 0 && zenithRow) {
            const float* below = h.row(1);
            for (int x = 0; x <= c; ++x) {
                // The mean acts as the row above, so this is a central difference over two rows
                // and the sample's own value does not enter. With 5 below and a mean of 2, dy is
                // 3.
                const double dy = double(below[x]) - zenithMean;
                out[x] = magnitude(differenceX(row, x, c), dy);
            }
        } else if (y == r && nadirRow) {
            const float* above = h.row(r - 1);
            for (int x = 0; x <= c; ++x) {
                const double dy = nadirMean - double(above[x]);
                out[x] = magnitude(differenceX(row, x, c), dy);
            }
        } else {
            // dy = lower − upper: one-sided in the top and bottom rows, central in between.
            const float* lower = y < r ? h.row(y + 1) : row;
            const float* upper = y > 0 ? h.row(y - 1) : row;
            for (int x = 0; x <= c; ++x) {
                // Subtracted in single precision and widened afterwards, unlike the pole rows,
                // which subtract in double.
                const float dy = lower[x] - upper[x];
                out[x] = magnitude(differenceX(row, x, c), double(dy));
            }
        }
    }
}

// Works in two passes: the first stores the flux from each sample to its right and lower neighbour
// in gx and gy, the second subtracts the flux arriving from the left and from above. With Φ = 1
// the result is Σ(present neighbours) + pole − k·h, the same form and sign that `fmgrbgsRelax`
// solves for, so a change of sign or difference direction here must be matched there.
void divergenceRectangle(const LevelRectangle<const float>& h, const LevelRectangle<const float>& phi,
                         const LevelRectangle<float>& f, bool zenithRow, bool nadirRow, double zenithMean,
                         double nadirMean, std::vector<float>& gx, std::vector<float>& gy)
{
    const int rows = h.rows;
    const int columns = h.columns;
    const int r = rows - 1;
    const int c = columns - 1;
    const std::size_t count = std::size_t(rows) * std::size_t(columns);
    // gx and gy are always resized together, so checking one is enough. A rectangle of equal count
    // but different shape can reuse them, because the first pass rewrites every element and the
    // row stride comes from `columns`.
    if (gx.size() != count) {
        gx.resize(count);
        gy.resize(count);
    }
    // Attenuated forward differences; zero flux out of the rectangle's right and bottom edges.
    for (int y = 0; y <= r; ++y) {
        const float* hrow = h.row(y);
        const float* prow = phi.row(y);
        float* gxrow = gx.data() + std::size_t(y) * std::size_t(columns);
        float* gyrow = gy.data() + std::size_t(y) * std::size_t(columns);
        for (int x = 0; x < c; ++x) {
            const float d = hrow[x + 1] - hrow[x];
            // The flux between two samples is weighted with Φ of the left one, and below with Φ of
            // the upper one. For h = 1, 3, 6 in a single row without a pole and Φ = 0.5, gx is 1,
            // 1.5, 0 and the divergence 1, 0.5, −1.5. These add up to 0, since each inner flux is
            // added once and subtracted once.
            gxrow[x] = d * prow[x];
        }
        gxrow[c] = 0.0f;
        if (y < r) {
            const float* hnext = h.row(y + 1);
            for (int x = 0; x <= c; ++x) {
                const float d = hnext[x] - hrow[x];
                gyrow[x] = d * prow[x];
            }
        } else if (nadirRow) {
            // The gradient into the nadir enters without attenuation.
            for (int x = 0; x <= c; ++x) {
                gyrow[x] = static_cast<float>(nadirMean - double(hrow[x]));
            }
        } else {
            for (int x = 0; x <= c; ++x) {
                gyrow[x] = 0.0f;
            }
        }
    }
    // Backward-difference divergence; missing differences at the left and top edges count as 0.
    {
        const float* gxrow = gx.data();
        const float* gyrow = gy.data();
        float* out = f.row(0);
        const float* hrow = h.row(0);
        for (int x = 0; x <= c; ++x) {
            // Column 0 is split off because gxrow[x - 1] would read before the buffer. The
            // grouping of the terms fixes the float rounding, so regrouping them can change the
            // last bits of F.
            const float s = x == 0 ? gxrow[0] + gyrow[0] : (gxrow[x] - gxrow[x - 1]) + gyrow[x];
            if (zenithRow) {
                // The gradient from the zenith enters without attenuation.
                const double zenith = double(hrow[x]) - zenithMean;
                out[x] = static_cast<float>(double(s) - zenith);
            } else {
                out[x] = s;
            }
        }
    }
    for (int y = 1; y <= r; ++y) {
        const float* gxrow = gx.data() + std::size_t(y) * std::size_t(columns);
        const float* gyrow = gy.data() + std::size_t(y) * std::size_t(columns);
        // The preceding row of the same buffer, valid because this loop starts at row 1.
        const float* gyabove = gyrow - columns;
        float* out = f.row(y);
        out[0] = (gxrow[0] + gyrow[0]) - gyabove[0];
        for (int x = 1; x <= c; ++x) {
            out[x] = ((gxrow[x] - gxrow[x - 1]) + gyrow[x]) - gyabove[x];
        }
    }
}

} // namespace

void gdhdrcGradMagnitude(const PyramidPreviewImage<float>& H, PyramidPreviewImage<float>& G)
{
    detail::requireSamples(H);
    detail::requireSamples(G);
    // Both levels are addressed with the same run indices and H's rectangle size, so a different
    // structure in G would send writes to the wrong samples.
    vigra_precondition(detail::sameRunStructure(H, G),
                       "orv::gdhdrcGradMagnitude(): H and G differ in run structure.\n");
    const bool zenith = detail::hasZenith(H);
    const bool nadir = detail::hasNadir(H);
    const std::size_t rowRuns = detail::rowRunCount(H);
    const std::size_t columnRuns = detail::columnRunCount(H);
    for (std::size_t j = 0; j < rowRuns; ++j) {
        for (std::size_t i = 0; i < columnRuns; ++i) {
            const LevelRectangle<const float> h = detail::levelRectangle(H, j, i);
            const LevelRectangle<float> g = detail::levelRectangle(G, j, i);
            // A pole bit belongs to the whole level, but just the rectangles of the first or last
            // row run touch the pole. If the level has a single row run, its rectangles can
            // receive both flags.
            gradientRectangle(h, g, zenith && h.firstRowRun, nadir && h.lastRowRun, H.zenithMean,
                              H.nadirMean);
        }
    }
}

void gdhdrcBuildF(const PyramidPreviewImage<float>& H, const PyramidPreviewImage<float>& phi,
                  PyramidPreviewImage<float>& F)
{
    detail::requireSamples(H);
    detail::requireSamples(phi);
    detail::requireSamples(F);
    vigra_precondition(detail::sameRunStructure(H, phi) && detail::sameRunStructure(H, F),
                       "orv::gdhdrcBuildF(): H, phi and F differ in run structure.\n");
    const bool zenith = detail::hasZenith(H);
    const bool nadir = detail::hasNadir(H);
    // Scratch space shared by the rectangles of this call. Being local, it keeps concurrent calls
    // independent.
    std::vector<float> gx;
    std::vector<float> gy;
    const std::size_t rowRuns = detail::rowRunCount(H);
    const std::size_t columnRuns = detail::columnRunCount(H);
    for (std::size_t j = 0; j < rowRuns; ++j) {
        for (std::size_t i = 0; i < columnRuns; ++i) {
            const LevelRectangle<const float> h = detail::levelRectangle(H, j, i);
            divergenceRectangle(h, detail::levelRectangle(phi, j, i), detail::levelRectangle(F, j, i),
                                zenith && h.firstRowRun, nadir && h.lastRowRun, H.zenithMean, H.nadirMean, gx,
                                gy);
        }
    }
}

void gdhdrcSolvePoisson(const std::vector<PyramidPreviewImage<float>>& F,
                        std::vector<PyramidPreviewImage<float>>& U, int method,
                        const std::vector<unsigned>& sweeps, int vcycles, const std::vector<bool>& around)
{
    // Method 2, the cascadic multigrid solver, is the only method.
    if (F.empty() || method != 2) {
        return;
    }
    // F is taken by const reference and the cascade only reads it, so the caller's levels stay as they
    // are without a private copy.
    vigra_precondition(U.empty(), "orv::gdhdrcSolvePoisson(): U must be empty on entry.\n");
    // Avoids reallocation while levels are appended, which could otherwise copy whole images.
    U.reserve(F.size());
    for (const PyramidPreviewImage<float>& level : F) {
        // Copying the level of F gives U the run structure that the relaxation requires to be
        // equal in both. The copied samples are right-hand side values, not a starting guess,
        // hence the zero fill. The zeros matter as the start of level 0; each finer level is
        // overwritten by interpolation from the one below it.
        U.push_back(level);
        vigra::BasicImage<float>& data = U.back().data;
        std::fill(data.begin(), data.end(), 0.0f);
    }
    fmgrbgs(U, F, 0, unsigned(F.size() - 1), static_cast<unsigned>(vcycles), sweeps, around);
}

} // namespace orv
