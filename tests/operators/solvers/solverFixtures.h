#pragma once

#include <functional>
#include <ios>
#include <sstream>
#include <string>

#include <vigra/diff2d.hxx>

#include "image/PyramidPreviewImage.h"

namespace solvertest {

using Level = orv::PyramidPreviewImage<float>;

/// A level that stores a whole w × h view densely (one row run, one column run). The wanted y margin of
/// one row is cut at the level's top and bottom, so the pole bits of `border` survive.
inline Level denseLevel(int w, int h, orv::BorderCondition border = orv::BorderNone, double zenithMean = 0.0,
                        double nadirMean = 0.0)
{
    return Level(vigra::Size2D(w, h), vigra::Diff2D(0, 0), vigra::Size2D(w, h), vigra::Size2D(w, h),
                 vigra::Rect2D(0, -1, 0, 1), vigra::Rect2D(0, 0, 0, 0), vigra::Diff2D(1, 1), border,
                 zenithMean, nadirMean, 0.0);
}

/// A level of 21 positions seen through a view of 3 samples on the axes chosen: the anchors 0, 10 and 20
/// keep the positions 0, 1 | 9, 10, 11 | 19, 20, three runs of 2, 3 and 2 with gaps between them. The
/// other axis stores `dense` positions in one run.
inline Level gappedLevel(bool gappedX, bool gappedY, int dense, orv::BorderCondition border = orv::BorderNone,
                         double zenithMean = 0.0, double nadirMean = 0.0)
{
    const int viewX = gappedX ? 3 : dense;
    const int levelX = gappedX ? 21 : dense;
    const int viewY = gappedY ? 3 : dense;
    const int levelY = gappedY ? 21 : dense;
    return Level(vigra::Size2D(viewX, viewY), vigra::Diff2D(0, 0), vigra::Size2D(viewX, viewY),
                 vigra::Size2D(levelX, levelY), vigra::Rect2D(0, -1, 0, 1), vigra::Rect2D(0, 0, 0, 0),
                 vigra::Diff2D(1, 1), border, zenithMean, nadirMean, 0.0);
}

/// Sets every stored sample to value(level column, level row).
inline void fillByPosition(Level& level, const std::function<float(int, int)>& value)
{
    for (int j = 0; j < level.data.height(); ++j) {
        for (int k = 0; k < level.data.width(); ++k) {
            level.data(k, j) = value(level.columnMap(k, 0), level.rowMap(0, j));
        }
    }
}

/// Sets every stored sample to value(stored column, stored row).
inline void fillByIndex(Level& level, const std::function<float(int, int)>& value)
{
    for (int j = 0; j < level.data.height(); ++j) {
        for (int k = 0; k < level.data.width(); ++k) {
            level.data(k, j) = value(k, j);
        }
    }
}

inline std::string hex(double v)
{
    std::ostringstream out;
    out << std::hexfloat << v;
    return out.str();
}

} // namespace solvertest
