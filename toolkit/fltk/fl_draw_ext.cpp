#include "toolkit/fltk/fl_draw_ext.h"

#include <cstddef>
#include <vector>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace fltk {

namespace {

// One drawing context is current at a time on X11 (FLTK's shared GC), so one record serves.
Fl_Context_Color contextColor_;

bool contextIsCurrent()
{
    return fl_gc != nullptr;
}

void setContextColor(uchar r, uchar g, uchar b, uchar a)
{
    if (!contextIsCurrent()) {
        return;
    }
    contextColor_.r = float(r) / 255.0f;
    contextColor_.g = float(g) / 255.0f;
    contextColor_.b = float(b) / 255.0f;
    contextColor_.a = float(a) / 255.0f;
}

} // namespace

void fl_color(uchar r, uchar g, uchar b, uchar a)
{
    // FLTK packs r, g, b itself and returns FL_BLACK for black.
    ::fl_color(r, g, b);
    setContextColor(r, g, b, a);
}

void fl_color(Fl_Color c, uchar a)
{
    ::fl_color(c);
    const unsigned rgb = c < 256 ? Fl::get_color(c) : c;
    setContextColor(uchar(rgb >> 24), uchar(rgb >> 16), uchar(rgb >> 8), a);
}

Fl_Context_Color fl_context_color()
{
    return contextColor_;
}

void fl_draw_image(sigc::signal<void, int, int, int, uchar*> rows, int X, int Y, int W, int H, int D)
{
    if (W <= 0 || H <= 0) {
        return;
    }
    const std::size_t rowBytes = std::size_t(W) * std::size_t(D);
    std::vector<uchar> buffer(rowBytes * std::size_t(H));
    for (int y = 0; y < H; ++y) {
        rows.emit(0, y, W, buffer.data() + std::size_t(y) * rowBytes);
    }
    // FLTK's image calls read D bytes per pixel and ignore the extra byte of 2 and 4.
    if (D > 2) {
        ::fl_draw_image(buffer.data(), X, Y, W, H, D, int(rowBytes));
    } else {
        ::fl_draw_image_mono(buffer.data(), X, Y, W, H, D, int(rowBytes));
    }
}

} // namespace fltk
