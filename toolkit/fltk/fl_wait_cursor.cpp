#include "toolkit/fltk/fl_wait_cursor.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

void fl_wait_cursor(bool on)
{
    for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
        // FL_CURSOR_DEFAULT stands for the window's own default cursor.
        w->cursor(on ? FL_CURSOR_WAIT : FL_CURSOR_DEFAULT);
    }
    Fl::flush();
}
