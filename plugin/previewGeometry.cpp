/*
 * Turns a document size, a zoom divisor and a canvas layout into integer sample grids, windows and
 * thread blocks. For the preview, the divisor is split into whole halvings and a leftover factor:
 * the halvings give the grid, and the factor maps canvas pixels onto it. The remaining functions
 * do not call one another, and nothing keeps state between calls.
 */
#include "plugin/previewGeometry.h"

#include <algorithm>
#include <cmath>

namespace orv::preview {

namespace {

// A pyramid level whose shorter side is at most this is the coarsest.
constexpr int kCoarsestSide = 4;

// (int)(v × f), never below 0.
int scaled(int v, double f)
{
    const double p = double(v) * f;
    return p > 0.0 ? int(p) : 0;
}

} // namespace

vigra::Size2D halvedSize(int w, int h, int times)
{
    for (int i = 0; i < times && (w > 1 || h > 1); ++i) {
        w = halved(w);
        h = halved(h);
    }
    return vigra::Size2D(w, h);
}

vigra::Size2D navigatorSize(int w, int h, int innerW, int innerH)
{
    const int limit = std::max(innerW, innerH);
    int m = std::min(w, h);
    // Rounding-up halving preserves order, so m stays the shorter side. The m > 1 test ends the
    // loop when limit is below 1, since 1 halves to 1. With 1000 × 600 and limit 211, m goes 600,
    // 300, 150, giving 250 × 150.
    while (m > limit && m > 1) {
        m = halved(m);
        w = halved(w);
        h = halved(h);
    }
    return vigra::Size2D(w, h);
}

int previewLevelCount(int w, int h)
{
    int m = std::min(w, h);
    int levels = 0;
    while (m > kCoarsestSide) {
        m = halved(m);
        ++levels;
    }
    return levels;
}

int zoomPercent(double s)
{
    return int(std::floor(100.0 / s + 0.5));
}

Zoom zoom(double s)
{
    Zoom z;
    // The negated test also catches NaN, which then yields k = 0 and f = 1.
    if (!(s >= 1.0)) {
        return z;
    }
    z.k = int(std::floor(std::log2(s)));
    z.f = s / std::ldexp(1.0, z.k);
    // log2 of a value just below a power of two may round up to it.
    if (z.f < 1.0) {
        --z.k;
        z.f = s / std::ldexp(1.0, z.k);
    }
    return z;
}

Window previewWindow(int w, int h, double s, const View& view)
{
    const Zoom z = zoom(s);
    Window window;
    window.grid = halvedSize(w, h, z.k);
    const auto axis = [&z](int grid, int offset, int visible, int scaledSize, int& first, int& extent) {
        extent = std::min(grid, scaled(visible, z.f));
        first = std::min(scaled(offset, z.f), grid - extent);
        // For 500 rows at divisor 11, 45 visible pixels × 1.375 truncate to 61 of 63 grid rows;
        // this restores 63.
        if (extent > 0 && offset + visible >= scaledSize) {
            extent = grid - first;
        }
    };
    int x0 = 0, y0 = 0, wx = 0, wy = 0;
    axis(window.grid.x, view.offsetX, view.visibleW, view.scaledW, x0, wx);
    axis(window.grid.y, view.offsetY, view.visibleH, view.scaledH, y0, wy);
    window.offset = vigra::Diff2D(x0, y0);
    window.extent = vigra::Size2D(wx, wy);
    // One empty axis clears both, so empty windows on the same grid compare equal.
    if (window.empty()) {
        window.offset = vigra::Diff2D(0, 0);
        window.extent = vigra::Size2D(0, 0);
    }
    return window;
}

std::vector<std::vector<Block>> teamBlocks(int width, int height, int threads)
{
    threads = std::max(threads, 1);
    std::vector<std::vector<Block>> team(static_cast<std::size_t>(threads));
    if (width < 1 || height < 1) {
        return team;
    }
    const int bw = width / threads + 1;
    const int bh = height / threads + 1;
    // bh exceeds height / threads, so rows never exceeds threads: height 10 with 4 threads gives
    // bh 3 and rows 4, the last 1 high.
    const int rows = (height + bh - 1) / bh;
    const int run = (rows + threads - 1) / threads;
    for (int row = 0; row < rows; ++row) {
        std::vector<Block>& member = team[std::size_t(row / run)];
        const int y = row * bh;
        for (int x = 0; x < width; x += bw) {
            member.push_back(Block{x, y, std::min(bw, width - x), std::min(bh, height - y)});
        }
    }
    return team;
}

int fitDivisor(int w, int h, int viewW, int viewH)
{
    return std::max(w / std::max(viewW, 1) + 1, h / std::max(viewH, 1) + 1);
}

int largestZoom(int w, int h)
{
    const int side = std::min(w, h);
    const auto laidOut = [side](int s) { return std::floor(double(side) * (1.0 / double(s)) + 0.5) >= 2.0; };
    // Scans down from the shorter side: 10 stops at 6, because 10 / 7 rounds to 1.
    int s = side < 2 ? 0 : side;
    while (s > 0 && !laidOut(s)) {
        --s;
    }
    return s;
}

double clampSelection(double edge, double extent)
{
    edge = std::min(edge, 1.0 - extent);
    return edge < 0.0 ? 0.0 : edge;
}

} // namespace orv::preview
