#pragma once

#include <vigra/basicimage.hxx>

namespace orv {

/// Over-relaxation factor of `gdhdrcSOR`: an over-relaxed Gauss-Seidel sweep converges for factors in
/// (1, 2); 1.5 is a safe middle that speeds up the smooth error without the oscillation of factors
/// near 2 on small images. Held in single precision, as the update is.
constexpr float kSorOmega = 1.5f;

/// Successive over-relaxation of Σ(neighbours) − k·u = f on a dense image with Neumann edges: missing
/// neighbours are dropped, so k is 2 at corners, 3 on edges and 4 inside, and every sample is updated.
///
/// Runs trunc(n × 0.0004 × W × H) sweeps (single precision, W × H the size of f), each one visiting rows
/// from top to bottom and every row from left to right, updating u in place. No sweep runs when that count
/// is below 1 (n ≤ 0 included). As progress output one '.' goes to stderr before every ⌊N/10⌋-th sweep
/// (none when N < 10).
///
/// Preconditions: u has the size of f. An image narrower or lower than two samples has no corner
/// structure to relax and is left unchanged. Throws vigra::PreconditionViolation on a size mismatch.
/// Reentrant: touches only its arguments.
void gdhdrcSOR(const vigra::BasicImage<float>& f, vigra::BasicImage<float>& u, int n);

/// Over-relaxation with a fixed boundary: first the top and bottom rows, then the left and right columns
/// of `boundary` are copied into u (also when no sweep runs); then trunc(n × 0.0004 × W × H) sweeps update
/// the inner samples only, with k = 4.
///
/// Preconditions: boundary, f and u have one size. Throws vigra::PreconditionViolation otherwise.
/// Reentrant.
void gdhdrcSOR(const vigra::BasicImage<float>& boundary, const vigra::BasicImage<float>& f,
               vigra::BasicImage<float>& u, int n);

/// Gauss-Seidel relaxation of Σ(neighbours) − k·u = f on a dense image with Neumann edges (as
/// `gdhdrcSOR`): n sweeps, u ← (Σ − f) × 0.5 at corners, (Σ − f) / 3 on edges, (Σ − f) × 0.25 inside.
///
/// No sweep runs when n < 1; progress dots as for `gdhdrcSOR`. Preconditions: u has the size of f
/// (throws vigra::PreconditionViolation otherwise); an image narrower or lower than two samples is left
/// unchanged. Reentrant.
void gdhdrcGaussSeidel(const vigra::BasicImage<float>& f, vigra::BasicImage<float>& u, int n);

/// Gauss-Seidel relaxation with a fixed boundary: the boundary rows and columns are copied as for
/// `gdhdrcSOR`, then trunc(n × 0.002 × W × H) sweeps (single precision) update the inner samples with
/// u ← (Σ − f) × 0.25.
///
/// Preconditions: boundary, f and u have one size (throws vigra::PreconditionViolation otherwise).
/// Reentrant.
void gdhdrcGaussSeidel(const vigra::BasicImage<float>& boundary, const vigra::BasicImage<float>& f,
                       vigra::BasicImage<float>& u, int n);

} // namespace orv
