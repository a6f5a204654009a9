/*
 * Tests the number field as typed into, as dragged and as it gains or loses the focus. Typed keys
 * go through FLTK's own dispatch to the focused widget, so a test gives the input the focus first;
 * presses and drags are handed to handle() directly. sig_value is recorded in emitted, while
 * callbacks are counted through FLTK's queue of widgets whose default callback ran. A second input
 * exists to take the focus away.
 */
#include "toolkit/fltk/Fl_Value_Input.h"

#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Double_Window.h"

namespace {

// Counts the FL_UNFOCUS events that reach the value input itself.
class SpyValueInput : public fltk::Fl_Value_Input {
public:
    using fltk::Fl_Value_Input::Fl_Value_Input;
    int handle(int event) override
    {
        // Counts and then passes the event on unchanged, so the input behaves as it would without
        // the spy.
        if (event == FL_UNFOCUS) {
            ++unfocused;
        }
        return fltk::Fl_Value_Input::handle(event);
    }
    int unfocused = 0;
};

class ValueInputTest : public ::testing::Test {
protected:
    // Both inputs are built while the window is the current group and so become its children,
    // until end() closes it.
    ValueInputTest() : window(300, 80), input(100, 20, 120, 25, "Value"), other(100, 50, 120, 25, "Other")
    {
        window.end();
        input.when(FL_WHEN_CHANGED | FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
        input.bounds(0.0, 10.0);
        // Set before the signal is connected, so emitted starts empty.
        input.value(1.0);
        input.sig_value.connect([this](::Fl_Valuator* v) { emitted.push_back(v->value()); });
        testutil::showAndWait(window);
        // Empties the queue, so that entries left from earlier do not count in the first queued().
        while (Fl::readqueue()) {
        }
    }
    ~ValueInputTest() override { window.hide(); }

    void type(int keysym, const char* text)
    {
        testutil::setKey(keysym, text);
        Fl::handle(FL_KEYBOARD, &window);
    }
    // Reads the queue until it is empty and counts the entries of this input alone. Since reading
    // removes them, a result covers just what happened since the last call.
    int queued()
    {
        int n = 0;
        while (::Fl_Widget* w = Fl::readqueue()) {
            n += w == &input;
        }
        return n;
    }

    fltk::Fl_Double_Window window;
    SpyValueInput input;
    fltk::Fl_Value_Input other;
    std::vector<double> emitted;
};

TEST_F(ValueInputTest, TypingEmitsAtEachParsedChangeAndOnceOnEnter)
{
    Fl::focus(&input);
    input.input.position(0, input.input.size()); // the whole text selected
    // The steps continue one text, "2", "2." and "2.5", and emitted is compared as the whole list
    // so far. The callback count is per step, because queued() drains the queue.
    struct {
        const char* what;
        int keysym;
        const char* text;
        std::vector<double> emitted;
        int callbacks;
    } const kSteps[] = {
        {"digit replaces the selection", '2', "2", {2.0}, 1},
        {"a point alone parses as 2: nothing", '.', ".", {2.0}, 0},
        {"then 5", '5', "5", {2.0, 2.5}, 1},
        {"Enter down: the field has nothing new", FL_Enter, "\r", {2.0, 2.5}, 0},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.what);
        type(s.keysym, s.text);
        EXPECT_EQ(emitted, s.emitted);
        EXPECT_EQ(queued(), s.callbacks);
    }
    // Releasing Enter commits once more, without a callback; FLTK's default callback left the value
    // marked changed.
    testutil::setKey(FL_Enter, "");
    Fl::handle(FL_KEYUP, &window);
    EXPECT_EQ(emitted, (std::vector<double>{2.0, 2.5, 2.5}));
    EXPECT_EQ(queued(), 0);
    EXPECT_FALSE(input.changed());
    // Lending the focus to the inner field for every key never unfocused the value input.
    EXPECT_EQ(input.unfocused, 0);
    EXPECT_EQ(Fl::focus(), &input);
    // Losing the focus now has nothing left to commit.
    Fl::focus(&other);
    EXPECT_EQ(input.unfocused, 1);
    EXPECT_EQ(emitted.size(), 3u);
}

TEST_F(ValueInputTest, LosingTheFocusCommitsAChangedValue)
{
    Fl::focus(&input);
    input.input.position(0, input.input.size());
    type('7', "7");
    type(FL_BackSpace, "");
    // An empty text reads as 0.
    EXPECT_EQ(emitted, (std::vector<double>{7.0, 0.0}));
    // Typing had already emitted 0; leaving the field commits it once more, so 0 appears twice,
    // and the changed mark is cleared.
    Fl::focus(&other);
    EXPECT_EQ(emitted, (std::vector<double>{7.0, 0.0, 0.0}));
    EXPECT_FALSE(input.changed());
}

TEST_F(ValueInputTest, StepZeroRefusesPresses)
{
    input.step(0.0);
    // With the focus elsewhere, the check below can tell whether a refused press took it.
    Fl::focus(&other);
    Fl::e_x = 150;
    Fl::e_y = 30;
    // FLTK reports mouse buttons as key codes too: FL_Button + 1 is the left one.
    Fl::e_keysym = FL_Button + 1;
    EXPECT_EQ(input.handle(FL_PUSH), 0);
    EXPECT_EQ(input.handle(FL_DRAG), 0);
    EXPECT_NE(Fl::focus(), &input);
    // Typing reaches it once it has the focus.
    Fl::focus(&input);
    input.input.position(0, input.input.size());
    type('3', "3");
    EXPECT_EQ(emitted, std::vector<double>{3.0});
}

TEST_F(ValueInputTest, DragHasADeadZoneThenMovesByStepsFromTheCurrentValue)
{
    input.when(FL_WHEN_CHANGED);
    Fl::e_x = 150;
    Fl::e_y = 30;
    Fl::e_x_root = 500;
    Fl::e_keysym = FL_Button + 1;
    ASSERT_EQ(input.handle(FL_PUSH), 1);
    // The first 5 pixels do not count: at 508 that leaves 8 - 5 = 3 steps of 0.01. They are added
    // to the current value at every drag event, so staying at 508 goes from 1.03 to 1.06.
    // Distances are still measured from the press at 500, so 492 takes 3 steps off.
    struct {
        const char* what;
        int rootX;
        double value;
    } const kDrags[] = {
        {"5 pixels right: dead zone", 505, 1.0}, {"5 pixels left: dead zone", 495, 1.0},
        {"8 right: 3 steps", 508, 1.03},         {"still 8 right: 3 more", 508, 1.06},
        {"8 left: 3 steps back", 492, 1.03},
    };
    for (const auto& d : kDrags) {
        SCOPED_TRACE(d.what);
        Fl::e_x_root = d.rootX;
        EXPECT_EQ(input.handle(FL_DRAG), 1);
        EXPECT_EQ(input.value(), d.value);
    }
    // The two drags inside the dead zone were handled but emitted nothing.
    EXPECT_EQ(emitted, (std::vector<double>{1.03, 1.06, 1.03}));
    // Clears FLTK's click flag, so that the release ends a drag instead of counting as a click.
    Fl::e_is_click = 0;
    input.handle(FL_RELEASE);
}

TEST_F(ValueInputTest, MiddleButtonDragsTenStepsPerPixel)
{
    input.when(FL_WHEN_CHANGED);
    Fl::e_x_root = 500;
    Fl::e_keysym = FL_Button + 2;
    input.handle(FL_PUSH);
    Fl::e_x_root = 507;
    input.handle(FL_DRAG);
    // 7 pixels less the dead zone of 5 leaves 2, times 10 steps of 0.01: 1.0 + 0.2 = 1.2.
    EXPECT_EQ(input.value(), 1.2);
    Fl::e_is_click = 0;
    input.handle(FL_RELEASE);
}

} // namespace
