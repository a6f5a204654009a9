#include "image/PyramidPreviewImageIterator.h"

#include <vigra/copyimage.hxx>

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
    if (source.columnRuns.size() != 1 || source.rowRuns.size() != 1 || sourceWidth == 0 ||
        sourceHeight == 0 || source.columnMap(0, 0) != left || source.rowMap(0, 0) != top) {
        throw OrvException("orv::sparseCopy(): source level not stored densely from its overhang");
    }
    if (width == 0 || height == 0 || target.columnMap(0, 0) < left ||
        target.columnMap(width - 1, 0) > source.columnMap(sourceWidth - 1, 0) || target.rowMap(0, 0) < top ||
        target.rowMap(0, height - 1) > source.rowMap(0, sourceHeight - 1)) {
        throw OrvException("orv::sparseCopy(): target positions outside the source level");
    }

    using SourceIterator = vigra::BasicImage<float>::const_traverser;
    const PyramidPreviewImageIterator<SourceIterator> upperLeft(
        source.data.upperLeft(), target.left<int>(-left), target.top<int>(-top));
    const PyramidPreviewImageIterator<SourceIterator> lowerRight = upperLeft + vigra::Diff2D(width, height);
    vigra::copyImage(vigra::srcIterRange(upperLeft, lowerRight), vigra::destImage(target.data));
}

} // namespace orv
