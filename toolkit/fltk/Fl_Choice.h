#pragma once

#include <FL/Fl_Choice.H>

#include "toolkit/fltk/Fl_Menu_.h"

namespace fltk {

/// FLTK's choice (a button that opens a pull-down of its items) with the menu signals. A press, the
/// space key without modifiers, or the widget's own label shortcut opens the pull-down, after
/// `sig_popup`; the pull-down keeps the keyboard in the choice's own window. An item shortcut picks
/// without opening. Host thread only.
class Fl_Choice : public MenuMixin<::Fl_Choice> {
public:
    Fl_Choice(int x, int y, int w, int h, const char* label = nullptr);

    int handle(int event) override;

private:
    /// Opens the pull-down and picks what the user chose. @returns 1.
    int popup();
};

} // namespace fltk
