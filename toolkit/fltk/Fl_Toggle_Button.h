#pragma once

#include <FL/Fl_Toggle_Button.H>

#include "toolkit/fltk/Fl_Button.h"

namespace fltk {

/// FLTK's toggle button with the button signals. Host thread only.
class Fl_Toggle_Button : public ButtonMixin<::Fl_Toggle_Button> {
public:
    Fl_Toggle_Button(int x, int y, int w, int h, const char* label = nullptr)
        : ButtonMixin<::Fl_Toggle_Button>(x, y, w, h, label)
    {}
};

} // namespace fltk
