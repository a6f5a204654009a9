/*
 * Builds a label-fitted light button, then swaps box, down box and colour without refitting.
 */
#include "toolkit/fltk/Fl_Round_Button.h"

namespace fltk {

Fl_Round_Button::Fl_Round_Button(int x, int y, int w, int h, const char* label)
    : Fl_Light_Button(x, y, w, h, label)
{
    box(FL_NO_BOX);
    down_box(FL_ROUND_DOWN_BOX);
    selection_color(FL_FOREGROUND_COLOR);
}

} // namespace fltk
