/*
 * Solves a discrete Poisson equation on a pyramid of levels by in-place relaxation, where each
 * sample moves to the mean of its neighbours corrected by f. fmgrbgs() works from coarse to fine
 * and starts each level from the interpolated one before it; fmgrbgsVcycle() instead improves an
 * existing solution with corrections computed from residuals. Pole rows count one extra neighbour,
 * the pole, whose values live in the global list fmgrbgs_poles_. While fmgrbgs_calculate_poles_ is
 * set, passes write that list, otherwise they read what was recorded, so a recording pass must not
 * overlap with any other.
 */
#include "operators/solvers/fmgrbgs.h"

#include <algorithm>
#include <cstddef>

#include <vigra/error.hxx>

#include "operators/solvers/fmgrbgsRows.h"
#include "operators/solvers/levelRectangles.h"

namespace orv {

// Indexed by level. Relaxation uses an entry's per-sweep lists and the residual its two single
// values. The functions here change values in place but never add entries or lengthen the lists,
// so the sizes have to be set beforehand.
std::vector<FmgrbgsPole> fmgrbgs_poles_;
// Plain global without synchronisation: change it only while no relaxation or residual is running.
bool fmgrbgs_calculate_poles_ = false;

namespace {

using detail::LevelRectangle;

using detail::kThird;
// The same single-precision third widened to double, the factor at the ends of pole rows.
constexpr double kPoleThird = 0.3333333432674408;
// Writing 1.0 / 3.0 for the pole factor would fail here, as it differs from the widened float in
// the eighth decimal. Both kinds of row have to scale by the same value.
static_assert(double(kThird) == kPoleThird, "the pole factor is the single-precision third, widened");

// Mean of a row of stored samples: double sum in storage order, one division.
double rowMean(const float* row, int count)
{
    double sum = 0.0;
    for (int x = 0; x < count; ++x) {
        sum += double(row[x]);
    }
    return sum / double(count);
}

// Index of the last row run and of the last usable level of a cascade, or false when none is usable.
bool cascadeRange(std::size_t uLevels, std::size_t fLevels, unsigned first, unsigned& last)
{
    const std::size_t levels = std::min(uLevels, fLevels);
    // Without this exit, levels - 1 would wrap around to a huge index.
    if (levels == 0) {
        return false;
    }
    // With 5 levels in U, 4 in F and last 9, last becomes 3; a first of 4 then gives an empty
    // range and false.
    last = unsigned(std::min<std::size_t>(last, levels - 1));
    return first <= last;
}

// Pole value of sweep `sweep` from one of an entry's per-sweep lists. Without a value for the sweep (an
// entry the callers never leave missing) the mean of the pole's row stands in, as a recording pass on a
// fresh list would give.
double readPole(const std::vector<double>* values, unsigned sweep, const float* row, int width)
{
    if (values == nullptr || sweep >= values->size()) {
        return rowMean(row, width);
    }
    return (*values)[sweep];
}

// Recording: the value becomes (value + row sum) ÷ W, written back. A missing value is replaced by the
// row's mean as in `readPole`, and the list is left as it is.
double recordPole(std::vector<double>* values, unsigned sweep, const float* row, int width)
{
    if (values == nullptr || sweep >= values->size()) {
        return rowMean(row, width);
    }
    double sum = 0.0;
    for (int x = 0; x < width; ++x) {
        sum += double(row[x]);
    }
    // The reference writes into the list, so the result seeds the next recording of the same level
    // and sweep. A value that starts at 0 becomes the row's plain mean.
    double& value = (*values)[sweep];
    value = (value + sum) / double(width);
    return value;
}

// One sweep over one rectangle of at least 2 × 2 samples, in place, top row first, left to right.
void relaxRectangle(const LevelRectangle<float>& u, const LevelRectangle<const float>& f, bool zenithRow,
                    bool nadirRow, double a, double b)
{
    // Every update is (sum of neighbours + pole - f) / k, where k counts the neighbours inside the
    // rectangle: 2 at a corner, 3 on an edge, 4 inside, and one more next to a pole. A corner with
    // neighbours 3 and 5 and f 2 becomes (3 + 5 - 2) * 0.5 = 3. The bracketing fixes the rounding,
    // so regrouping the terms can change results.
    const int r = u.rows - 1;
    const int c = u.columns - 1;
    {
        float* row = u.row(0);
        const float* below = u.row(1);
        const float* frow = f.row(0);
        if (zenithRow) {
            // Real neighbours in single precision, then the zenith and f in double.
            const float s0 = row[1] + below[0];
            // The pole is the corner's third neighbour: with 3 and 5 beside it, a = 4 and f = 0,
            // the sample becomes about 12 / 3 = 4.
            row[0] = static_cast<float>(((double(s0) + a) - double(frow[0])) * kPoleThird);
            for (int x = 1; x < c; ++x) {
                const float s = (row[x + 1] + below[x]) + row[x - 1];
                // row[x - 1] already holds this sweep's value, while row[x + 1] and below[x] still
                // hold the previous one.
                row[x] = static_cast<float>(((double(s) + a) - double(frow[x])) * 0.25);
            }
            const float sc = below[c] + row[c - 1];
            row[c] = static_cast<float>(((double(sc) + a) - double(frow[c])) * kPoleThird);
        } else {
            // Without a pole the corner has two neighbours and the whole sum stays in single
            // precision.
            row[0] = ((row[1] + below[0]) - frow[0]) * 0.5f;
            for (int x = 1; x < c; ++x) {
                row[x] = (((row[x + 1] + below[x]) + row[x - 1]) - frow[x]) * kThird;
            }
            row[c] = ((below[c] + row[c - 1]) - frow[c]) * 0.5f;
        }
    }
    // Handles the rows between the first and the last. It has to stand between the two blocks,
    // because the bottom row reads row r - 1 as this sweep left it.
    detail::relaxMiddleRowsWavefront(u, f, 1, r);
    {
        float* row = u.row(r);
        const float* above = u.row(r - 1);
        const float* frow = f.row(r);
        if (nadirRow) {
            // Every term widened to double, the nadir added in its place in the order.
            const double t0 = (double(row[1]) + b) + double(above[0]);
            row[0] = static_cast<float>((t0 - double(frow[0])) * kPoleThird);
            for (int x = 1; x < c; ++x) {
                // above[x] and row[x - 1] are new values here and only row[x + 1] is old. The
                // order of the terms differs from the zenith row's, so the two loops can't share
                // one formula without changing the rounding.
                const double t = ((double(row[x + 1]) + b) + double(row[x - 1])) + double(above[x]);
                row[x] = static_cast<float>((t - double(frow[x])) * 0.25);
            }
            const double tc = (double(row[c - 1]) + b) + double(above[c]);
            row[c] = static_cast<float>((tc - double(frow[c])) * kPoleThird);
        } else {
            row[0] = ((row[1] + above[0]) - frow[0]) * 0.5f;
            for (int x = 1; x < c; ++x) {
                row[x] = (((row[x + 1] + row[x - 1]) + above[x]) - frow[x]) * kThird;
            }
            row[c] = ((row[c - 1] + above[c]) - frow[c]) * 0.5f;
        }
    }
}

// Residual of one rectangle of at least 2 × 2 samples: k·u − Σ − pole + f.
void residualRectangle(const LevelRectangle<float>& out, const LevelRectangle<const float>& u,
                       const LevelRectangle<const float>& f, bool zenithRow, bool nadirRow, double a,
                       double b)
{
    // The residual is zero exactly where the relaxation formula is already met, rounding aside.
    // Its sign is chosen so that a correction e with (sum of e's neighbours) - k·e = residual
    // repairs u, which lets the result serve directly as the right-hand side of another
    // relaxation.
    const int r = u.rows - 1;
    const int c = u.columns - 1;
    {
        const float* row = u.row(0);
        const float* below = u.row(1);
        const float* frow = f.row(0);
        float* res = out.row(0);
        if (zenithRow) {
            // The factor 3 counts the pole along with the two real neighbours. The float part is
            // finished first, then the pole and f are added in double and the result is rounded
            // once.
            const float t0 = ((3.0f * row[0] - row[1]) - below[0]);
            res[0] = static_cast<float>((double(t0) - a) + double(frow[0]));
            for (int x = 1; x < c; ++x) {
                const float t = (((4.0f * row[x] - row[x + 1]) - below[x]) - row[x - 1]);
                res[x] = static_cast<float>((double(t) - a) + double(frow[x]));
            }
            const float tc = ((3.0f * row[c] - below[c]) - row[c - 1]);
            res[c] = static_cast<float>((double(tc) - a) + double(frow[c]));
        } else {
            // row[0] + row[0] is the factor 2 of a corner without a pole.
            res[0] = (((row[0] + row[0]) - row[1]) - below[0]) + frow[0];
            for (int x = 1; x < c; ++x) {
                res[x] = (((3.0f * row[x] - row[x + 1]) - below[x]) - row[x - 1]) + frow[x];
            }
            res[c] = (((row[c] + row[c]) - below[c]) - row[c - 1]) + frow[c];
        }
    }
    // Middle rows never touch a pole, so their factors are 3 at the ends and 4 between. With two
    // rows r is 1 and the loop does not run.
    for (int y = 1; y < r; ++y) {
        const float* row = u.row(y);
        const float* above = u.row(y - 1);
        const float* below = u.row(y + 1);
        const float* frow = f.row(y);
        float* res = out.row(y);
        res[0] = (((3.0f * row[0] - row[1]) - above[0]) - below[0]) + frow[0];
        for (int x = 1; x < c; ++x) {
            res[x] = ((((4.0f * row[x] - row[x + 1]) - below[x]) - row[x - 1]) - above[x]) + frow[x];
        }
        res[c] = (((3.0f * row[c] - below[c]) - row[c - 1]) - above[c]) + frow[c];
    }
    {
        const float* row = u.row(r);
        const float* above = u.row(r - 1);
        const float* frow = f.row(r);
        float* res = out.row(r);
        if (nadirRow) {
            const float t0 = ((3.0f * row[0] - row[1]) - above[0]);
            // As in the zenith row, the pole joins in double after the neighbours have been
            // subtracted in single precision.
            res[0] = static_cast<float>((double(t0) - b) + double(frow[0]));
            for (int x = 1; x < c; ++x) {
                const float t = (((4.0f * row[x] - row[x + 1]) - row[x - 1]) - above[x]);
                res[x] = static_cast<float>((double(t) - b) + double(frow[x]));
            }
            const float tc = ((3.0f * row[c] - row[c - 1]) - above[c]);
            res[c] = static_cast<float>((double(tc) - b) + double(frow[c]));
        } else {
            res[0] = (((row[0] + row[0]) - row[1]) - above[0]) + frow[0];
            for (int x = 1; x < c; ++x) {
                res[x] = (((3.0f * row[x] - row[x + 1]) - row[x - 1]) - above[x]) + frow[x];
            }
            res[c] = (((row[c] + row[c]) - row[c - 1]) - above[c]) + frow[c];
        }
    }
}

void zeroRectangle(const LevelRectangle<float>& out)
{
    // Goes row by row because a rectangle may cover just part of each stored row.
    for (int y = 0; y < out.rows; ++y) {
        std::fill(out.row(y), out.row(y) + out.columns, 0.0f);
    }
}

void zeroLevel(PyramidPreviewImage<float>& level)
{
    // Clears the margins too, since they are stored in the same image.
    std::fill(level.data.begin(), level.data.end(), 0.0f);
}

} // namespace

void fmgrbgsRelax(PyramidPreviewImage<float>& U, const PyramidPreviewImage<float>& F, unsigned level,
                  unsigned sweep)
{
    detail::requireSamples(U);
    detail::requireSamples(F);
    vigra_precondition(detail::sameRunStructure(U, F),
                       "orv::fmgrbgsRelax(): U and F differ in run structure.\n");
    const bool zenith = detail::hasZenith(U);
    const bool nadir = detail::hasNadir(U);
    const int width = U.data.width();
    // The pole rows are taken over the full stored width, across all column runs, not per
    // rectangle.
    const float* top = &U.data(0, 0);
    const float* bottom = &U.data(0, U.data.height() - 1);
    // Both values are settled before any rectangle changes, so the whole sweep works with the same
    // poles. Without a pole they stay 0 and go unused, as the matching row flag is false.
    double a = 0.0;
    double b = 0.0;
    if (fmgrbgs_calculate_poles_) {
        // Recording: host thread only, the one path that writes the list.
        FmgrbgsPole* entry = level < fmgrbgs_poles_.size() ? &fmgrbgs_poles_[level] : nullptr;
        if (zenith) {
            a = recordPole(entry != nullptr ? &entry->zenithBySweep : nullptr, sweep, top, width);
        }
        if (nadir) {
            b = recordPole(entry != nullptr ? &entry->nadirBySweep : nullptr, sweep, bottom, width);
        }
    } else {
        // The const reference keeps this branch read-only, so several threads can relax different
        // levels at once as long as nobody records.
        const std::vector<FmgrbgsPole>& poles = fmgrbgs_poles_;
        const FmgrbgsPole* entry = level < poles.size() ? &poles[level] : nullptr;
        if (zenith) {
            a = readPole(entry != nullptr ? &entry->zenithBySweep : nullptr, sweep, top, width);
        }
        if (nadir) {
            b = readPole(entry != nullptr ? &entry->nadirBySweep : nullptr, sweep, bottom, width);
        }
    }
    const std::size_t rowRuns = detail::rowRunCount(U);
    const std::size_t columnRuns = detail::columnRunCount(U);
    for (std::size_t j = 0; j < rowRuns; ++j) {
        for (std::size_t i = 0; i < columnRuns; ++i) {
            // Each rectangle is relaxed as a domain of its own: its border samples count no
            // neighbours in the next rectangle.
            const LevelRectangle<float> u = detail::levelRectangle(U, j, i);
            // A rectangle of one row or column keeps its (interpolated) values.
            if (u.rows < 2 || u.columns < 2) {
                continue;
            }
            // Only rectangles of the first row run touch the zenith and only those of the last
            // touch the nadir; the others get the plain edge formula.
            relaxRectangle(u, detail::levelRectangle(F, j, i), zenith && u.firstRowRun, nadir && u.lastRowRun,
                           a, b);
        }
    }
}

bool fmgrbgsGoesAround(const PyramidPreviewImage<float>& level)
{
    // levelSize holds the highest index, hence the + 1.
    const int width = level.levelSize.x + 1;
    const int height = level.levelSize.y + 1;
    // The level must be one gapless block of full height. Below three columns the left and right
    // neighbours on the ring would be the same sample, and the test for zero width stands before
    // the first map lookup.
    if (level.rowRuns.size() != 1 || level.columnRuns.size() != 1 || level.data.height() != height ||
        height < 2 || width < 3 || level.data.width() == 0 || level.rowMap(0, 0) != 0 ||
        level.borderCondition != BorderNone) {
        return false;
    }
    // At least one wrapped column has to be stored on either side. For a width of 8, stored
    // columns -1 to 8 qualify and 0 to 7 do not.
    return level.columnMap(0, 0) < 0 && level.columnMap(level.data.width() - 1, 0) >= width;
}

void fmgrbgsRelaxAround(PyramidPreviewImage<float>& U, const PyramidPreviewImage<float>& F)
{
    detail::requireSamples(U);
    detail::requireSamples(F);
    vigra_precondition(detail::sameRunStructure(U, F),
                       "orv::fmgrbgsRelaxAround(): U and F differ in run structure.\n");
    if (!fmgrbgsGoesAround(U)) {
        fmgrbgsRelax(U, F, 0, 0);
        return;
    }
    const int width = U.levelSize.x + 1;
    const int rows = U.data.height();
    const int first = U.columnMap(0, 0); // stored index 0 holds this level column (negative)
    const int stored = U.data.width();
    for (int y = 0; y < rows; ++y) {
        // Shifts the pointer so that row[0] is level column 0. With first = -2 that is stored
        // index 2.
        float* row = &U.data(-first, y);
        const float* frow = &F.data(-first, y);
        const float* above = y > 0 ? &U.data(-first, y - 1) : nullptr;
        const float* below = y + 1 < rows ? &U.data(-first, y + 1) : nullptr;
        for (int x = 0; x < width; ++x) {
            // The neighbours wrap around the ring. The last column reads column 0 as just updated,
            // while column 0 reads the last column's old value.
            const float right = row[x + 1 < width ? x + 1 : 0];
            const float left = row[x > 0 ? x - 1 : width - 1];
            // Top and bottom rows have three neighbours, since the ring closes only sideways. A
            // level has at least two rows here, so `below` is valid whenever `above` is null.
            if (above == nullptr) {
                row[x] = (((right + below[x]) + left) - frow[x]) * kThird;
            } else if (below == nullptr) {
                row[x] = (((right + left) + above[x]) - frow[x]) * kThird;
            } else {
                row[x] = ((((right + below[x]) + left) + above[x]) - frow[x]) * 0.25f;
            }
        }
    }
    // Runs after all rows are relaxed, so that the stored copies beyond the ring's ends match the
    // columns they repeat.
    for (int y = 0; y < rows; ++y) {
        float* row = &U.data(0, y);
        for (int k = 0; k < stored; ++k) {
            const int column = first + k;
            if (column < 0 || column >= width) {
                // C++ keeps the sign of a negative remainder, hence the added width. With width 8
                // and first -2, column -2 maps to column 6, stored at index 8. The source lies
                // inside the ring and is never overwritten by this loop.
                row[k] = row[(((column % width) + width) % width) - first];
            }
        }
    }
}

void fmgrbgs(std::vector<PyramidPreviewImage<float>>& U, const std::vector<PyramidPreviewImage<float>>& F,
             unsigned first, unsigned last, unsigned /*vcycles*/, const std::vector<unsigned>& sweeps,
             const std::vector<bool>& around)
{
    if (!cascadeRange(U.size(), F.size(), first, last)) {
        return;
    }
    for (unsigned l = first; l <= last; ++l) {
        if (l > first) {
            // The first level is skipped, so whatever the caller left in U[first] is the starting
            // guess.
            U[l].interpolate(U[l - 1], false);
        }
        // A level without an entry gets no sweeps and just passes its interpolated values on.
        const unsigned count = l < sweeps.size() ? sweeps[l] : 0u;
        const bool ring = l < around.size() && around[l];
        for (unsigned s = 0; s < count; ++s) {
            if (ring) {
                fmgrbgsRelaxAround(U[l], F[l]);
            } else {
                // l and s select the recorded pole value, so a reading pass finds matching values
                // only with the same levels and sweep counts as the recording one.
                fmgrbgsRelax(U[l], F[l], l, s);
            }
        }
    }
}

void fmgrbgsResidual(PyramidPreviewImage<float>& R, const PyramidPreviewImage<float>& U,
                     const PyramidPreviewImage<float>& F, unsigned level)
{
    detail::requireSamples(R);
    detail::requireSamples(U);
    detail::requireSamples(F);
    vigra_precondition(detail::sameRunStructure(R, U) && detail::sameRunStructure(R, F),
                       "orv::fmgrbgsResidual(): R, U and F differ in run structure.\n");
    const bool zenith = detail::hasZenith(U);
    const bool nadir = detail::hasNadir(U);
    const bool record = fmgrbgs_calculate_poles_;
    FmgrbgsPole* entry = level < fmgrbgs_poles_.size() ? &fmgrbgs_poles_[level] : nullptr;
    // The residual has one value per pole and level, apart from the per-sweep lists. A level
    // without an entry starts from 0, not from a row mean as in relaxation.
    const double listedZenith = entry != nullptr ? entry->zenithValue : 0.0;
    const double listedNadir = entry != nullptr ? entry->nadirValue : 0.0;
    const std::size_t rowRuns = detail::rowRunCount(R);
    const std::size_t columnRuns = detail::columnRunCount(R);
    for (std::size_t j = 0; j < rowRuns; ++j) {
        for (std::size_t i = 0; i < columnRuns; ++i) {
            const LevelRectangle<float> out = detail::levelRectangle(R, j, i);
            const LevelRectangle<const float> u = detail::levelRectangle(U, j, i);
            if (out.rows < 2 || out.columns < 2) {
                // Relaxation leaves such thin rectangles alone, so they report no error to the
                // coarser level.
                zeroRectangle(out);
                continue;
            }
            double a = listedZenith;
            double b = listedNadir;
            if (record && zenith) {
                a = rowMean(u.row(0), u.columns);
                if (entry != nullptr) {
                    entry->zenithValue = a;
                }
            }
            if (record && nadir) {
                b = rowMean(u.row(u.rows - 1), u.columns);
                if (entry != nullptr) {
                    entry->nadirValue = b;
                }
            }
            residualRectangle(out, u, detail::levelRectangle(F, j, i), zenith, nadir, a, b);
        }
    }
}

// Both cascades are used as working storage: afterwards U below `last` holds corrections and F
// below `last` holds interpolated residuals. U[last] carries the improved solution and F[last] is
// only read.
void fmgrbgsVcycle(std::vector<PyramidPreviewImage<float>>& U, std::vector<PyramidPreviewImage<float>>& F,
                   unsigned first, unsigned last, unsigned coarseSweeps, unsigned postSweeps,
                   unsigned /*unused*/)
{
    if (!cascadeRange(U.size(), F.size(), first, last)) {
        return;
    }
    // Down: residuals into the coarser right-hand sides, no smoothing on the way.
    for (unsigned l = last; l > first; --l) {
        // The copy supplies the run structure that fmgrbgsResidual() requires; its samples are
        // then overwritten.
        PyramidPreviewImage<float> R = U[l];
        fmgrbgsResidual(R, U[l], F[l], l);
        F[l - 1].interpolate(R, true);
        // The coarser level now solves for a correction, which starts at zero. An old solution
        // left here would be added to the finer level on the way up.
        zeroLevel(U[l - 1]);
    }
    // When first equals last, both loops over the levels are skipped and these sweeps are the
    // whole cycle.
    for (unsigned s = 0; s < coarseSweeps; ++s) {
        fmgrbgsRelax(U[first], F[first], first, s);
    }
    // Up: add the interpolated correction, then smooth.
    for (unsigned l = first + 1; l <= last; ++l) {
        // The correction needs an image of its own, because interpolating straight into U[l] would
        // replace the solution that it is to be added to.
        PyramidPreviewImage<float> T = U[l];
        T.interpolate(U[l - 1], false);
        float* u = U[l].data.begin();
        const float* t = T.data.begin();
        const std::ptrdiff_t count = U[l].data.end() - U[l].data.begin();
        // T began as a copy of U[l], so both store their samples in the same layout and one flat
        // loop covers the margins as well.
        for (std::ptrdiff_t k = 0; k < count; ++k) {
            u[k] = u[k] + t[k];
        }
        // These sweeps smooth out the error that interpolation brings in, before the level is
        // passed on to the next finer one.
        for (unsigned s = 0; s < postSweeps; ++s) {
            fmgrbgsRelax(U[l], F[l], l, s);
        }
    }
}

} // namespace orv
