/*
 * Finds the pyramid level whose samples match the display pixels one to one and cuts its
 * margin-free window out. previewLevel() points into the pyramid or, failing a match, into the
 * caller's optional; previewWindow() turns the stored margins into an index range, and
 * copyPreviewWindow() relies on that range being clipped already.
 */
#include "operators/previewWindow.h"

#include <algorithm>

namespace orv {

std::size_t viewLevelIndex(const std::vector<PyramidPreviewImage<float>>& pyramid)
{
    const auto shown =
        std::find_if(pyramid.begin(), pyramid.end(), [](const PyramidPreviewImage<float>& level) {
            return level.levelSize.x == level.viewSize.x && level.levelSize.y == level.viewSize.y;
        });
    return std::size_t(shown - pyramid.begin());
}

PyramidPreviewImage<float> viewResolutionLevel(const PyramidPreviewImage<float>& like)
{
    // The size fields hold the highest index, so a viewSize.x of 639 stands for 640 samples.
    const vigra::Size2D count(like.viewSize.x + 1, like.viewSize.y + 1);
    const vigra::Size2D extent(like.viewExtent.x + 1, like.viewExtent.y + 1);
    return PyramidPreviewImage<float>(count, like.viewOffset, extent, count, like.margin, like.overhang,
                                      like.halfWidth, like.borderCondition, like.zenithMean, like.nadirMean,
                                      like.meanGradient);
}

const PyramidPreviewImage<float>* previewLevel(const std::vector<PyramidPreviewImage<float>>& pyramid,
                                               std::optional<PyramidPreviewImage<float>>& own)
{
    if (pyramid.empty()) {
        return nullptr;
    }
    const std::size_t shown = viewLevelIndex(pyramid);
    if (shown < pyramid.size()) {
        return &pyramid[shown];
    }
    const PyramidPreviewImage<float>& finest = pyramid.back();
    // The caller's optional owns this level, so the returned pointer ends with it.
    own.emplace(viewResolutionLevel(finest));
    own->interpolate(finest, false);
    return &*own;
}

PreviewWindow previewWindow(const PyramidPreviewImage<float>& level, const vigra::BasicImage<float>& out)
{
    PreviewWindow window;
    // Left and top margins are zero or negative, right and bottom zero or positive. With a width
    // of 20, left -2 and right 3, x0 is 2, x1 is 17 and 15 columns remain.
    window.x0 = -level.marginUsed.left();
    window.y0 = -level.marginUsed.top();
    const int x1 = int(level.data.width()) - level.marginUsed.right();
    const int y1 = int(level.data.height()) - level.marginUsed.bottom();
    window.columns = std::max(0, std::min(x1 - window.x0, int(out.width())));
    window.rows = std::max(0, std::min(y1 - window.y0, int(out.height())));
    return window;
}

void copyPreviewWindow(vigra::BasicImage<float>& out, const PyramidPreviewImage<float>& level,
                       const PreviewWindow& window)
{
    for (int row = 0; row < window.rows; ++row) {
        const float* source = &level.data(window.x0, window.y0 + row);
        std::copy(source, source + window.columns, &out(0, row));
    }
}

} // namespace orv
