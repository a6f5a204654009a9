#include "plugin/previewGeometry.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orv::preview::Block;

TEST(PreviewGeometry, ZoomPercentOfTheDivisor)
{
    const struct {
        double s;
        int percent;
    } cases[] = {{1, 100}, {2, 50}, {3, 33}, {6, 17}, {7, 14}, {10, 10}, {31, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(orv::preview::zoomPercent(c.s), c.percent) << c.s;
    }
}

// k halvings and f grid samples per pixel, 1 ≤ f < 2, exactly for whole divisors. Faults caught: f
// taken through 2^(log2 s − k), which misses 1.25 by an ulp at zooms 5 and 10 (and 1.9375 at 31) and
// loses a sample at the edge of a window of 600 pixels.
TEST(PreviewGeometry, ZoomHalvingsAndSamplesPerPixel)
{
    const struct {
        double s;
        int k;
        double f;
    } cases[] = {{1, 0, 1.0},  {2, 1, 1.0}, {3, 1, 1.5},   {4, 2, 1.0},     {5, 2, 1.25},   {6, 2, 1.5},
                 {7, 2, 1.75}, {8, 3, 1.0}, {10, 3, 1.25}, {31, 4, 1.9375}, {2.5, 1, 1.25}, {1024, 10, 1.0}};
    for (const auto& c : cases) {
        const orv::preview::Zoom z = orv::preview::zoom(c.s);
        EXPECT_EQ(z.k, c.k) << c.s;
        EXPECT_EQ(z.f, c.f) << c.s;
        EXPECT_GE(z.f, 1.0);
        EXPECT_LT(z.f, 2.0);
    }
    EXPECT_EQ(orv::preview::previewWindow(4000, 4000, 5, {0, 0, 600, 600, 800, 800}).extent,
              vigra::Size2D(750, 750));
}

TEST(PreviewGeometry, LevelCountAndNavigatorSize)
{
    const struct {
        int w, h, levels;
    } levels[] = {{4, 4, 0}, {4, 1000, 0}, {5, 5, 1},   {8, 9, 1},
                  {9, 9, 2}, {16, 16, 2},  {17, 17, 3}, {3000, 2000, 9}};
    for (const auto& c : levels) {
        EXPECT_EQ(orv::preview::previewLevelCount(c.w, c.h), c.levels) << c.w << " x " << c.h;
    }
    // The 215 × 130 navigator in its down box: inner 211 × 126. Only the shorter side is bounded.
    const struct {
        int w, h, nw, nh;
    } thumbnails[] = {
        {3000, 2000, 188, 125}, {8000, 4000, 250, 125}, {6000, 1000, 750, 125}, {1000, 200, 1000, 200},
        {211, 211, 211, 211},   {212, 212, 106, 106},   {4, 4, 4, 4},           {1, 1, 1, 1}};
    for (const auto& c : thumbnails) {
        EXPECT_EQ(orv::preview::navigatorSize(c.w, c.h, 211, 126), vigra::Size2D(c.nw, c.nh))
            << c.w << " x " << c.h;
    }
}

// The window's grid, offset and extent. Faults caught: a window past the grid's end where the view's
// rounded scaled size exceeds the grid (the pyramid window's precondition), the document's last rows
// or columns left out where the view reaches its edge, a window for a view that shows nothing.
TEST(PreviewGeometry, PreviewWindowInItsGrid)
{
    using orv::preview::previewWindow;
    const struct {
        const char* what;
        int w, h;
        double s;
        orv::preview::View view;
        vigra::Size2D grid;
        vigra::Diff2D offset;
        vigra::Size2D extent;
    } cases[] = {
        {"4 x 4 at zoom 1: the document itself", 4, 4, 1, {0, 0, 4, 4, 4, 4}, {4, 4}, {0, 0}, {4, 4}},
        {"zoom 3, 1.5 samples per pixel, inside",
         3000,
         2000,
         3,
         {100, 40, 500, 500, 1000, 667},
         {1500, 1000},
         {150, 60},
         {750, 750}},
        {"60 + 958 would pass the grid",
         3000,
         2000,
         3,
         {100, 40, 639, 639, 1000, 667},
         {1500, 1000},
         {150, 42},
         {958, 958}},
        {"scaled size rounded up",
         1001,
         1001,
         3,
         {135, 0, 200, 200, 334, 334},
         {501, 501},
         {201, 0},
         {300, 300}},
        {"view larger than the zoomed document",
         300,
         200,
         2,
         {0, 0, 150, 100, 150, 100},
         {150, 100},
         {0, 0},
         {150, 100}},
        {"fitted at 11: every grid row and column",
         7000,
         500,
         11,
         {0, 0, 636, 45, 636, 45},
         {875, 63},
         {0, 0},
         {875, 63}},
        {"scrolled to the right end",
         7000,
         500,
         3,
         {1694, 0, 639, 167, 2333, 167},
         {3500, 250},
         {2541, 0},
         {959, 250}},
        {"nothing visible", 300, 200, 1, {0, 0, 0, 100, 300, 200}, {300, 200}, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const orv::preview::Window w = previewWindow(c.w, c.h, c.s, c.view);
        EXPECT_EQ(w.grid, c.grid);
        EXPECT_EQ(w.offset, c.offset);
        EXPECT_EQ(w.extent, c.extent);
        EXPECT_LE(w.offset.x + w.extent.x, w.grid.x);
        EXPECT_LE(w.offset.y + w.extent.y, w.grid.y);
    }
    EXPECT_TRUE(previewWindow(300, 200, 1, {0, 0, 0, 100, 300, 200}).empty());
}

// Every sample of the window in exactly one block, each member's blocks one contiguous run of rows,
// left to right, the block sizes as the thread count gives them. Faults caught: the last block of a
// row or column not cut (writes past the window), a sample left out or computed twice, a member's
// rows not contiguous.
TEST(PreviewGeometry, TeamBlocksCoverTheWindowOnce)
{
    const struct {
        int w, h, threads;
    } cases[] = {{655, 655, 8}, {655, 655, 1}, {1, 1, 8}, {7, 3, 16}, {100, 1, 4}, {33, 200, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " on " + std::to_string(c.threads));
        const auto team = orv::preview::teamBlocks(c.w, c.h, c.threads);
        ASSERT_EQ(int(team.size()), c.threads);
        std::vector<int> covered(std::size_t(c.w) * std::size_t(c.h), 0);
        const int bw = c.w / c.threads + 1;
        const int bh = c.h / c.threads + 1;
        int nextRowStart = 0;
        for (const auto& member : team) {
            for (std::size_t i = 0; i < member.size(); ++i) {
                const Block& b = member[i];
                EXPECT_EQ(b.x % bw, 0);
                EXPECT_EQ(b.y % bh, 0);
                EXPECT_EQ(b.w, std::min(bw, c.w - b.x));
                EXPECT_EQ(b.h, std::min(bh, c.h - b.y));
                if (i > 0 && member[i - 1].y == b.y) {
                    EXPECT_EQ(member[i - 1].x + member[i - 1].w, b.x);
                } else {
                    EXPECT_EQ(b.x, 0);
                    EXPECT_EQ(b.y, nextRowStart); // rows handed out in order, member after member
                    nextRowStart = b.y + b.h;
                }
                for (int y = b.y; y < b.y + b.h; ++y) {
                    for (int x = b.x; x < b.x + b.w; ++x) {
                        ++covered[std::size_t(y) * std::size_t(c.w) + std::size_t(x)];
                    }
                }
            }
        }
        for (int n : covered) {
            ASSERT_EQ(n, 1);
        }
    }
    for (const auto& member : orv::preview::teamBlocks(0, 10, 4)) {
        EXPECT_TRUE(member.empty());
    }
}

TEST(PreviewGeometry, FitAndTheLargestZoom)
{
    const struct {
        int w, h, fit;
    } fits[] = {{655, 655, 2}, {655, 1309, 2},  {655, 1310, 3},
                {654, 654, 1}, {7000, 500, 11}, {20000, 10, 31}};
    for (const auto& c : fits) {
        EXPECT_EQ(orv::preview::fitDivisor(c.w, c.h, 655, 655), c.fit) << c.w << " x " << c.h;
    }
    // The canvas lays out floor(side / s + 0.5) ≥ 2 pixels.
    const struct {
        int w, h, largest;
    } zooms[] = {{4, 4, 2}, {16, 16, 10}, {20000, 10, 6},    {3, 3, 2},
                 {2, 2, 1}, {1, 5, 0},    {3000, 2000, 1333}};
    for (const auto& c : zooms) {
        EXPECT_EQ(orv::preview::largestZoom(c.w, c.h), c.largest) << c.w << " x " << c.h;
    }
}

TEST(PreviewGeometry, SelectionClamp)
{
    EXPECT_EQ(orv::preview::clampSelection(0.9, 0.25), 0.75);
    EXPECT_EQ(orv::preview::clampSelection(-0.1, 0.25), 0.0);
    EXPECT_EQ(orv::preview::clampSelection(0.3, 0.25), 0.3);
    EXPECT_EQ(orv::preview::clampSelection(0.2, 1.5), 0.0);
}

} // namespace
