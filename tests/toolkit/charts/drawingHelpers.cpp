/*
 * Thin wrappers over FLTK drawing calls and X11 globals, so tests can paint, query and read back a
 * window without including the drawing headers themselves.
 */
#include "drawingHelpers.h"

#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace testutil {

void fillWidget(::Fl_Widget& widget, Fl_Color c)
{
    fl_color(c);
    // A window draws in its own coordinates.
    if (widget.as_window()) {
        fl_rectf(0, 0, widget.w(), widget.h());
    } else {
        fl_rectf(widget.x(), widget.y(), widget.w(), widget.h());
    }
}

Fl_Color currentColor()
{
    return fl_color();
}

bool contextIsCurrent()
{
    return fl_gc != nullptr;
}

void resetLineStyle()
{
    fl_line_style(0);
}

void makeCurrent(::Fl_Window& window)
{
    window.make_current();
}

unsigned char* readAsDrawn(::Fl_Window& window)
{
    // XSync returns once the server has processed the requests sent so far, so the read sees
    // finished drawing.
    XSync(fl_display, False);
    window.make_current();
    return fl_read_image(nullptr, 0, 0, window.w(), window.h());
}

} // namespace testutil
