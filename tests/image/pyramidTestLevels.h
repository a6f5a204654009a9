#pragma once

#include <vector>

#include <vigra/diff2d.hxx>

#include "image/PyramidPreviewImage.h"

namespace pyramidtest {

using Level = orv::PyramidPreviewImage<float>;

/// The geometry of one axis of a level, in counts (not minus one).
struct Axis {
    int view;
    int offset;
    int extent;
    int level;
    int marginLo;
    int marginHi;
    int overhangLo;
    int overhangHi;
    int halfWidth;
};

/// Two samples over two positions, both stored: a plain axis for the one a test does not look at.
constexpr Axis kPlainAxis{2, 0, 2, 2, 0, 0, 0, 0, 1};

inline Level makeLevel(const Axis& x, const Axis& y, orv::BorderCondition border = orv::BorderNone)
{
    return Level(vigra::Size2D(x.view, y.view), vigra::Diff2D(x.offset, y.offset),
                 vigra::Size2D(x.extent, y.extent), vigra::Size2D(x.level, y.level),
                 vigra::Rect2D(x.marginLo, y.marginLo, x.marginHi, y.marginHi),
                 vigra::Rect2D(x.overhangLo, y.overhangLo, x.overhangHi, y.overhangHi),
                 vigra::Diff2D(x.halfWidth, y.halfWidth), border, 0.0, 0.0, 0.0);
}

/// A level of the document pyramid, w × h: the view is the level, margins of min(size, 10) walk steps
/// and the panorama overhang of min(w, 10) columns on each side.
inline Level documentLevel(int w, int h, orv::BorderCondition border = orv::BorderNone)
{
    const int bx = w < 10 ? w : 10;
    const int by = h < 10 ? h : 10;
    return makeLevel(Axis{w, 0, w, w, -bx, bx, -bx, bx, 1}, Axis{h, 0, h, h, -by, by, 0, 0, 1}, border);
}

inline std::vector<int> columnPositions(const Level& level)
{
    return std::vector<int>(level.columnMap.begin(), level.columnMap.end());
}

inline std::vector<int> rowPositions(const Level& level)
{
    return std::vector<int>(level.rowMap.begin(), level.rowMap.end());
}

} // namespace pyramidtest
