#include "plugin/OrvPSImageUI.h"

#include <libintl.h>

#include <optional>
#include <string>

#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Menu_Item.H>
#include <lcms2.h>

#include "lcms.h"

#include "image/ProfilesPaths.h"
#include "toolkit/fltk/GetIndexByName.h"

namespace {

// The profile's product description; nothing when the file does not open as a profile. With
// `offeredOnly`, also nothing unless it is an RGB matrix-shaper with one tone curve per channel,
// the only kind the input linearisation can read curves from.
std::optional<std::string> description(const std::string& path, bool offeredOnly)
{
    const cms::ProfileHandle profile(cmsOpenProfileFromFile(path.c_str(), "r"));
    if (!profile) {
        return std::nullopt;
    }
    if (offeredOnly &&
        (cmsGetColorSpace(profile.get()) != cmsSigRgbData || !cmsIsTag(profile.get(), cmsSigRedTRCTag) ||
         !cmsIsTag(profile.get(), cmsSigGreenTRCTag) || !cmsIsTag(profile.get(), cmsSigBlueTRCTag))) {
        return std::nullopt;
    }
    return cmsTakeProductDesc(profile.get());
}

// The label path of the item at flat index `index`, joined as fltk::GetIndexByName joins it: the
// enclosing submenu titles and the item's label with "/" between them.
std::string labelPath(const Fl_Menu_Item* items, int index)
{
    std::string current;
    for (int i = 0; i <= index; ++i) {
        const Fl_Menu_Item& item = items[i];
        const std::string label = item.label() ? item.label() : "";
        const bool title = (item.flags & (FL_SUBMENU | FL_SUBMENU_POINTER)) != 0;
        if (i == index) {
            return current.empty() ? label : current + "/" + label;
        }
        if (title) {
            current = current.empty() ? label : current + "/" + label;
        } else if (!item.label()) {
            const std::string::size_type slash = current.rfind('/');
            current = slash == std::string::npos ? std::string() : current.substr(0, slash);
        }
    }
    return current;
}

// The label path of the item that adding `text` to a menu makes. The toolkit's own parser decides
// (submenus at "/", "\" escapes, a leading "_" for a divider), on a scratch menu outside every group.
std::string menuLabelPath(const std::string& text)
{
    ::Fl_Group* const group = ::Fl_Group::current();
    ::Fl_Group::current(nullptr);
    ::Fl_Choice scratch(0, 0, 0, 0);
    ::Fl_Group::current(group);
    const int index = scratch.add(text.c_str(), 0, nullptr, nullptr, 0);
    return index < 0 ? std::string() : labelPath(scratch.menu(), index);
}

} // namespace

OrvPSImageUI::OrvPSImageUI(int x, int y, int w, int h, const char* label) : fltk::Fl_Pack(x, y, w, h, label)
{
    spacing = 5;

    profileChoice = new fltk::Fl_Choice(5, 145, 215, 20, gettext("Profile"));
    profileChoice->tooltip(
        gettext("This allows you to adjust the color profile of the image. Make sure that the profile "
                "matches the 'Document Profile' in Photoshop - you can get this info from the pop-up menu "
                "at the bottom of an image document."));
    profileChoice->box(FL_UP_BOX);
    profileChoice->down_box(FL_BORDER_BOX);
    profileChoice->color(51);
    profileChoice->selection_color(48);
    profileChoice->labelsize(12);
    profileChoice->textsize(12);
    profileChoice->align(FL_ALIGN_RIGHT);
    for (const std::string& path : orv::ProfilesPaths::Instance()) {
        if (const std::optional<std::string> text = description(path, true)) {
            profileChoice->add(text->c_str(), 0, nullptr, nullptr, 0);
        }
    }
    profileChoice->sig_picked.connect(sigc::mem_fun(*this, &OrvPSImageUI::profileCB));

    fltk::Fl_Pack* const row = new fltk::Fl_Pack(5, 170, 235, 20);
    row->type(fltk::Fl_Pack::HORIZONTAL);
    row->spacing = 5;
    const auto lightButton = [](int bx, int bw, const char* text, const char* tip) {
        fltk::Fl_Light_Button* const button = new fltk::Fl_Light_Button(bx, 170, bw, 20, text);
        button->tooltip(tip);
        button->selection_color(FL_GREEN);
        button->labelsize(12);
        button->align(FL_ALIGN_INSIDE);
        return button;
    };
    panoramaButton = lightButton(5, 110, gettext("360 Panorama"),
                                 gettext("Activate this switch if your image is a 360 degree panorama. Note: "
                                         "Only panoramas in the so called 'equirectangular' format are "
                                         "supported."));
    zenithButton = lightButton(120, 60, gettext("Zenith"),
                               gettext("Activate this switch if your panorama has a zenith."));
    nadirButton =
        lightButton(185, 55, gettext("Nadir"), gettext("Activate this switch if your panorama has a nadir."));
    row->end();
    end();

    // The buttons start as the document image's defaults leave them: all off, the poles greyed out.
    panorama(0);
    resize(x, y, w, h);
}

void OrvPSImageUI::profile(std::string path)
{
    const std::optional<std::string> text = description(path, false);
    // A profile that does not open replaces nothing: the display transform keeps the profile still
    // in effect, and the choice keeps showing it.
    if (!text) {
        return;
    }
    const int index = fltk::GetIndexByName(profileChoice, menuLabelPath(*text).c_str());
    if (index < 0) {
        profileChoice->value(static_cast<const Fl_Menu_Item*>(nullptr));
    } else {
        profileChoice->value(index);
    }
}

void OrvPSImageUI::panorama(char on)
{
    panoramaButton->value(on);
    if (on) {
        zenithButton->activate();
        nadirButton->activate();
    } else {
        zenithButton->deactivate();
        nadirButton->deactivate();
    }
}

void OrvPSImageUI::profileCB(int index)
{
    const Fl_Menu_Item* const items = profileChoice->menu();
    // size() counts the final end marker.
    if (!items || index < 0 || index >= profileChoice->size() - 1) {
        return;
    }
    const Fl_Menu_Item& item = items[index];
    if (!item.label() || (item.flags & (FL_SUBMENU | FL_SUBMENU_POINTER))) {
        return;
    }
    // The first offered profile whose description `profile()` would show as this very item, so that
    // the two directions agree whatever the menu rules made of the description.
    for (const std::string& path : orv::ProfilesPaths::Instance()) {
        const std::optional<std::string> text = description(path, true);
        if (text && fltk::GetIndexByName(profileChoice, menuLabelPath(*text).c_str()) == index) {
            sig_profile.emit(path);
            return;
        }
    }
}
