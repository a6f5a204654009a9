/*
 * Keeps a light button just wide enough for its label by measuring the text again after
 * construction and after each size or font change made through these setters.
 */
#include "toolkit/fltk/Fl_Light_Button.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace fltk {

Fl_Light_Button::Fl_Light_Button(int x, int y, int w, int h, const char* label)
    : ButtonMixin<::Fl_Light_Button>(x, y, w, h, label)
{
    size_to_fit_label();
}

void Fl_Light_Button::size_to_fit_label()
{
    fl_font(labelfont(), labelsize());
    int W = 0;
    int H = 0;
    fl_measure(label(), W, H, 1);
    // Label size 14, text width 40 and box inset 2 give 14 + 40 + 4 + 6 = 64 pixels.
    resize(x(), y(), labelsize() + W + 2 * Fl::box_dx(box()) + 6, h());
}

void Fl_Light_Button::labelsize(uchar size)
{
    ::Fl_Light_Button::labelsize(size);
    size_to_fit_label();
}

void Fl_Light_Button::labelfont(uchar font)
{
    ::Fl_Light_Button::labelfont(font);
    size_to_fit_label();
}

int Fl_Light_Button::handle(int event)
{
    // The light is drawn inside the box, so a release repaints the whole button.
    if (event == FL_RELEASE && box()) {
        redraw();
    }
    return ButtonMixin<::Fl_Light_Button>::handle(event);
}

} // namespace fltk
