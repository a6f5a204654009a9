/*
 * Copies samples by index arithmetic alone; both checks run before the first write, so a throw
 * leaves the target unchanged, and the loops rely on them for every index.
 */
#include "image/PyramidPreviewImageIterator.h"

#include <algorithm>
#include <utility>

#include "image/utilities/OrvException.h"

namespace orv {

void sparseCopy(PyramidPreviewImage<float>& target, const PyramidPreviewImage<float>& source)
{
    const int sourceWidth = int(source.columnMap.width());
    const int sourceHeight = int(source.rowMap.height());
    const int width = int(target.columnMap.width());
    const int height = int(target.rowMap.height());
    const int left = source.overhang.left();
    const int top = source.overhang.top();
    // One run starting at the overhang means level position p is stored at index p − left (or p −
    // top). The zero-size tests come first so that the maps are not read when empty.
    if (source.columnRuns.size() != 1 || source.rowRuns.size() != 1 || sourceWidth == 0 ||
        sourceHeight == 0 || source.columnMap(0, 0) != left || source.rowMap(0, 0) != top) {
        throw OrvException("orv::sparseCopy(): source level not stored densely from its overhang");
    }
    // The maps increase strictly, so testing the first and last entries bounds all those between.
    if (width == 0 || height == 0 || target.columnMap(0, 0) < left ||
        target.columnMap(width - 1, 0) > source.columnMap(sourceWidth - 1, 0) || target.rowMap(0, 0) < top ||
        target.rowMap(0, height - 1) > source.rowMap(0, sourceHeight - 1)) {
        throw OrvException("orv::sparseCopy(): target positions outside the source level");
    }

    // Each run of stored target columns holds consecutive level columns, so it is one contiguous piece
    // of the source row: copied row by row, run by run.
    for (int j = 0; j < height; ++j) {
        const float* from = &source.data(0, target.rowMap(0, j) - top);
        float* to = &target.data(0, j);
        for (const std::pair<int, int>& run : target.columnRuns) {
            // With left = −1 and a run [3, 6) starting at level column 10, source indices 11 to 13
            // go to stored columns 3 to 5.
            const float* start = from + (target.columnMap(run.first, 0) - left);
            std::copy(start, start + (run.second - run.first), to + run.first);
        }
    }
}

} // namespace orv
