#pragma once

#include <vector>

#include <vigra/diff2d.hxx>

// The geometry of the dialog's two pictures: how large the navigator's thumbnail is, which grid of the
// document the zoomed preview is computed on, which window of that grid the visible part needs, and how
// that window is cut into blocks for a thread team. Plain functions of their arguments, free of widgets;
// safe on any thread.
namespace orv::preview {

/// Half of v, rounding up: the size of the next coarser pyramid level along one axis.
inline int halved(int v)
{
    return (v + 1) / 2;
}

/// (w, h) halved `times` times, each side rounding up.
vigra::Size2D halvedSize(int w, int h, int times);

/// The navigator's thumbnail size for a document of w × h and a view whose inner area (the widget
/// minus its box) is innerW × innerH: the document halved (rounding up) while its shorter side is
/// larger than the larger inner dimension. Only the shorter side is bounded, so elongated documents
/// give a thumbnail wider or taller than the view, which scales it when it draws.
vigra::Size2D navigatorSize(int w, int h, int innerW, int innerH);

/// The number of coarser levels of the document pyramid: halvings (rounding up) of min(w, h) until it
/// is at most 4; 0 when min(w, h) < 5.
int previewLevelCount(int w, int h);

/// The zoom in percent shown for the divisor s: floor(100 / s + 0.5).
int zoomPercent(double s);

/// Where a zoom divisor s (at least 1) puts the preview: k halvings of the document give the preview
/// grid, and the grid has f grid samples per preview pixel, 1 ≤ f < 2, so the grid is the coarsest
/// that still gives a sample per pixel. k = floor(log2 s) and f = s / 2^k, taken exactly (the
/// power of two is exact, where 2^(log2 s − k) misses f by an ulp at zooms such as 5 and 10 and
/// costs a sample at the window's edge).
struct Zoom {
    int k = 0;
    double f = 1.0;
};
Zoom zoom(double s);

/// The preview's window in its grid: `grid` is the whole document at the zoom's resolution, `offset`
/// and `extent` the part the view shows. The extent is empty (0 on an axis) when the view shows
/// nothing; otherwise offset + extent stays inside the grid.
struct Window {
    vigra::Size2D grid;
    vigra::Diff2D offset;
    vigra::Size2D extent;

    bool empty() const { return extent.x < 1 || extent.y < 1; }
    bool operator==(const Window& o) const
    {
        return grid == o.grid && offset == o.offset && extent == o.extent;
    }
};

/// How the preview's scrolling canvas shows the document: the scaled size of the whole document, the
/// offset of the view's top-left corner in it and the visible size, in scaled pixels.
struct View {
    int offsetX = 0;
    int offsetY = 0;
    int visibleW = 0;
    int visibleH = 0;
    int scaledW = 0;
    int scaledH = 0;
};

/// The window for a document of w × h at the zoom divisor s and the canvas's `view`: offset
/// (int)(offset × f), extent min(grid, (int)(visible × f)), truncating; the offset is pulled back where
/// rounding of the view's scaled size would put the window's end past the grid. A view that reaches
/// the end of the scaled document on an axis gets the window up to the grid's end there: the
/// truncations would otherwise drop up to two grid rows or columns at the document's edge (7000 × 500
/// at 11 shows 874 × 61 of a 875 × 63 grid) and stretch the rest over the view.
Window previewWindow(int w, int h, double s, const View& view);

/// One block of a window: its first sample (x, y) relative to the window and its size.
struct Block {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

/// The blocks of a window of width × height samples for a team of `threads` members (at least 1):
/// blocks of width / threads + 1 by height / threads + 1, the last of a row or column cut to what
/// remains; rows of blocks in contiguous runs of ceil(rows / threads), member t taking the t-th run,
/// each row left to right. Entry t lists member t's blocks in that order (empty for members without
/// a run; no entry has a block for an empty window).
std::vector<std::vector<Block>> teamBlocks(int width, int height, int threads);

/// The zoom divisor "Fit" sets for a document of w × h and a preview widget of viewW × viewH:
/// max(w / viewW + 1, h / viewH + 1), integer divisions.
int fitDivisor(int w, int h, int viewW, int viewH);

/// The largest whole zoom divisor at which the preview's scrolling canvas still lays out a document of
/// w × h: the canvas refuses a zoom that leaves fewer than 2 scaled pixels on an axis
/// (floor(side × (1 / s) + 0.5) < 2) and would keep the previous layout, which the preview would then no
/// longer match. 0 when no divisor is laid out (a side below 2).
int largestZoom(int w, int h);

/// Clamps one edge of the navigator's selection: at most 1 − extent, and then at least 0.
double clampSelection(double edge, double extent);

} // namespace orv::preview
