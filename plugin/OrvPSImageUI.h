#pragma once

#include <string>

#include <sigc++/sigc++.h>

#include "toolkit/fltk/Fl_Choice.h"
#include "toolkit/fltk/Fl_Light_Button.h"
#include "toolkit/fltk/Fl_Pack.h"

/// The dialog's document options panel: the input colour profile ("Profile", a choice listing the
/// usable ICC profiles by their product descriptions) and the switches "360 Panorama", "Zenith" and
/// "Nadir" of the document image.
///
/// The panel holds no option of its own: the controller connects the buttons' `sig_value` and
/// `sig_profile` to the document image's setters, and the document image's signals to `panorama`,
/// `profile` and the zenith and nadir buttons' `value(char)`. Only user interaction emits (a picked
/// profile, a clicked switch); `profile`, `panorama` and the buttons' `value(char)` emit nothing, so
/// the two directions never feed back into each other.
///
/// The profile list is read once, when the panel is built: every profile of
/// `orv::ProfilesPaths::Instance()` that opens, is RGB and has the tone-curve tags 'rTRC', 'gTRC' and
/// 'bTRC' (a matrix-shaper with one curve per channel), in the list's order. The toolkit's menu rules
/// apply to a description: one equal to an earlier one reuses that item, a "/" starts a submenu, "\"
/// escapes the next character and a leading "_" puts a divider after the item.
///
/// The widgets belong to the panel's group tree. Needs an open display (the light buttons measure
/// their labels). Host thread only.
class OrvPSImageUI : public fltk::Fl_Pack {
public:
    /// Emitted with the path of the profile the user picked in the choice.
    sigc::signal<void, std::string> sig_profile;
    /// "Profile" at (5, 145, 215, 20), label to its right.
    fltk::Fl_Choice* profileChoice = nullptr;
    /// "360 Panorama", in the button row below the choice.
    fltk::Fl_Light_Button* panoramaButton = nullptr;
    /// "Zenith"; inactive while "360 Panorama" is off.
    fltk::Fl_Light_Button* zenithButton = nullptr;
    /// "Nadir"; inactive while "360 Panorama" is off.
    fltk::Fl_Light_Button* nadirButton = nullptr;

    /// Builds the panel as a vertical pack (spacing 5) at (x, y): the choice with its items, then a
    /// horizontal pack (spacing 5) of the three light buttons (label size 12, green light, widths
    /// fitted to their labels), and lays itself out; `w` and `h` are replaced by the packed size.
    /// The buttons start off, "Zenith" and "Nadir" inactive (as after `panorama(0)`).
    OrvPSImageUI(int x, int y, int w, int h, const char* label = nullptr);

    /// Selects the item of the profile at `path`: the item whose label path is the profile's product
    /// description under the menu rules. Any profile that opens is looked up, listed or not. When the
    /// profile cannot be opened or no item has its description, no item is selected. Emits nothing.
    void profile(std::string path);

    /// Sets "360 Panorama" to `on` (non-zero: on) and activates "Zenith" and "Nadir" when `on` is
    /// non-zero, else deactivates them; their values stay. Emits nothing.
    void panorama(char on);

    /// Slot of the choice's `sig_picked`: emits `sig_profile` with the first path of the profile list,
    /// in its order, of a profile that would be offered and whose description maps to the item at flat
    /// index `index`. Profiles are opened again, so one removed since the panel was built is passed
    /// over. Nothing is emitted when no such profile is found, or `index` is not an item (out of
    /// range, a submenu title, an end marker).
    void profileCB(int index);
};
