/*
 * Turns horizontal drags into value changes: a press records pointer position, button and starting
 * value, each drag computes a new value from them, and the release may notify.
 */
#include "toolkit/fltk/Fl_Value_Output.h"

#include <FL/Fl.H>

namespace fltk {

int Fl_Value_Output::pressX_ = 0;
int Fl_Value_Output::pressButton_ = 0;

Fl_Value_Output::Fl_Value_Output(int x, int y, int w, int h, const char* label)
    : ValuatorMixin<::Fl_Value_Output>(x, y, w, h, label)
{}

int Fl_Value_Output::handle(int event)
{
    if (step() == 0.0) {
        return 0;
    }
    switch (event) {
    case FL_PUSH:
        pressX_ = Fl::event_x();
        pressButton_ = Fl::event_button();
        handle_push();
        return 1;
    case FL_DRAG: {
        const int delta = detail::dragSteps(Fl::event_x() - pressX_, pressButton_);
        // Steps count from the value at the press, not the current one: from 0.5 with step 0.01,
        // 15 pixels with the left button give 0.6.
        const double v = round(increment(previous_value(), delta));
        handle_drag(soft() ? softclamp(v) : clamp(v));
        return 1;
    }
    case FL_RELEASE:
        handle_release();
        return 1;
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    default:
        return 0;
    }
}

} // namespace fltk
