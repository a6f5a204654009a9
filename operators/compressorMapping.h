#pragma once

#include <vector>

#include <vigra/basicimage.hxx>

#include "image/PyramidPreviewImage.h"
#include "operators/solvers/fmgrbgs.h"

class TH1D;

/// The arithmetic of the Compressor operator (gradient-domain compression of log2 luminance), free of
/// widgets: the builders of its tables and the tone-mapping steps that read them. `compressorMappingUI`
/// runs the builders on the host thread during an update pass and the tone-mapping steps on any thread.
///
/// Precision: samples stay float; powers, products with the tables and every factor are formed in
/// double and rounded back to float when stored.
///
/// Thread contract: every function is reentrant. The table builders return new values; the tone-mapping
/// steps only read the tables they are given (`const&`) and write only their own output arguments, so
/// any number of threads may run them at once on one set of tables while no thread rebuilds them.
namespace orv {

using CompressorLevel = PyramidPreviewImage<float>;
using CompressorPyramid = std::vector<CompressorLevel>;

/// Value that level k of a pyramid of n levels takes from a curve sampled into a histogram of n bins
/// over [0, 1] (filled by `OrvCurves::eval`, underflow = bin 1): the content of ROOT's bin k, so level 0
/// reads the underflow copy of bin 1 and levels 0 and 1 share the curve's value at 0.5 / n.
double compressorLevelSample(const TH1D& samples, unsigned k);

/// Contrast factor per level, coarsest first: (v / 10 + 1)^k by `pow` in double, where v is `contrast`
/// when `collapsed`, else `compressorLevelSample(frequency, k)`. `frequency` is read only when expanded.
std::vector<double> compressorContrastFactors(unsigned levelCount, bool collapsed, double contrast,
                                              const TH1D& frequency);

/// A relaxation sweep count from a real value: truncation toward zero. Negative values (and NaN) give 0,
/// values above the largest unsigned give the largest unsigned, so no value wraps to a huge count.
unsigned compressorSweepCount(double v);

/// Sweeps per level, coarsest first: `compressorSweepCount(smoothing)` when `collapsed`, else
/// `compressorSweepCount(compressorLevelSample(curve, k) + 0.5)` (rounding half up). `curve` is read only
/// when expanded.
std::vector<unsigned> compressorSweeps(unsigned levelCount, bool collapsed, double smoothing,
                                       const TH1D& curve);

/// A pole list of zeros sized by the sweeps: entry k holds `sweeps`[k] zeros in each per-sweep list and
/// 0.0 as its single values.
std::vector<FmgrbgsPole> compressorPoleList(const std::vector<unsigned>& sweeps);

/// Turns a luminance curve sampled into `table` (every cell, under- and overflow included) into
/// luminance weights: c ← 2^c by `pow(2.0, c)` when `expanded`, else every cell 1.0.
void compressorIntensityWeights(TH1D& table, bool expanded);

/// The compression exponent β = 1 + compression × (−0.01f), product and sum in double, rounded to float.
float compressorBeta(double compression);

/// The attenuation pyramid Φ of `pyramid` (coarsest first), replacing `phi`'s levels. Φ level 0 starts
/// at 1.0; on level k the samples whose gradient magnitude G exceeds α = float(meanGradient) × 0.1f are
/// multiplied by A × (G / s)^(β − 1), A = float(α^(1 − β)), s = 2^(n − k); each finer level starts from
/// the coarser level's factors resampled onto it. An empty pyramid leaves `phi` empty.
/// Throws vigra::PreconditionViolation for a level without stored samples.
void compressorBuildPhi(CompressorPyramid& phi, const CompressorPyramid& pyramid, double compression);

/// The weighted divergence pyramid F of `pyramid` and its attenuation `phi` (as many levels as `phi`),
/// replacing `F`'s levels: div(Φ·∇H) per level (`gdhdrcBuildF`), each sample multiplied by
/// `contrastFactors`[k] × the content of the `intensity` cell of its log2 luminance H (`FindBin(H)`), in
/// double. A level without a contrast factor uses 1.0; a null `intensity` weights every sample 1.0.
void compressorBuildF(CompressorPyramid& F, const CompressorPyramid& pyramid, const CompressorPyramid& phi,
                      const std::vector<double>& contrastFactors, const TH1D* intensity);

/// The levels on which a pyramid of a 360-degree panorama without poles is solved, and in `around` per
/// level whether its relaxation goes around (`fmgrbgsGoesAround`, relaxed by `fmgrbgsRelaxAround`).
///
/// Every relaxation edge is otherwise a Neumann edge, and without a pole nothing but a level's stored
/// extent fixes its solution: a level stored over the whole width plus wrapped columns solves a strip
/// holding parts of the image twice, whose solution does not close on itself (the left and right edges
/// end on different values), and windows whose margins reach different numbers of wrapped columns each
/// settle on another solution; the finer levels inherit the difference as a step at the wrap and at every
/// window border. So each level that stores every row and every level column (except the finest level
/// and a level at the view's resolution, which the output reads) is stored over its whole wrapped
/// overhang, its samples taken from its own columns by wrap-around, as the whole-image pass stores it,
/// and every level stored so goes around. Levels without overhang (no panorama) or with pole bits are
/// left as they are and do not go around.
CompressorPyramid compressorWrappedLevels(const CompressorPyramid& pyramid, std::vector<bool>& around);

/// Φ, F and the cascadic Poisson solve (method 2, `sweeps`, `vcycles`) of `pyramid`: U receives one
/// solved level per pyramid level, coarsest first (replacing its levels). Reads the process-wide pole
/// list (see `gdhdrcSolvePoisson`). `around` is passed on to the solve.
void compressorSolve(CompressorPyramid& U, const CompressorPyramid& pyramid, double compression,
                     const std::vector<double>& contrastFactors, const TH1D* intensity,
                     const std::vector<unsigned>& sweeps, int vcycles, const std::vector<bool>& around = {});

/// Resamples the finest level of `U` onto the first level (from the coarsest) whose `levelSize` equals
/// its `viewSize` and copies that level's window (its stored samples without `marginUsed`) into `out`,
/// row i and column j of the window to row i and column j of `out`.
///
/// When no level is at the view's resolution (small documents zoomed out, elongated ones after Fit), a
/// level of the view's own resolution is built for the window (`orv::viewResolutionLevel` of the finest
/// level) and the finest level is resampled onto it, so the window still gets the solution at one sample
/// per display pixel. An empty `U` leaves `out` unchanged; an `out` smaller than the window receives the
/// part that fits.
///
/// Throws vigra::PreconditionViolation when `out` has no pixels ("BasicImage::upperLeft(): image must
/// have non-zero size.") or the display level has none ("BasicImage::lowerRight(): ..."). `U` is not
/// changed except for the display level's samples.
void compressorWriteView(vigra::BasicImage<float>& out, CompressorPyramid& U);

} // namespace orv
