#pragma once

#include <sigc++/sigc++.h>

#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/fltk/Fl_Widget.h"

/// The numeric control of the operator panels: a value field (35 pixels wide, at the left) and a
/// horizontal slider (the rest of the width) that follow each other while the user types, drags or
/// presses arrow keys, and one committed value, `sig_value`, when an interaction ends.
///
/// Commit rule: a slider drag commits on the mouse release when the value moved; an arrow key on the
/// slider updates the field when it goes down and commits when it comes up; typing in the field
/// updates the slider at every parsed change and commits when Enter is released or the field loses
/// the keyboard focus while it is still marked changed; a drag in the field commits on the release.
/// Key-down notifications and drag steps never commit, so the expensive work behind `sig_value` runs
/// once per gesture. Committed values are not clamped to the slider's range: a typed value outside it
/// is committed as typed and the knob rests at the nearer end.
///
/// The group offers no value setter: callers set bounds, step, value and looks on both parts alike,
/// through input() and slider(). The group's own label and tooltip are the caller's. Host thread only.
class Orv_Input_Slider : public fltk::Fl_Group {
public:
    /// Width of the value field, in pixels.
    static constexpr int kInputWidth = 35;

    /// The group at (x, y, w, h) with the value field at its left edge (label size and text size 10,
    /// `when` = changed | release | Enter key) and a linear horizontal slider beside it (`when` =
    /// changed | release); both with `FL_DOWN_BOX`, no label, range 0 to 1 and step 0.01. The group is
    /// closed and is its own resizable widget. Needs no display.
    Orv_Input_Slider(int x, int y, int w, int h, const char* label = nullptr);

    /// The value field (a child of the group, destroyed with it).
    fltk::Fl_Value_Input* input() const { return valueInput; }
    /// The slider (a child of the group, destroyed with it).
    fltk::Fl_Slider* slider() const { return valueSlider; }

    /// The group takes (x, y, w, h); the field (x, y, 35, h) and the slider (x + 35, y, w − 35, h).
    void resize(int x, int y, int w, int h) override;

    /// The committed value, emitted once when an interaction ends. The group's changed flag is set
    /// only while it is emitted.
    sigc::signal<void, double> sig_value;

    /// Follower of the value field: copies its value into the slider unchanged (no clamping, no
    /// rounding) and commits it when the event being handled is a mouse release, a focus loss or a
    /// key release.
    void input_cb();
    /// Follower of the slider: copies its value into the field (which reformats its text) and
    /// commits it when the event being handled is a mouse release or a key release.
    void slider_cb();

private:
    /// Emits `sig_value` with v, the changed flag set around the emission.
    void commit(double v);

    fltk::Fl_Value_Input* valueInput;
    fltk::Fl_Slider* valueSlider;
};
