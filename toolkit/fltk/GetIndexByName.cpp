/*
 * Finds menu items by label path and reads or changes their state. The lookup walks the flat item
 * array once, tracking the path of the submenu it is in, and returns the first match. The other
 * functions repeat that lookup on every call, so no index is cached, and a path that matches
 * nothing leaves the menu unchanged.
 */
#include "toolkit/fltk/GetIndexByName.h"

#include <cstddef>
#include <cstring>

namespace fltk {

namespace {

constexpr std::size_t kPathBuffer = 1024;

// Appends `text` to the NUL-terminated `buffer`, stopping at the buffer's end.
void append(char* buffer, const char* text)
{
    std::size_t used = std::strlen(buffer);
    // The 1 keeps room for the terminator, so at most 1023 characters are stored and the rest is
    // dropped.
    while (*text && used + 1 < kPathBuffer) {
        buffer[used++] = *text++;
    }
    buffer[used] = '\0';
}

} // namespace

int GetIndexByName(const ::Fl_Menu_* menu, const char* path)
{
    if (!menu || !path || !menu->menu()) {
        return -1;
    }
    char current[kPathBuffer] = "";
    char candidate[kPathBuffer];
    const int n = menu->size();
    const Fl_Menu_Item* items = menu->menu();
    for (int i = 0; i < n; ++i) {
        const Fl_Menu_Item& item = items[i];
        if (item.flags & (FL_SUBMENU | FL_SUBMENU_POINTER)) {
            if (current[0]) {
                append(current, "/");
            }
            append(current, item.label() ? item.label() : "");
            if (std::strcmp(current, path) == 0) {
                return i;
            }
        } else if (item.label()) {
            // The copy fits because both buffers have the same size and append() keeps current
            // terminated.
            std::strcpy(candidate, current);
            if (candidate[0]) {
                append(candidate, "/");
            }
            append(candidate, item.label());
            if (std::strcmp(candidate, path) == 0) {
                return i;
            }
        } else {
            // The end of a submenu: back to the enclosing one.
            char* slash = std::strrchr(current, '/');
            // Drops the last label: File/Recent becomes File, and File, having no slash, becomes
            // the empty top-level path.
            if (slash) {
                *slash = '\0';
            } else {
                current[0] = '\0';
            }
        }
    }
    return -1;
}

Fl_Menu_Item* GetMenuItemByName(::Fl_Menu_* menu, const char* path)
{
    const int i = GetIndexByName(menu, path);
    // A found index implies a non-null menu and array, since the lookup returns -1 for either; the
    // result points into the menu's own array.
    return i < 0 ? nullptr : const_cast<Fl_Menu_Item*>(menu->menu()) + i;
}

void SetRadioByName(::Fl_Menu_* menu, const char* path)
{
    if (Fl_Menu_Item* item = GetMenuItemByName(menu, path)) {
        item->setonly();
    }
}

int GetToggleValueByName(::Fl_Menu_* menu, const char* path)
{
    const Fl_Menu_Item* item = GetMenuItemByName(menu, path);
    return item ? item->value() : -1;
}

void SetActivateByName(::Fl_Menu_* menu, const char* path, bool on)
{
    if (Fl_Menu_Item* item = GetMenuItemByName(menu, path)) {
        if (on) {
            item->activate();
        } else {
            item->deactivate();
        }
    }
}

void SetToggleByName(::Fl_Menu_* menu, const char* path, bool on)
{
    if (Fl_Menu_Item* item = GetMenuItemByName(menu, path)) {
        if (on) {
            item->set();
        } else {
            item->clear();
        }
    }
}

} // namespace fltk
