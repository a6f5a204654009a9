#pragma once

#include <FL/Fl_Value_Output.H>

#include "toolkit/fltk/Fl_Valuator.h"

namespace fltk {

/// FLTK's value output (a formatted number that can be dragged horizontally when it has a step) with
/// the value signal. Host thread only.
class Fl_Value_Output : public ValuatorMixin<::Fl_Value_Output> {
public:
    Fl_Value_Output(int x, int y, int w, int h, const char* label = nullptr);

    int handle(int event) override;

private:
    // Press position and button of the drag in progress; one drag runs at a time.
    static int pressX_;
    static int pressButton_;
};

} // namespace fltk
