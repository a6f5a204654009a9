#pragma once

#include "toolkit/fltk/Fl_Toggle_Button.h"

/// The arrow toggle that opens and closes a panel section. Its label is FLTK's arrow symbol and
/// follows the value: "@2>" (pointing down, the section open) at 0, "@>" (pointing right) at 1.
/// Host thread only.
class OrvCollapseButton : public fltk::Fl_Toggle_Button {
public:
    /// A flat toggle button at (x, y) of size w × h: colours `FL_GRAY`, label size 14 and colour 0,
    /// label drawn with `FL_NO_LABEL` until the panel restyles it, aligned on top, `when` = release,
    /// no visible focus, value 0 and label "@2>". `label` is replaced by the arrow.
    OrvCollapseButton(int x, int y, int w, int h, const char* label = nullptr);

    /// The value, 0 or 1.
    char value() const { return fltk::Fl_Toggle_Button::value(); }
    /// Sets the value (emitting `sig_valueChanged` when it changes, never `sig_value`) and the arrow
    /// that stands for it. @returns 1 when the value changed, else 0.
    int value(int v);

private:
    /// After a click: the arrow of the button's own value; the emitted value is not used.
    void button_cb(char);
    /// The arrow label of value v, copied into the button.
    void arrowFor(int v);
};
