#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include <vigra/basicimage.hxx>

#include "image/PyramidPreviewImage.h"

// How the operators find the level that a view shows and cut its window out into the output image.
// Free of widgets; every function is reentrant and reads its inputs only.
namespace orv {

/// The index of the level that a view shows sample for sample: the first level, from the coarsest, whose
/// `levelSize` equals its `viewSize`; pyramid.size() when there is none.
std::size_t viewLevelIndex(const std::vector<PyramidPreviewImage<float>>& pyramid);

/// A level of the view's own resolution for the view of `like`, with `like`'s wanted margins, overhang
/// and neighbourhood: on an axis where `like` already has the view's size both store the same samples,
/// which the resampling requires. Pole bits and statistics are copied. Its samples are not set.
PyramidPreviewImage<float> viewResolutionLevel(const PyramidPreviewImage<float>& like);

/// The level that a view shows sample for sample (viewLevelIndex()).
///
/// Small documents zoomed out and elongated ones after Fit give pyramids without such a level. Then a
/// level of the view's own resolution is built in `own` for the window (viewResolutionLevel() of the
/// finest level) and the finest level is resampled onto it, so the window still gets one value per
/// display pixel; the result points into `own`. @returns null for an empty pyramid.
const PyramidPreviewImage<float>* previewLevel(const std::vector<PyramidPreviewImage<float>>& pyramid,
                                               std::optional<PyramidPreviewImage<float>>& own);

/// The stored samples of a level's window without its stored margins (`marginUsed`): columns
/// [x0, x0 + columns) and rows [y0, y0 + rows) of `data`, clipped to `out`'s size so that a smaller
/// output is never written past its end.
struct PreviewWindow {
    int x0;
    int y0;
    int columns;
    int rows;
};
PreviewWindow previewWindow(const PyramidPreviewImage<float>& level, const vigra::BasicImage<float>& out);

/// Copies `window` of `level`'s samples bit for bit into `out`, row by row from (0, 0).
void copyPreviewWindow(vigra::BasicImage<float>& out, const PyramidPreviewImage<float>& level,
                       const PreviewWindow& window);

} // namespace orv
