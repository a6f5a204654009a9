#include "toolkit/fltk/Fl_Slider.h"

#include <cmath>
#include <ios>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

namespace {

// Exposes the track handling, which FLTK keeps protected for subclasses.
class TrackSlider : public fltk::Fl_Slider {
public:
    using fltk::Fl_Slider::Fl_Slider;
    using fltk::Fl_Slider::handle;
};

bool isMultipleOf(double v, double grainDenominator)
{
    return v == std::rint(v * grainDenominator) / grainDenominator;
}

struct PositionCase {
    const char* what;
    uchar type;
    double minimum;
    double maximum;
    double value;
    double expected;
};

// A linear formula for every scale, a missing mirror for negative ranges, or a reversed range that
// is not flipped all move these positions.
const PositionCase kPositionCases[] = {
    {"empty range sits in the middle", FL_HOR_SLIDER, 3.0, 3.0, 7.0, 0.5},
    {"linear middle", FL_HOR_SLIDER, 0.0, 10.0, 5.0, 0.5},
    {"reversed range starts at its minimum", FL_HOR_SLIDER, 10.0, 0.0, 10.0, 0.0},
    {"reversed range ends at its maximum", FL_HOR_SLIDER, 10.0, 0.0, 0.0, 1.0},
    {"values outside are clamped", FL_HOR_SLIDER, 0.0, 10.0, 20.0, 1.0},
    {"logarithmic: below the minimum at the left end", FL_HOR_SLIDER + 8, 1.0, 1000.0, 0.5, 0.0},
    {"logarithmic: maximum at the right end", FL_HOR_SLIDER + 8, 1.0, 1000.0, 1000.0, 1.0},
    {"square root from 0", FL_HOR_SLIDER + 8, 0.0, 100.0, 25.0, 0.5},
    {"signed square root: 0 in the middle", FL_HOR_SLIDER + 8, -100.0, 100.0, 0.0, 0.5},
    {"signed square root: -25 a quarter of the way", FL_HOR_SLIDER + 8, -100.0, 100.0, -25.0, 0.25},
    {"mirrored: 0 at the right end", FL_HOR_SLIDER + 8, -100.0, 0.0, 0.0, 1.0},
    {"mirrored: -25 in the middle", FL_HOR_SLIDER + 8, -100.0, 0.0, -25.0, 0.5},
    {"mirrored: -100 at the left end", FL_HOR_SLIDER + 8, -100.0, 0.0, -100.0, 0.0},
};

TEST(SliderScaleTest, SliderPositionFollowsTheScale)
{
    for (const PositionCase& c : kPositionCases) {
        SCOPED_TRACE(c.what);
        fltk::Fl_Slider slider(c.type, 0, 0, 200, 20, nullptr);
        slider.bounds(c.minimum, c.maximum);
        const double r = slider.slider_position(c.value, 200);
        EXPECT_EQ(r, c.expected) << std::hexfloat << r;
    }
}

TEST(SliderScaleTest, LogarithmicMiddleIsTheGeometricMean)
{
    // A square-root or linear scale would put 31.6 far from the middle.
    fltk::Fl_Slider slider(FL_HOR_SLIDER + 8, 0, 0, 200, 20, nullptr);
    slider.bounds(1.0, 1000.0);
    EXPECT_NEAR(slider.slider_position(std::sqrt(1000.0), 200), 0.5, 1e-12);
    // On a long track the grain is 0.05, so the dragged middle is 31.6 after the step's rounding.
    const double middle = slider.round(slider.position_value(5000, 10000, 0));
    EXPECT_EQ(middle, 31.6) << std::hexfloat << middle;
}

struct ValueCase {
    const char* what;
    uchar type;
    double minimum;
    double maximum;
    int X;
    int w;
    int knob;
    double expected; // after the valuator's own rounding to the step 0.01
};

const ValueCase kValueCases[] = {
    {"empty range gives the minimum", FL_HOR_SLIDER, 4.0, 4.0, 50, 200, 11, 4.0},
    {"knob as long as the track gives the minimum", FL_HOR_SLIDER, 0.0, 10.0, 0, 50, 50, 0.0},
    {"reversed: left end is the minimum", FL_HOR_SLIDER, 10.0, 0.0, 0, 200, 11, 10.0},
    {"reversed: right end is the maximum", FL_HOR_SLIDER, 10.0, 0.0, 189, 200, 11, 0.0},
    {"grain 1 when a pixel is worth 0.5 exactly", FL_HOR_SLIDER, 0.0, 100.0, 101, 200, 0, 51.0},
    {"signed square root: middle is 0", FL_HOR_SLIDER + 8, -100.0, 100.0, 100, 200, 0, 0.0},
    {"signed square root: quarter is -25", FL_HOR_SLIDER + 8, -100.0, 100.0, 50, 200, 0, -25.0},
    {"mirrored: middle is -25", FL_HOR_SLIDER + 8, -100.0, 0.0, 100, 200, 0, -25.0},
    {"mirrored: right end is 0", FL_HOR_SLIDER + 8, -100.0, 0.0, 200, 200, 0, 0.0},
    {"square root: middle of 0..100 is 25", FL_HOR_SLIDER + 8, 0.0, 100.0, 100, 200, 0, 25.0},
};

TEST(SliderScaleTest, PositionValueFollowsTheScaleAndGrain)
{
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.what);
        fltk::Fl_Slider slider(c.type, 0, 0, c.w, 20, nullptr);
        slider.bounds(c.minimum, c.maximum);
        const double v = slider.round(slider.position_value(c.X, c.w, c.knob));
        EXPECT_EQ(v, c.expected) << std::hexfloat << v;
    }
}

