#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Choice.h"
#include "toolkit/fltk/Fl_Double_Window.h"

namespace {

struct MenuSeen {
    ::Fl_Window* grab = nullptr;
};

void inspectAndClose(void* data)
{
    MenuSeen& seen = *static_cast<MenuSeen*>(data);
    seen.grab = Fl::grab();
    testutil::setKey(FL_Escape, "");
    if (Fl::grab()) {
        Fl::handle(FL_KEYBOARD, Fl::grab());
    }
}

TEST(ChoicePulldownTest, PopupSignalsAndTheGrabStaysWithTheChoicesWindow)
{
    // FLTK's X11 grab takes the keyboard on the first window of its list; a newer window would
    // otherwise hold it while the dialog's menu is open.
    fltk::Fl_Double_Window dialog(220, 80, "dialog");
    fltk::Fl_Choice choice(60, 20, 120, 25, "Profile");
    choice.add("sRGB|Adobe RGB|Wide Gamut");
    choice.value(0);
    dialog.end();
    fltk::Fl_Double_Window newer(120, 60, "newer");
    newer.end();
    testutil::showAndWait(dialog);
    testutil::showAndWait(newer);
    ASSERT_EQ(Fl::first_window(), &newer);

    int popups = 0;
    int picks = 0;
    ::Fl_Window* firstAtPopup = nullptr; // where the menu's grab will be anchored
    choice.sig_popup.connect([&popups, &firstAtPopup] {
        ++popups;
        firstAtPopup = Fl::first_window();
    });
    choice.sig_picked.connect([&picks](int) { ++picks; });
    MenuSeen seen;
    Fl::add_timeout(0.3, inspectAndClose, &seen);
    Fl::e_x = 100;
    Fl::e_y = 30;
    EXPECT_EQ(choice.handle(FL_PUSH), 1); // runs the menu until the timer closes it
    EXPECT_EQ(popups, 1);
    EXPECT_NE(seen.grab, nullptr);
    EXPECT_EQ(firstAtPopup, &dialog);
    EXPECT_EQ(Fl::grab(), nullptr);
    EXPECT_EQ(picks, 0); // closed with Escape: nothing picked
    EXPECT_EQ(choice.value(), 0);
    newer.hide();
    dialog.hide();
}

} // namespace
