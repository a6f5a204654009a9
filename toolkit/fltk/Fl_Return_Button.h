#pragma once

#include <FL/Fl_Return_Button.H>

#include "toolkit/fltk/Fl_Button.h"

namespace fltk {

/// FLTK's return button (a push button drawn with a return arrow, triggered by Enter) with the button
/// signals. Host thread only.
class Fl_Return_Button : public ButtonMixin<::Fl_Return_Button> {
public:
    Fl_Return_Button(int x, int y, int w, int h, const char* label = nullptr)
        : ButtonMixin<::Fl_Return_Button>(x, y, w, h, label)
    {}

    /// Enter and keypad Enter, as shortcuts, trigger the button; the rest is the push button's.
    int handle(int event) override;
};

} // namespace fltk