TEST(SliderScaleTest, PixelWorthAboutOneTwentiethGivesTenths)
{
    // 0 to 10 on a 200-pixel track with an 11-pixel knob: a pixel is worth 10/189, so every dragged
    // value is a multiple of 0.1; without the grain, most would be odd hundredths.
    fltk::Fl_Slider slider(FL_HOR_SLIDER, 0, 0, 200, 20, nullptr);
    slider.bounds(0.0, 10.0);
    int distinct = 0;
    double last = -1.0;
    for (int X = 0; X <= 189; ++X) {
        const double v = slider.round(slider.position_value(X, 200, 11));
        EXPECT_TRUE(isMultipleOf(v, 10.0)) << X << ": " << std::hexfloat << v;
        EXPECT_GE(v, last);
        distinct += v != last;
        last = v;
    }
    EXPECT_EQ(distinct, 101); // 0.0, 0.1, ... 10.0: every tenth is reachable
}

TEST(SliderScaleTest, StepZeroLeavesTheValueUnrounded)
{
    // Grain rounding applies only against a step; a slider without one gets the exact position.
    fltk::Fl_Slider slider(FL_HOR_SLIDER, 0, 0, 200, 20, nullptr);
    slider.bounds(0.0, 10.0);
    slider.step(0.0);
    const double v = slider.position_value(37, 200, 11);
    EXPECT_EQ(v, (37.0 / 189.0) * 10.0) << std::hexfloat << v;
}

// The knob of a horizontal slider 20 pixels high is 11 pixels long (half the height plus one).
class SliderPressTest : public ::testing::Test {
protected:
    SliderPressTest() : slider(FL_HOR_SLIDER, 0, 0, 200, 20, nullptr)
    {
        Fl::visible_focus(0);
        slider.box(FL_FLAT_BOX); // no insets: the track is the whole widget
        slider.bounds(0.0, 10.0);
        slider.value(5.0); // knob from 94.5 -> 95 to 106
        slider.sig_value.connect([this](::Fl_Valuator* v) { emitted.push_back(v->value()); });
    }
    int send(int event, int mouseX)
    {
        Fl::e_x = mouseX;
        Fl::e_y = 10;
        return slider.handle(event, 0, 0, 200, 20);
    }

    TrackSlider slider;
    std::vector<double> emitted;
};

TEST_F(SliderPressTest, PressOnTheKnobHoldsIt)
{
    // A slider that jumps to the mouse would move the value here.
    EXPECT_EQ(send(FL_PUSH, 100), 1);
    EXPECT_EQ(slider.value(), 5.0);
    EXPECT_TRUE(emitted.empty());
    // The knob was hit 5 pixels into it; moving the mouse 19 pixels moves the knob 19 pixels.
    send(FL_DRAG, 119);
    EXPECT_EQ(slider.value(), slider.round(slider.position_value(114, 200, 11)));
    EXPECT_EQ(emitted.size(), 1u);
}

TEST_F(SliderPressTest, PressBesideTheKnobMovesItsNearEdge)
{
    // Right of the knob: its trailing edge comes to the mouse, so its leading edge is 11 pixels back.
    send(FL_PUSH, 150);
    EXPECT_EQ(slider.value(), slider.round(slider.position_value(150 - 11, 200, 11)));
    // Left of the knob: its leading edge comes to the mouse.
    send(FL_RELEASE, 150);
    send(FL_PUSH, 20);
    EXPECT_EQ(slider.value(), slider.round(slider.position_value(20, 200, 11)));
}

TEST_F(SliderPressTest, PressLandingOnTheValueRecentresTheGrab)
{
    // Just left of the knob, where the tenths grain keeps the value: the knob is then held by its
    // middle, so a later drag to x puts the knob's leading edge at x - 5.
    send(FL_PUSH, 94);
    EXPECT_EQ(slider.value(), 5.0);
    send(FL_DRAG, 60);
    EXPECT_EQ(slider.value(), slider.round(slider.position_value(60 - 11 / 2, 200, 11)));
}

