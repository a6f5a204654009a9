/*
 * Tests a toggle button whose arrow label follows its value, using a real shown window. The
 * fixture counts the click signal and the change signal separately, and sends synthetic presses
 * and releases through the window so that FLTK's own routing takes part. The tests compare value,
 * label text and the two counters after clicks and after setter calls.
 */
#include "toolkit/widgets/OrvCollapseButton.h"

#include <string>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Double_Window.h"

namespace {

class CollapseButtonTest : public ::testing::Test {
protected:
    CollapseButtonTest() : window(100, 60), button(10, 10, 20, 20, "ignored")
    {
        window.end();
        button.sig_value.connect([this](char) { ++clicks; });
        button.sig_valueChanged.connect([this](char) { ++changes; });
        testutil::showAndWait(window);
    }
    ~CollapseButtonTest() override { window.hide(); }

    void click()
    {
        // The middle of the button: 10 + 20 / 2 on both axes.
        Fl::e_x = 20;
        Fl::e_y = 20;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = FL_BUTTON1;
        Fl::handle(FL_PUSH, &window);
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, &window);
    }

    // Declared before the button, so it is built first and destroyed last; the button leaves a
    // window that still exists.
    fltk::Fl_Double_Window window;
    OrvCollapseButton button;
    int clicks = 0;
    int changes = 0;
};

TEST_F(CollapseButtonTest, StartsOpenWithTheDownArrow)
{
    EXPECT_EQ(button.value(), 0);
    EXPECT_EQ(std::string(button.label()), "@2>");
    EXPECT_EQ(button.type(), FL_TOGGLE_BUTTON);
    EXPECT_EQ(button.x(), 10);
    EXPECT_EQ(button.w(), 20);
}

TEST_F(CollapseButtonTest, LabelFollowsClicksAndSetter)
{
    click();
    EXPECT_EQ(button.value(), 1);
    EXPECT_EQ(std::string(button.label()), "@>");
    EXPECT_EQ(clicks, 1);
    click();
    EXPECT_EQ(button.value(), 0);
    EXPECT_EQ(std::string(button.label()), "@2>");
    EXPECT_EQ(clicks, 2);

    // The setter changes value and arrow and reports the change, but it is not a click.
    clicks = 0;
    changes = 0;
    EXPECT_EQ(button.value(1), 1);
    EXPECT_EQ(std::string(button.label()), "@>");
    EXPECT_EQ(button.value(0), 1);
    EXPECT_EQ(std::string(button.label()), "@2>");
    // The value is already 0, so the setter returns 0 and the change count stays at 2.
    EXPECT_EQ(button.value(0), 0);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clicks, 0);
}

TEST_F(CollapseButtonTest, LabelIsACopy)
{
    // A label pointing at a shared literal would change every button's arrow when one is restyled.
    OrvCollapseButton second(40, 10, 20, 20);
    second.value(1);
    // Compares the two pointers, not the texts.
    EXPECT_NE(button.label(), second.label());
    EXPECT_EQ(std::string(button.label()), "@2>");
}

} // namespace
