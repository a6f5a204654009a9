#pragma once

#include <FL/Fl_Value_Input.H>

#include "toolkit/fltk/Fl_Valuator.h"

namespace fltk {

/// FLTK's value input (a valuator holding an inner text field) whose event handling commits through
/// `sig_value`.
///
/// The value input itself holds the keyboard focus; each event given to the inner field lends the
/// focus to the field for that event and takes it back afterwards, delivering `FL_UNFOCUS` to the
/// field only. Typing emits `sig_value` at each parsed change (with `FL_WHEN_CHANGED`), and once more,
/// without a callback, when the field loses the focus or Enter is released while the value is still
/// marked changed. A horizontal drag with the mouse moves the value by steps: 5 pixels of dead zone,
/// then one step per pixel (10 with the middle button, 100 with the right one). With a step of 0 the
/// field refuses presses and drags. Host thread only.
class Fl_Value_Input : public ValuatorMixin<::Fl_Value_Input> {
public:
    Fl_Value_Input(int x, int y, int w, int h, const char* label = nullptr);

    int handle(int event) override;

    /// Callback of the inner field: parses its text (`strtod` when the step has a fractional part or
    /// is 0, else `strtol` base 0; no leading number reads as 0) and, when the value changes or
    /// `FL_WHEN_NOT_CHANGED` is set, stores it undamaged, marks it changed and, when `when()` is not
    /// 0, emits `sig_value` and calls back. `data` is the value input.
    static void input_cb(::Fl_Widget* field, void* data);

protected:
    void draw() override;

private:
    /// Gives `event` to the inner field with the focus lent to it; returns the field's result.
    int pass(int event);
    bool stepHasFraction() const;

    // Press position (screen x) and mouse button of the drag in progress; one drag runs at a time.
    static int pressX_;
    static int pressButton_;
};

} // namespace fltk