TEST_F(SliderPressTest, DraggedBackAndReleased)
{
    struct {
        const char* what;
        Fl_When when;
        std::size_t onRelease;
    } const kCases[] = {
        {"release only: no notification for an unchanged value", FL_WHEN_RELEASE, 0},
        {"not-changed added: one notification", Fl_When(FL_WHEN_RELEASE | FL_WHEN_NOT_CHANGED), 1},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        slider.value(5.0);
        slider.when(c.when);
        int callbacks = 0;
        slider.callback(
            +[](::Fl_Widget*, void* n) { ++*static_cast<int*>(n); }, &callbacks);
        send(FL_PUSH, 100);
        send(FL_DRAG, 140);
        send(FL_DRAG, 100);
        EXPECT_EQ(slider.value(), 5.0);
        emitted.clear();
        send(FL_RELEASE, 100);
        EXPECT_EQ(emitted.size(), c.onRelease);
        EXPECT_EQ(callbacks, int(c.onRelease));
        EXPECT_FALSE(slider.changed());
    }
}

TEST_F(SliderPressTest, DragEmitsBeforeTheCallbackWithWhenChanged)
{
    std::vector<char> order;
    slider.when(FL_WHEN_CHANGED);
    slider.sig_value.connect([&order](::Fl_Valuator*) { order.push_back('s'); });
    slider.callback(
        +[](::Fl_Widget*, void* o) { static_cast<std::vector<char>*>(o)->push_back('c'); }, &order);
    send(FL_PUSH, 100);
    send(FL_DRAG, 130);
    send(FL_DRAG, 130); // same value: nothing
    send(FL_RELEASE, 130);
    EXPECT_EQ(std::string(order.begin(), order.end()), "sc");
}

TEST_F(SliderPressTest, ArrowKeysNotifyOnPressAndCommitOnRelease)
{
    slider.when(FL_WHEN_RELEASE);
    struct {
        const char* what;
        int key;
        double after;
        std::size_t notifications;
    } const kCases[] = {
        {"right moves one step up", FL_Right, 5.01, 2},
        {"left moves one step down", FL_Left, 4.99, 2},
        {"up is not for a horizontal slider", FL_Up, 5.0, 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        slider.value(5.0);
        emitted.clear();
        Fl::e_keysym = c.key;
        const int down = slider.handle(FL_KEYBOARD, 0, 0, 200, 20);
        const int up = slider.handle(FL_KEYUP, 0, 0, 200, 20);
        EXPECT_EQ(down, c.notifications ? 1 : 0);
        EXPECT_EQ(up, c.notifications ? 1 : 0);
        EXPECT_EQ(slider.value(), c.after);
        // Key press and key release each notify: the release still compares with the value before
        // the key went down.
        ASSERT_EQ(emitted.size(), c.notifications);
        for (double v : emitted) {
            EXPECT_EQ(v, c.after);
        }
    }
}

TEST(SliderFillTest, PressNearTheFillEdgeHoldsIt)
{
    TrackSlider slider(FL_HOR_FILL_SLIDER, 0, 0, 200, 20, nullptr);
    slider.bounds(0.0, 10.0);
    slider.value(5.0); // fill edge at 100
    Fl::e_y = 10;
    Fl::e_x = 108;
    slider.handle(FL_PUSH, 0, 0, 200, 20);
    EXPECT_EQ(slider.value(), 5.0);
    slider.handle(FL_RELEASE, 0, 0, 200, 20);
    Fl::e_x = 150;
    slider.handle(FL_PUSH, 0, 0, 200, 20);
    EXPECT_EQ(slider.value(), 7.5);
}

TEST(SliderDefaultsTest, ProgramValuatorsStartWithStepOneHundredth)
{
    // FLTK's own defaults are step 0 and previous value 1.
    fltk::Fl_Slider slider(0, 0, 20, 200);
    EXPECT_EQ(slider.step(), 0.01);
    EXPECT_EQ(slider.value(), 0.0);
    EXPECT_EQ(slider.minimum(), 0.0);
    EXPECT_EQ(slider.maximum(), 1.0);
    EXPECT_EQ(slider.when(), FL_WHEN_CHANGED);
    EXPECT_EQ(slider.align(), FL_ALIGN_BOTTOM);
    EXPECT_EQ(slider.box(), FL_DOWN_BOX);
    fltk::Fl_Slider nice(FL_HOR_NICE_SLIDER, 0, 0, 200, 20, nullptr);
    EXPECT_EQ(nice.box(), FL_FLAT_BOX);
}

} // namespace
