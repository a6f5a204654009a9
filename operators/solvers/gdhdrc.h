#pragma once

#include <vector>

#include "image/PyramidPreviewImage.h"

namespace orv {

/// Gradient magnitude of a level: every stored sample of G receives sqrt(dx² + dy²) of H at the same
/// place, with central differences (not halved) inside each rectangle of one row run and one column run,
/// one-sided differences at its edges, and the level's `zenithMean` (`nadirMean`) standing in for the
/// missing neighbour above (below) a zenith (nadir) row. Differences of two samples are single
/// precision; pole differences, squares, sum and root are double; the result is rounded to float.
///
/// A rectangle of one column has no x difference and one of one row no y difference: that difference
/// counts as 0 (also in a pole row, whose pole difference spans two rows).
///
/// Preconditions: G has H's run structure (a copy of H); throws vigra::PreconditionViolation when it has
/// not, or when either level has no stored samples. Reentrant: callers on worker threads pass their own
/// levels.
void gdhdrcGradMagnitude(const PyramidPreviewImage<float>& H, PyramidPreviewImage<float>& G);

/// Divergence of the attenuated gradient field, F = div(Φ·∇H), per rectangle: forward differences of H
/// times Φ (single precision), zero flux across every rectangle edge, except that a nadir row receives
/// `nadirMean` − H and a zenith row −(H − `zenithMean`) without Φ (double precision, rounded to float).
/// Poles and their means are H's.
///
/// Allocates two scratch rows per call, resized only when a rectangle's size differs from the previous
/// one. Rectangles of one row or one column need no special case: their missing differences count as 0.
///
/// Preconditions: H, Φ (`phi`) and F have one run structure; throws vigra::PreconditionViolation when they
/// have not, or when a level has no stored samples. Reentrant.
void gdhdrcBuildF(const PyramidPreviewImage<float>& H, const PyramidPreviewImage<float>& phi,
                  PyramidPreviewImage<float>& F);

/// Poisson solve of a pyramid of right-hand sides F (coarsest level first) by the cascadic multigrid
/// solver: U receives one level per level of F (a copy of its geometry, runs, border condition and
/// statistics, zero-filled), relaxed from level 0 up to the last level with `sweeps`[k] sweeps each
/// (`fmgrbgs`). `vcycles` is passed on and has no effect.
///
/// Method 2 is the only method: any other method, or an F without levels, leaves U as it was. The
/// caller's F is not modified. Preconditions: U is empty on entry; a level of F without stored samples
/// throws vigra::PreconditionViolation. Missing sweep counts relax that level 0 times.
///
/// Reads the process-wide pole list (and writes it while the recording switch is set: host thread only,
/// see `fmgrbgs_poles_`); otherwise reentrant on worker threads. `around` is passed on to `fmgrbgs`.
void gdhdrcSolvePoisson(const std::vector<PyramidPreviewImage<float>>& F,
                        std::vector<PyramidPreviewImage<float>>& U, int method,
                        const std::vector<unsigned>& sweeps, int vcycles,
                        const std::vector<bool>& around = {});

} // namespace orv
