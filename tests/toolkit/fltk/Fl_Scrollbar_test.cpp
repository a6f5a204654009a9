/*
 * Sends events straight to the scrollbar's handle() and checks the resulting value and who is told
 * about it. The mouse position, wheel movement and key are written into FLTK's static event fields
 * before the call. Arrow presses and the wheel have to emit sig_value, while keys run the widget
 * callback and leave the signal silent. The fixture records the two separately, in emitted and
 * callbacks.
 */
#include "toolkit/fltk/Fl_Scrollbar.h"

#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

namespace {

// A vertical bar 16 x 200: arrows of 16 pixels at both ends, a 168-pixel track between them,
// showing lines 100..149 of 200.
class ScrollbarTest : public ::testing::Test {
protected:
    ScrollbarTest() : bar(0, 0, 16, 200)
    {
        bar.value(100, 50, 0, 200);
        bar.sig_value.connect([this](::Fl_Valuator* v) { emitted.push_back(int(v->value())); });
        bar.callback(
            +[](::Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &callbacks);
    }

    fltk::Fl_Scrollbar bar;
    std::vector<int> emitted;
    int callbacks = 0;
};

TEST_F(ScrollbarTest, ArrowPressEmitsThroughTheDragHandling)
{
    Fl::e_x = 8;
    Fl::e_y = 5; // on the top arrow
    EXPECT_EQ(bar.handle(FL_PUSH), 1);
    bar.handle(FL_RELEASE); // also stops the repeat
    // An arrow moves by the line size of 16: 100 - 16 = 84.
    EXPECT_EQ(bar.value(), 84);
    EXPECT_EQ(emitted, std::vector<int>{84});
    EXPECT_EQ(callbacks, 1);
}

TEST_F(ScrollbarTest, WheelEmits)
{
    Fl::e_dy = 1;
    EXPECT_EQ(bar.handle(FL_MOUSEWHEEL), 1);
    // The event fields are shared by the whole process, so the wheel movement is put back to 0.
    Fl::e_dy = 0;
    EXPECT_EQ(bar.value(), 116);
    EXPECT_EQ(emitted, std::vector<int>{116});
}

TEST_F(ScrollbarTest, KeysCallBackWithoutTheSignal)
{
    struct {
        const char* what;
        int event;
        int key;
        int expected;
    } const kCases[] = {
        {"down one line", FL_KEYBOARD, FL_Down, 116},
        {"page up: the visible part less a line", FL_KEYBOARD, FL_Page_Up, 100 - 50 + 16},
        {"home as a shortcut", FL_SHORTCUT, FL_Home, 0},
        {"end", FL_KEYBOARD, FL_End, 150},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        // Every row counts from 100: Page Up, for instance, gives 100 - 50 + 16 = 66.
        bar.value(100, 50, 0, 200);
        callbacks = 0;
        Fl::e_keysym = c.key;
        EXPECT_EQ(bar.handle(c.event), 1);
        EXPECT_EQ(bar.value(), c.expected);
        EXPECT_EQ(callbacks, 1);
    }
    EXPECT_TRUE(emitted.empty());
    Fl::e_keysym = FL_Left; // not a key of a vertical bar
    EXPECT_EQ(bar.handle(FL_KEYBOARD), 0);
}

} // namespace
