/*
 * Applies a menu pick in a fixed order: update the item's radio or toggle state, store the item,
 * restore the changed flag, then signal and call back if when() asks for it.
 */
#include "toolkit/fltk/Fl_Menu_.h"

#include <FL/Fl.H>
#include <FL/Fl_Choice.H>

namespace fltk {

template <class Base>
const Fl_Menu_Item* MenuMixin<Base>::picked(const Fl_Menu_Item* item)
{
    if (!item) {
        return item;
    }
    // Read before the store, so that a mark left by an earlier pick survives the setter's
    // clearing.
    bool changed = this->changed() != 0;
    if (item->radio()) {
        if (!item->value()) {
            changed = true;
            this->setonly(const_cast<Fl_Menu_Item*>(item));
        }
        this->redraw();
    } else if (item->flags & FL_MENU_TOGGLE) {
        changed = true;
        const_cast<Fl_Menu_Item*>(item)->flags ^= FL_MENU_VALUE;
        this->redraw();
    } else if (item != this->mvalue()) {
        changed = true;
    }
    // The stock setter is the only way to store the picked item; it clears the changed flag.
    this->Base::value(item);
    if (changed) {
        this->set_changed();
    }
    const int when = this->when();
    if ((when & (FL_WHEN_CHANGED | FL_WHEN_RELEASE)) && (this->changed() || (when & FL_WHEN_NOT_CHANGED))) {
        Fl_Widget_Tracker alive(this);
        // The pointer difference is the index: the third entry of the array emits 2.
        sig_picked.emit(int(item - this->menu()));
        if (alive.deleted()) {
            return item;
        }
        if (item->callback()) {
            item->do_callback(this);
        } else {
            this->do_callback();
        }
    }
    return item;
}

template class MenuMixin<::Fl_Menu_>;
template class MenuMixin<::Fl_Choice>;

} // namespace fltk
