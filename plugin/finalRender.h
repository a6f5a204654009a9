#pragma once

#include <cstdint>

/// The geometry of the final render's tiles, shared by the render and its tests.

/// Side of the square tiles the render cuts the filter rectangle into, in pixels; the last tile of a
/// row or column takes what remains.
constexpr int kRenderTileSize = 300;

/// The number of tiles that cover a rectangle of width × height: ceil(height / 300) × ceil(width /
/// 300), and 0 when either side is 0 or negative. Any thread.
int renderTileCount(int width, int height);

/// Checks that a tile of w × h samples at row y, column x can be handed to the host at depth bits per
/// sample: its row length in bits and its far edges must fit the host's signed 32-bit fields. Throws
/// OrvException naming the tile otherwise. Any thread.
void checkHostTile(std::int64_t y, std::int64_t x, std::int64_t w, std::int64_t h, int depth);
