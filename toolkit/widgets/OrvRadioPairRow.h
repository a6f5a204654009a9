#pragma once

#include <sigc++/sigc++.h>

#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Round_Button.h"

namespace orv::detail {

/// One row of a caption and two round radio buttons, laid out left to right by the packing group
/// (leading margin 10), with one change signal: the common part of the curve controls. Each button
/// stands for one value; the first is on after construction. Host thread only.
class OrvRadioPairRow : public fltk::Fl_Pack {
public:
    OrvRadioPairRow(const OrvRadioPairRow&) = delete;
    OrvRadioPairRow& operator=(const OrvRadioPairRow&) = delete;

    /// The value of the button that is on: the second button's when it is on, else the first's
    /// (also when neither is on).
    int value() const;
    /// Switches both buttons off, then the one standing for v on; a v that stands for neither leaves
    /// both off. Emits nothing.
    void value(int v);

    /// Emitted once when a click switches a button on (a click on the button already on emits nothing).
    sigc::signal<void> sig_changed;

protected:
    /// The row at (x, y): the caption box sized to its measured label + 10 by 10 pixels, then two
    /// buttons 10 pixels high fitted to their labels (size 10, no visible focus). The texts are
    /// already translated and must outlive the row. Measures with the display's fonts, so a display
    /// must be open.
    OrvRadioPairRow(int x, int y, int w, int h, const char* caption, const char* firstText, int firstValue,
                    const char* secondText, int secondValue);

private:
    fltk::Fl_Round_Button* addButton(int x, int y, const char* text, char on);

    fltk::Fl_Round_Button* firstButton;
    fltk::Fl_Round_Button* secondButton;
    int firstValue;
    int secondValue;
};

} // namespace orv::detail
