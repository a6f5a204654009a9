#pragma once

#include <vector>

namespace hosttest {

/// The RGB pixels of the rectangle (x, y, w, h) of the X screen, rows top to bottom, 3 bytes per pixel;
/// empty when the display cannot be opened or read.
std::vector<unsigned char> grabScreen(int x, int y, int w, int h);

} // namespace hosttest
