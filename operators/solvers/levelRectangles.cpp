/*
 * Cuts the stored samples of a pyramid level into dense rectangles, one for each pair of row run
 * and column run. A rectangle is a view into the level's own image, not a copy, so it must not
 * outlive that storage. Using the same indices on two levels needs equal run structures, which a
 * separate comparison establishes.
 */
#include "operators/solvers/levelRectangles.h"

#include <vigra/error.hxx>

namespace orv::detail {

namespace {

bool sameLengths(const std::vector<std::pair<int, int>>& a, const std::vector<std::pair<int, int>>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only lengths count, not positions: the runs (0, 4) and (10, 14) match, since both hold 4
        // samples.
        if (a[i].second - a[i].first != b[i].second - b[i].first) {
            return false;
        }
    }
    return true;
}

// `T` is float for a level written, const float for a level read.
template <class T, class Level>
LevelRectangle<T> rectangleOf(Level& level, std::size_t rowRun, std::size_t columnRun)
{
    const std::pair<int, int>& rows = level.rowRuns[rowRun];
    const std::pair<int, int>& columns = level.columnRuns[columnRun];
    // Rows are a full stored image row apart, not a rectangle's width, as the column runs lie side
    // by side.
    const std::ptrdiff_t stride = level.data.width();
    // Rows (2, 5) and columns (3, 7) at stride 10 give offset 2 × 10 + 3 = 23 and a 3 × 4
    // rectangle.
    T* origin = level.data.begin() + std::ptrdiff_t(rows.first) * stride + columns.first;
    return {origin,
            stride,
            rows.second - rows.first,
            columns.second - columns.first,
            rowRun == 0,
            rowRun + 1 == level.rowRuns.size()};
}

} // namespace

bool sameRunStructure(const PyramidPreviewImage<float>& a, const PyramidPreviewImage<float>& b)
{
    return sameLengths(a.columnRuns, b.columnRuns) && sameLengths(a.rowRuns, b.rowRuns) &&
           a.data.width() == b.data.width() && a.data.height() == b.data.height();
}

std::size_t rowRunCount(const PyramidPreviewImage<float>& level)
{
    return level.rowRuns.size();
}

std::size_t columnRunCount(const PyramidPreviewImage<float>& level)
{
    return level.columnRuns.size();
}

void requireSamples(const PyramidPreviewImage<float>& level)
{
    // The image library's own check and message for an image without pixels.
    static_cast<void>(level.data.begin());
}

LevelRectangle<float> levelRectangle(PyramidPreviewImage<float>& level, std::size_t rowRun,
                                     std::size_t columnRun)
{
    return rectangleOf<float>(level, rowRun, columnRun);
}

LevelRectangle<const float> levelRectangle(const PyramidPreviewImage<float>& level, std::size_t rowRun,
                                           std::size_t columnRun)
{
    return rectangleOf<const float>(level, rowRun, columnRun);
}

bool hasZenith(const PyramidPreviewImage<float>& level)
{
    // A mask test, so other bits of the condition do not disturb the answer.
    return (int(level.borderCondition) & int(BorderZenith)) != 0;
}

bool hasNadir(const PyramidPreviewImage<float>& level)
{
    return (int(level.borderCondition) & int(BorderNadir)) != 0;
}

} // namespace orv::detail
