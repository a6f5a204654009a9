#include "toolkit/widgets/Orv_Input_Slider.h"

#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"

namespace {

// A slider of 200 pixels beside the field, range 0 to 2, step 0.02, value 1: the knob's middle sits
// near x = 145 in the window. Events go through Fl::handle() so that Fl::event() is what the commit
// rule sees in a real dialog.
class InputSliderTest : public ::testing::Test {
protected:
    InputSliderTest() : window(300, 80), control(10, 10, 235, 20, "Gain"), other(10, 40, 80, 25, "Other")
    {
        window.end();
        for (::Fl_Valuator* part :
             {static_cast<::Fl_Valuator*>(control.input()), static_cast<::Fl_Valuator*>(control.slider())}) {
            part->bounds(0.0, 2.0);
            part->step(0.02);
            part->value(1.0);
        }
        control.sig_value.connect([this](double v) {
            committed.push_back(v);
            changedDuringCommit = control.changed() != 0;
        });
        testutil::showAndWait(window);
    }
    ~InputSliderTest() override { window.hide(); }

    void mouse(int event, int x, int rootX, bool click = false)
    {
        Fl::e_x = x;
        Fl::e_y = 20;
        Fl::e_x_root = rootX;
        Fl::e_y_root = 20;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
        Fl::e_is_click = click ? 1 : 0;
        Fl::handle(event, &window);
    }
    void key(int event, int keysym, const char* text)
    {
        testutil::setKey(keysym, text);
        Fl::handle(event, &window);
    }

    fltk::Fl_Double_Window window;
    Orv_Input_Slider control;
    fltk::Fl_Button other;
    std::vector<double> committed;
    bool changedDuringCommit = false;
};

TEST_F(InputSliderTest, PartsAreLaidOutSideBySide)
{
    EXPECT_EQ(control.input()->x(), 10);
    EXPECT_EQ(control.input()->w(), 35);
    EXPECT_EQ(control.slider()->x(), 45);
    EXPECT_EQ(control.slider()->w(), 200);
    // Fl_Group's own resize would scale the field's width with the group.
    control.resize(20, 10, 335, 30);
    EXPECT_EQ(control.input()->x(), 20);
    EXPECT_EQ(control.input()->w(), 35);
    EXPECT_EQ(control.input()->h(), 30);
    EXPECT_EQ(control.slider()->x(), 55);
    EXPECT_EQ(control.slider()->w(), 300);
}

TEST_F(InputSliderTest, SliderDragFollowsAtEveryStepAndCommitsOnceOnRelease)
{
    mouse(FL_PUSH, 145, 545); // on the knob: it is held where it was hit
    EXPECT_EQ(control.slider()->value(), 1.0);
    double last = 1.0;
    for (int x : {160, 175, 190}) {
        mouse(FL_DRAG, x, 400 + x);
        EXPECT_GT(control.slider()->value(), last);
        last = control.slider()->value();
        // The field follows every drag step, but nothing is committed during the drag.
        EXPECT_EQ(control.input()->value(), last);
        EXPECT_TRUE(committed.empty());
    }
    mouse(FL_RELEASE, 190, 590);
    ASSERT_EQ(committed, std::vector<double>{last});
    EXPECT_TRUE(changedDuringCommit);
    EXPECT_FALSE(control.changed());
}

TEST_F(InputSliderTest, SliderDragEndingWhereItStartedCommitsNothing)
{
    mouse(FL_PUSH, 145, 545);
    mouse(FL_DRAG, 185, 585);
    EXPECT_NE(control.slider()->value(), 1.0);
    mouse(FL_DRAG, 145, 545);
    EXPECT_EQ(control.slider()->value(), 1.0);
    mouse(FL_RELEASE, 145, 545);
    EXPECT_TRUE(committed.empty());
}

TEST_F(InputSliderTest, ArrowKeyMovesTheFieldOnPressAndCommitsOnRelease)
{
    Fl::focus(control.slider());
    key(FL_KEYBOARD, FL_Right, "");
    EXPECT_EQ(control.input()->value(), 1.02);
    EXPECT_TRUE(committed.empty());
    key(FL_KEYUP, FL_Right, "");
    EXPECT_EQ(committed, std::vector<double>{1.02});
}

TEST_F(InputSliderTest, AutoRepeatMovesAtEveryPressAndCommitsTheLastValueOnce)
{
    Fl::focus(control.slider());
    key(FL_KEYBOARD, FL_Left, "");
    key(FL_KEYBOARD, FL_Left, "");
    key(FL_KEYBOARD, FL_Left, "");
    EXPECT_EQ(control.input()->value(), 0.94);
    EXPECT_TRUE(committed.empty());
    key(FL_KEYUP, FL_Left, "");
    EXPECT_EQ(committed, std::vector<double>{0.94});
}

TEST_F(InputSliderTest, TypedValueMovesTheSliderAndIsCommittedUnclampedOnEnter)
{
    Fl::focus(control.input());
    control.input()->input.position(0, control.input()->input.size());
    key(FL_KEYBOARD, '5', "5");
    // The slider follows the parsed value as it is, beyond its range: the knob rests at the end.
    EXPECT_EQ(control.slider()->value(), 5.0);
    EXPECT_EQ(control.slider()->slider_position(control.slider()->value(), 200), 1.0);
    EXPECT_TRUE(committed.empty());
    key(FL_KEYBOARD, FL_Enter, "\r");
    EXPECT_TRUE(committed.empty());
    key(FL_KEYUP, FL_Enter, "");
    EXPECT_EQ(committed, std::vector<double>{5.0});
    // The commit cleared the field's mark: leaving it now commits nothing more.
    Fl::focus(&other);
    EXPECT_EQ(committed, std::vector<double>{5.0});
}

TEST_F(InputSliderTest, ClearedFieldCommitsZeroWhenTheFocusLeaves)
{
    Fl::focus(control.input());
    control.input()->input.position(0, control.input()->input.size());
    key(FL_KEYBOARD, FL_BackSpace, "");
    EXPECT_EQ(control.slider()->value(), 0.0);
    EXPECT_TRUE(committed.empty());
    Fl::focus(&other);
    EXPECT_EQ(committed, std::vector<double>{0.0});
}

TEST_F(InputSliderTest, FieldDragCommitsOnReleaseAndAPlainClickNothing)
{
    // A click without movement into the field: no follower update, no commit.
    mouse(FL_PUSH, 20, 420);
    mouse(FL_RELEASE, 20, 420, true);
    EXPECT_EQ(control.slider()->value(), 1.0);
    EXPECT_TRUE(committed.empty());

    // 8 pixels right: 5 of dead zone, then 3 steps of 0.02.
    mouse(FL_PUSH, 20, 420);
    mouse(FL_DRAG, 28, 428);
    EXPECT_EQ(control.input()->value(), 1.06);
    EXPECT_EQ(control.slider()->value(), 1.06);
    EXPECT_TRUE(committed.empty());
    mouse(FL_RELEASE, 28, 428);
    EXPECT_EQ(committed, std::vector<double>{1.06});
}

} // namespace
