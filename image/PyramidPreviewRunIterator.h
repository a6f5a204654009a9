#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace orv {

/// Run cursor of a pyramid level: a column run, a row run, the start of the level's samples and the
/// width of its sample buffer. Stored sample (k, j) lies at `data` + j·`width` + k, and every pair of
/// one row run and one column run spans a dense rectangle of stored samples.
///
/// A cursor is obtained from `PyramidPreviewImage::ppsiUpperLeft()`, which sets both run entries to the
/// first run; the caller advances `columnRun` and `rowRun` up to the level's `columnRuns.end()` and
/// `rowRuns.end()`. The cursor borrows the level: it stays valid while the level lives and its geometry
/// is unchanged (assigning a level of another size invalidates it).
///
/// Thread contract: a plain value; reading the samples through it is as safe as reading the level.
struct PyramidPreviewRunIterator {
    using Run = std::pair<int, int>;

    std::vector<Run>::const_iterator columnRun;
    std::vector<Run>::const_iterator rowRun;
    float* data;
    int width;

    /// The top-left sample of the rectangle of the current row run and column run.
    float* rectangle() const { return data + std::ptrdiff_t(rowRun->first) * width + columnRun->first; }

    /// Number of stored rows of the current row run.
    int rows() const { return rowRun->second - rowRun->first; }

    /// Number of stored columns of the current column run.
    int columns() const { return columnRun->second - columnRun->first; }
};

} // namespace orv
