#include "toolkit/fltk/Fl_Choice.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

namespace fltk {

Fl_Choice::Fl_Choice(int x, int y, int w, int h, const char* label)
    : MenuMixin<::Fl_Choice>(x, y, w, h, label)
{}

int Fl_Choice::popup()
{
    // FLTK's X11 grab takes pointer and keyboard on the first window of its list, which an event in
    // another window may have moved to the front; put the choice's own window there, so that the
    // menu's keyboard stays in the dialog that opened it.
    if (::Fl_Window* own = top_window()) {
        if (own->shown() && Fl::first_window() != own) {
            Fl::first_window(own);
        }
    }
    Fl_Widget_Tracker alive(this);
    sig_popup.emit();
    if (alive.deleted()) {
        return 1;
    }
    const Fl_Menu_Item* v = nullptr;
    if (Fl::scheme() || fl_contrast(textcolor(), FL_BACKGROUND2_COLOR) != textcolor()) {
        v = menu()->pulldown(x(), y(), w(), h(), mvalue(), this);
    } else {
        // Without a scheme, keep white menus: the pull-down takes the widget's colour.
        const Fl_Color c = color();
        color(FL_BACKGROUND2_COLOR);
        v = menu()->pulldown(x(), y(), w(), h(), mvalue(), this);
        if (alive.deleted()) {
            return 1;
        }
        color(c);
    }
    if (alive.deleted() || !v || v->submenu()) {
        return 1;
    }
    if (v != mvalue()) {
        redraw();
    }
    picked(v);
    return 1;
}

int Fl_Choice::handle(int event)
{
    if (!menu() || !menu()->text) {
        return 0;
    }
    switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    case FL_KEYBOARD:
        if (Fl::event_key() != ' ' || (Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
            return 0;
        }
        [[fallthrough]];
    case FL_PUSH:
        if (Fl::visible_focus()) {
            Fl::focus(this);
        }
        return popup();
    case FL_SHORTCUT: {
        if (::Fl_Widget::test_shortcut()) {
            return popup();
        }
        const Fl_Menu_Item* v = menu()->test_shortcut();
        if (!v) {
            return 0;
        }
        if (v != mvalue()) {
            redraw();
        }
        picked(v);
        return 1;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (Fl::visible_focus()) {
            redraw();
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

} // namespace fltk
