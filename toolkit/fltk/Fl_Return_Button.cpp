/*
 * Handles Enter as a shortcut by showing the press and then notifying, whatever when() holds;
 * other events go to the shared button handling.
 */
#include "toolkit/fltk/Fl_Return_Button.h"

#include <FL/Fl.H>

namespace fltk {

int Fl_Return_Button::handle(int event)
{
    if (event == FL_SHORTCUT && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
        Fl_Widget_Tracker alive(this);
        simulate_key_action();
        if (!alive.deleted()) {
            notify();
        }
        return 1;
    }
    return ButtonMixin<::Fl_Return_Button>::handle(event);
}

} // namespace fltk
