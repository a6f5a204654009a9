/*
 * Feeds FLTK events straight to buttons and compares the order of their signals and callbacks with
 * a short text trace. The fixture holds the trace: watch() makes both signals and the callback
 * append their marks, and result() returns the text. A table drives push, toggle and radio
 * buttons; further tests cover the toggle class, values set from code and the space key. No window
 * is shown, so pointer position and key are written into FLTK's static fields before handle() is
 * called.
 */
#include "toolkit/fltk/Fl_Button.h"

#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <gtest/gtest.h>

#include "toolkit/fltk/Fl_Toggle_Button.h"

namespace {

struct Step {
    int event;
    bool inside;
};

struct SequenceCase {
    const char* what;
    uchar type;
    Fl_When when;
    std::vector<Step> steps;
    const char* expected; // v<n>: sig_value(n), c<n>: sig_valueChanged(n), cb: the callback
};

// Missing emissions, a signal after instead of before its callback, or a push button's release
// reporting 1 instead of the restored 0 all change these traces.
const SequenceCase kSequenceCases[] = {
    {"push button clicked, release callback",
     FL_NORMAL_BUTTON,
     FL_WHEN_RELEASE,
     {{FL_PUSH, true}, {FL_RELEASE, true}},
     "c1 c0 v0 cb"},
    {"push button clicked, change callbacks",
     FL_NORMAL_BUTTON,
     FL_WHEN_CHANGED,
     {{FL_PUSH, true}, {FL_RELEASE, true}},
     "c1 v1 cb c0 v0 cb"},
    {"push button dragged off before release",
     FL_NORMAL_BUTTON,
     FL_WHEN_RELEASE,
     {{FL_PUSH, true}, {FL_DRAG, false}, {FL_RELEASE, false}},
     "c1 c0"},
    {"push button dragged off, release always",
     FL_NORMAL_BUTTON,
     FL_WHEN_RELEASE_ALWAYS,
     {{FL_PUSH, true}, {FL_DRAG, false}, {FL_RELEASE, false}},
     "c1 c0 v0 cb"},
    {"toggle button clicked",
     FL_TOGGLE_BUTTON,
     FL_WHEN_RELEASE,
     {{FL_PUSH, true}, {FL_RELEASE, true}},
     "c1 v1 cb"},
    {"toggle button clicked twice",
     FL_TOGGLE_BUTTON,
     FL_WHEN_RELEASE,
     {{FL_PUSH, true}, {FL_RELEASE, true}, {FL_PUSH, true}, {FL_RELEASE, true}},
     "c1 v1 cb c0 v0 cb"},
    {"radio button clicked while off",
     FL_RADIO_BUTTON,
     FL_WHEN_RELEASE,
     {{FL_PUSH, true}, {FL_RELEASE, true}},
     "c1 v1 cb"},
};

class ButtonTest : public ::testing::Test {
protected:
    // Visible focus is a process-wide FLTK option, so the destructor turns it back on for the
    // tests that follow.
    ButtonTest() { Fl::visible_focus(0); }
    ~ButtonTest() override { Fl::visible_focus(1); }

    // Takes the button twice, as the holder of the signals and as the widget with the callback.
    // The trace's address is handed out, so the trace must outlive the events.
    void watch(fltk::ButtonSignals& b, ::Fl_Widget& w)
    {
        b.sig_value.connect([this](char v) { trace += " v" + std::to_string(int(v)); });
        b.sig_valueChanged.connect([this](char v) { trace += " c" + std::to_string(int(v)); });
        w.callback(
            +[](::Fl_Widget*, void* t) { *static_cast<std::string*>(t) += " cb"; }, &trace);
    }
    // Marks begin with a space, so the first character is dropped; substr(1) on an empty string
    // would throw.
    std::string result() const { return trace.empty() ? trace : trace.substr(1); }

    std::string trace;
};

TEST_F(ButtonTest, EventSequencesEmitAroundTheCallbacks)
{
    for (const SequenceCase& c : kSequenceCases) {
        SCOPED_TRACE(c.what);
        // A radio button switches its siblings off, so it needs a parent.
        ::Fl_Group group(0, 0, 100, 100);
        group.end();
        fltk::Fl_Button button(0, 0, 50, 20, "B");
        group.add(button);
        button.type(c.type);
        button.when(c.when);
        trace.clear();
        watch(button, button);
        for (const Step& s : c.steps) {
            // The button is 50 wide, so x = 10 is on it and x = 100 is off it, while y stays
            // within its height.
            Fl::e_x = s.inside ? 10 : 100;
            Fl::e_y = 10;
            EXPECT_EQ(button.handle(s.event), 1);
        }
        EXPECT_EQ(result(), c.expected);
        group.remove(button); // the group would delete it
    }
}

TEST_F(ButtonTest, StockToggleButtonClass)
{
    fltk::Fl_Toggle_Button button(0, 0, 50, 20, "T");
    watch(button, button);
    Fl::e_x = 10;
    Fl::e_y = 10;
    button.handle(FL_PUSH);
    button.handle(FL_RELEASE);
    EXPECT_EQ(result(), "c1 v1 cb");
    EXPECT_EQ(button.value(), 1);
}

TEST_F(ButtonTest, SettingTheSameValueEmitsNothingButClearsChanged)
{
    fltk::Fl_Button button(0, 0, 50, 20, "B");
    watch(button, button);
    button.set_changed();
    EXPECT_EQ(button.value(char(0)), 0);
    EXPECT_FALSE(button.changed());
    EXPECT_EQ(result(), "");
    // Any non-zero value is 1.
    EXPECT_EQ(button.value(char(7)), 1);
    EXPECT_EQ(button.value(), 1);
    // Setting the value from code reports c1 only: v1 and the callback belong to user events.
    EXPECT_EQ(result(), "c1");
}

TEST_F(ButtonTest, SpaceKeyOnAFocusedToggle)
{
    fltk::Fl_Toggle_Button button(0, 0, 50, 20, "T");
    button.when(Fl_When(FL_WHEN_CHANGED | FL_WHEN_RELEASE));
    watch(button, button);
    Fl::focus_ = &button; // the space key acts only on the focused button
    Fl::e_keysym = ' ';
    Fl::e_state = 0;
    EXPECT_EQ(button.handle(FL_KEYBOARD), 1);
    // The button is a local, so the global focus pointer is cleared before it goes out of scope.
    Fl::focus_ = nullptr;
    // The value changes once (c1), but each of the two flags in when() brings its own v1 and
    // callback.
    EXPECT_EQ(result(), "c1 v1 cb v1 cb");
}

} // namespace
