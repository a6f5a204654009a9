#pragma once

#include <vector>

#include "image/PyramidPreviewImage.h"

namespace orv {

/// Pole values of one pyramid level for the relaxation of 360-degree panoramas: the zenith and the nadir
/// value each sweep s of the level uses, and one single value of each for the residual.
/// A plain value; copies are deep.
struct FmgrbgsPole {
    std::vector<double> zenithBySweep; ///< zenith value of sweep s, s from 0 (log2 luminance)
    double zenithValue = 0.0;          ///< used and recorded only by `fmgrbgsResidual`
    std::vector<double> nadirBySweep;  ///< nadir value of sweep s
    double nadirValue = 0.0;           ///< used and recorded only by `fmgrbgsResidual`
};

/// Process-wide pole list, entry k for pyramid level k (0 = coarsest); empty at load.
/// Written on the host thread only, outside renders: rebuilt with zeros by the Compressor's update pass
/// and filled by the sweeps of a solve run while `fmgrbgs_calculate_poles_` is set. Worker threads only
/// read it, while the switch is clear.
extern std::vector<FmgrbgsPole> fmgrbgs_poles_;

/// Process-wide recording switch, false at load. Set and cleared on the host thread only, around the
/// whole-image navigator pass of a document with a pole; never set while workers solve.
extern bool fmgrbgs_calculate_poles_;

/// Cascade from level `first` to level `last`: U[first] is relaxed `sweeps`[first] times against
/// F[first]; then each finer level l is replaced by the interpolation of U[l − 1] and relaxed
/// `sweeps`[l] times (sweep indices from 0). A level with 0 sweeps keeps its interpolated values.
/// `vcycles` is accepted and not used.
///
/// Levels beyond the shorter of U and F are not relaxed (`last` is cut there), nothing runs when `first`
/// is above `last`, and a level without an entry in `sweeps` gets 0 sweeps.
/// Preconditions: U[l] and F[l] have one run structure. Throws vigra::PreconditionViolation for levels
/// without stored samples. Thread contract as `fmgrbgsRelax`.
///
/// A level l with `around`[l] set is relaxed with `fmgrbgsRelaxAround` instead (a 360-degree panorama's
/// whole level); an empty `around` relaxes every level with `fmgrbgsRelax`.
void fmgrbgs(std::vector<PyramidPreviewImage<float>>& U, const std::vector<PyramidPreviewImage<float>>& F,
             unsigned first, unsigned last, unsigned vcycles, const std::vector<unsigned>& sweeps,
             const std::vector<bool>& around = {});

/// Whether `level` can be relaxed around: it stores every level row and one run of columns that holds
/// every level column and at least one wrapped column beyond each side, has no pole bits, and is at
/// least 3 columns wide and 2 rows high.
bool fmgrbgsGoesAround(const PyramidPreviewImage<float>& level);

/// One in-place Gauss-Seidel sweep of a level that goes around (`fmgrbgsGoesAround`; any other level gets
/// `fmgrbgsRelax(U, F, 0, 0)`): the level columns 0 to width − 1 form a ring, column 0 being the right
/// neighbour of the last column and the last column the left neighbour of column 0, so every sample has
/// its left and right neighbour and the level's solution closes on itself. Rows from the top, each from
/// column 0 to the last column, single precision: top and bottom rows (right, below or above, left) ×
/// 0.33333334f, middle rows (right, below, left, above) × 0.25. Afterwards each stored column beyond the
/// level takes the value of the level column it wraps to. Thread contract as `fmgrbgsRelax` with the switch
/// clear.
void fmgrbgsRelaxAround(PyramidPreviewImage<float>& U, const PyramidPreviewImage<float>& F);

/// One in-place Gauss-Seidel sweep of U against F (level `level`, sweep `sweep`) of Σ(present neighbours)
/// + pole − k·u = f, rectangle by rectangle, each from the top row down and every row left to right.
/// Ordinary rows are single precision with the factors 0.5, 0.33333334f and 0.25; a zenith row (top row
/// of the first row run, U's zenith bit) and a nadir row (bottom row of the last row run, nadir bit) add
/// the pole value of `fmgrbgs_poles_`[level] for this sweep in double precision.
///
/// With `fmgrbgs_calculate_poles_` set, the pole values are first recorded from U: the zenith value
/// becomes (value + sum of U's first stored row) ÷ W and the nadir value likewise from the last stored
/// row, both written to the list and used by this sweep.
///
/// Cases the callers never produce: when the list has no entry for the level, or fewer values than
/// `sweep`, the sweep uses the mean of U's first (last) stored row, as a recording pass on a fresh list
/// would, and writes nothing. Rectangles of one row or one column have no corner structure to relax and
/// keep their values.
///
/// Preconditions: U and F have one run structure. Throws vigra::PreconditionViolation when they have not,
/// or when either has no stored samples. Thread contract: with the switch clear the list is only read, so
/// concurrent sweeps on separate levels are safe; with the switch set, host thread only.
void fmgrbgsRelax(PyramidPreviewImage<float>& U, const PyramidPreviewImage<float>& F, unsigned level,
                  unsigned sweep);

/// One correction cycle (offered; no operator uses it): residuals are carried down from `last` to
/// `first` + 1 into F (interpolated with zero outside) with U zeroed on the coarser level, U[first] is
/// relaxed `coarseSweeps` times, then every finer level adds the interpolated correction and is relaxed
/// `postSweeps` times. `unused` is accepted and not used. When `last` is not above `first`, only the
/// coarse relaxation runs. Overwrites F on the levels first to last − 1.
///
/// Range as `fmgrbgs`; preconditions and thread contract as `fmgrbgsRelax`.
void fmgrbgsVcycle(std::vector<PyramidPreviewImage<float>>& U, std::vector<PyramidPreviewImage<float>>& F,
                   unsigned first, unsigned last, unsigned coarseSweeps, unsigned postSweeps,
                   unsigned unused);

/// Residual r = k·u − Σ(present neighbours) − pole + f of U against F into R (a copy of U's geometry),
/// rectangle by rectangle (driven by R's runs). The pole rows are the top (bottom) row of every rectangle
/// when U holds the zenith (nadir) bit; pole values are `zenithValue` and `nadirValue` of entry `level`
/// (0 when the list has no such entry).
///
/// With `fmgrbgs_calculate_poles_` set, each rectangle first records the mean of its top (bottom) row of
/// U into the entry's `zenithValue` (`nadirValue`) and uses it; without an entry it uses the mean and
/// writes nothing. Rectangles of one row or one column, which the relaxation leaves alone, get residual 0.
///
/// Preconditions: R, U and F have one run structure; throws vigra::PreconditionViolation when they have
/// not, or when one has no stored samples. Thread contract as `fmgrbgsRelax`.
void fmgrbgsResidual(PyramidPreviewImage<float>& R, const PyramidPreviewImage<float>& U,
                     const PyramidPreviewImage<float>& F, unsigned level);

} // namespace orv
