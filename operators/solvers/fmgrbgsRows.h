#pragma once

#include "operators/solvers/levelRectangles.h"

namespace orv::detail {

/// The float nearest 1/3: ordinary edge samples multiply by it rather than divide by 3.
constexpr float kThird = 0.33333334f;

/// Gauss-Seidel update of the middle rows [firstRow, endRow) of a rectangle of at least 2 × 2 samples,
/// 1 ≤ firstRow and endRow ≤ rows − 1, in the plain order: row by row from the top, each row from left to
/// right. Each sample sees the new values to its left and above and the old ones to its right and below.
/// Single precision: ends (right, above, below or below, left, above) × 0.33333334f, inside (right,
/// below, left, above) × 0.25f, f subtracted before the factor. Reentrant.
void relaxMiddleRowsInOrder(const LevelRectangle<float>& u, const LevelRectangle<const float>& f,
                            int firstRow, int endRow);

/// The same update with the same bits, four rows at a time on a skewed wavefront: row y + 1 trails row y
/// by two samples, so every sample still sees exactly the values of the plain order, while the four
/// dependency chains overlap in the processor (about 1.8 times the throughput of one chain).
/// Rows left over below the last group of four run in the plain order. Reentrant.
void relaxMiddleRowsWavefront(const LevelRectangle<float>& u, const LevelRectangle<const float>& f,
                              int firstRow, int endRow);

} // namespace orv::detail
