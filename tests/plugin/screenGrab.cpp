/*
 * Copies a screen rectangle from the X server over a connection opened and closed within each
 * call.
 */
#include "tests/plugin/screenGrab.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace hosttest {

std::vector<unsigned char> grabScreen(int x, int y, int w, int h)
{
    std::vector<unsigned char> rgb;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return rgb;
    }
    // Reading the root window captures other processes' windows too; the rectangle must lie wholly
    // on the screen, or the request fails with BadMatch.
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap);
    if (image != nullptr) {
        rgb.reserve(std::size_t(w) * std::size_t(h) * 3);
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                const unsigned long pixel = XGetPixel(image, i, j);
                // Assumes red in bits 16 to 23, then green, then blue: 0xFF8040 gives 255, 128,
                // 64.
                rgb.push_back(static_cast<unsigned char>((pixel >> 16) & 0xFF));
                rgb.push_back(static_cast<unsigned char>((pixel >> 8) & 0xFF));
                rgb.push_back(static_cast<unsigned char>(pixel & 0xFF));
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return rgb;
}

} // namespace hosttest
