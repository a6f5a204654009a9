/*
 * Keeps an arrow label in step with a toggle's value, whether a click or a call of value(int)
 * changes it.
 */
#include "toolkit/widgets/OrvCollapseButton.h"

namespace {

constexpr const char* kArrowDown = "@2>";
constexpr const char* kArrowRight = "@>";

} // namespace

OrvCollapseButton::OrvCollapseButton(int x, int y, int w, int h, const char* label)
    : fltk::Fl_Toggle_Button(x, y, w, h, label)
{
    type(FL_TOGGLE_BUTTON);
    box(FL_FLAT_BOX);
    color(FL_GRAY, FL_GRAY);
    labeltype(FL_NO_LABEL);
    labelfont(0);
    labelsize(14);
    labelcolor(0);
    align(FL_ALIGN_TOP);
    when(FL_WHEN_RELEASE);
    clear_visible_focus();
    fltk::Fl_Toggle_Button::value(char(0));
    arrowFor(0);
    sig_value.connect(sigc::mem_fun(*this, &OrvCollapseButton::button_cb));
    resize(x, y, w, h);
}

int OrvCollapseButton::value(int v)
{
    // Any non-zero v is stored as 1, and arrowFor() tests v the same way, so value(5) switches the
    // toggle on and shows the right arrow.
    const int changed = fltk::Fl_Toggle_Button::value(char(v != 0));
    arrowFor(v);
    return changed;
}

void OrvCollapseButton::button_cb(char)
{
    const char v = value();
    fltk::Fl_Toggle_Button::value(v);
    arrowFor(v);
}

void OrvCollapseButton::arrowFor(int v)
{
    copy_label(v != 0 ? kArrowRight : kArrowDown);
}
