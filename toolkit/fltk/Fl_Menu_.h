#pragma once

#include <utility>

#include <FL/Fl_Menu_.H>
#include <sigc++/sigc++.h>

namespace fltk {

/// The signals of every menu widget of the widget layer, kept in one class so that code can hold any
/// menu's signals through `MenuSignals*`. Host thread only.
class MenuSignals {
public:
    /// Emitted just before a choice's pull-down menu opens.
    sigc::signal<void> sig_popup;
    /// Emitted with the index of the picked item in the flat item array (submenu titles and end
    /// markers count) exactly when picking calls back, before the item's or the widget's callback.
    sigc::signal<void, int> sig_picked;
};

/// Adds the menu signals to a stock FLTK menu class `Base`. picked() hides FLTK's, which is not
/// virtual: every picking path of the widget layer calls this one. Host thread only.
template <class Base>
class MenuMixin : public sigc::trackable, public Base, public MenuSignals {
public:
    /// Forwards to one of `Base`'s constructors.
    template <class... Args>
    explicit MenuMixin(Args&&... args) : Base(std::forward<Args>(args)...)
    {}
    MenuMixin(const MenuMixin&) = delete;
    MenuMixin& operator=(const MenuMixin&) = delete;

    /// Makes `item` the picked item with FLTK's selection rules (a radio item turned on becomes the
    /// only one on, a toggle flips, another ordinary item marks the widget changed) and, when `when()`
    /// holds `FL_WHEN_CHANGED` or `FL_WHEN_RELEASE` and the widget is marked changed or `when()` holds
    /// `FL_WHEN_NOT_CHANGED`, emits `sig_picked` and calls the item's callback, or the widget's when the
    /// item has none. A null item does nothing. `item` must belong to this menu's item array.
    /// @returns `item`.
    const Fl_Menu_Item* picked(const Fl_Menu_Item* item);
};

/// Base of the program's own menu widgets (FLTK's `Fl_Menu_` with the menu signals). Host thread only.
class Fl_Menu_ : public MenuMixin<::Fl_Menu_> {
protected:
    Fl_Menu_(int x, int y, int w, int h, const char* label = nullptr)
        : MenuMixin<::Fl_Menu_>(x, y, w, h, label)
    {}
};

} // namespace fltk
