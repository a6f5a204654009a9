#pragma once

#include <FL/Enumerations.H>
#include <sigc++/sigc++.h>

namespace fltk {

/// Fill and stroke colour of the current drawing context, each channel in [0, 1].
struct Fl_Context_Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 1.0f;
};

/// Makes r, g, b FLTK's current colour (packed r·2^24 + g·2^16 + b·2^8, `FL_BLACK` when all three are
/// 0) and, when a drawing context is current (a window or offscreen made current), sets the
/// context's fill and stroke colour to (r/255, g/255, b/255, a/255) in single precision.
///
/// The alpha is not kept with FLTK's current colour: the next colour call sets it again. X11 draws
/// lines and fills opaque, so the alpha shows only where the program draws RGBA images (chart text,
/// blended by XRender). Host thread only.
void fl_color(uchar r, uchar g, uchar b, uchar a = 255);

/// Makes c FLTK's current colour; an index (below 256) is looked up in FLTK's colour map, an RGB
/// colour is used directly (red, green, blue in bits 24-31, 16-23, 8-15). With a drawing context
/// current, its fill and stroke colour become (r/255, g/255, b/255, a/255); without one only the
/// current colour is recorded. Host thread only.
void fl_color(Fl_Color c, uchar a = 255);

/// The fill and stroke colour that the colour calls above last gave a drawing context. Host thread only.
Fl_Context_Color fl_context_color();

/// Draws a W × H image of D bytes per pixel (1 grey, 2 grey and an ignored byte, 3 RGB, 4 RGB and an
/// ignored byte) at (X, Y) in the current window, its rows produced by `rows`.
///
/// Each emission rows(x, y, n, buffer) asks for n pixels of row y from column x, to be written to
/// buffer as n·D bytes; this function always asks for whole rows (x 0, n W), row 0 first, into one
/// contiguous buffer of W·H·D bytes, and then draws it with one FLTK image call. Nothing is emitted
/// or drawn when W or H is not positive. The signal is taken by value (a copy sharing the
/// connections). Throws what a slot throws, before anything is drawn. Host thread only.
void fl_draw_image(sigc::signal<void, int, int, int, uchar*> rows, int X, int Y, int W, int H, int D = 3);

} // namespace fltk
