#pragma once

#include <FL/Fl_Menu_.H>
#include <FL/Fl_Menu_Item.H>

namespace fltk {

/// Menu lookup by label path over a menu widget's flat item array. A path joins the labels of the
/// enclosing submenu titles and the item with "/" ("File/Save"); comparisons are exact and
/// case-sensitive, and paths are bounded by 1024-byte buffers, so a longer path never matches.
/// Host thread only.

/// @returns the index in the flat item array (submenu titles and end markers count) of the first
/// item whose label path equals `path`, or -1.
int GetIndexByName(const ::Fl_Menu_* menu, const char* path);

/// @returns the item whose label path is `path`, or null.
Fl_Menu_Item* GetMenuItemByName(::Fl_Menu_* menu, const char* path);

/// Turns the item on as the only radio item on in its group (`setonly`); nothing when absent.
void SetRadioByName(::Fl_Menu_* menu, const char* path);

/// @returns the item's value flag (`FL_MENU_VALUE`, 4, or 0), or -1 when absent.
int GetToggleValueByName(::Fl_Menu_* menu, const char* path);

/// Makes the item active (`on`) or inactive; nothing when absent.
void SetActivateByName(::Fl_Menu_* menu, const char* path, bool on);

/// Sets (`on`) or clears the item's value flag; nothing when absent.
void SetToggleByName(::Fl_Menu_* menu, const char* path, bool on);

} // namespace fltk
