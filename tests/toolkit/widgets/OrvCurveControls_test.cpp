#include <libintl.h>

#include <ostream>
#include <string>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/widgets/OrvCurvePointLinkage.h"
#include "toolkit/widgets/OrvHistogramAxisScaling.h"

namespace {

struct ControlCase {
    const char* what;
    const char* caption;
    const char* first;
    const char* second;
    // What value() returns with the first button on, and also when neither is on. The fixture and
    // the test names pick the widget by it too, so a further entry needs another way to tell them
    // apart.
    int firstValue;
    int secondValue;
};

// Swapped values (the linkage's "Line" is 0, the scaling's "Logarithmic" is 1) or a wrong fallback
// when neither button is on are the faults these cases catch.
// The case's name in test listings (the default prints the struct's bytes, pointers included, which differ
// from build to build and from run to run).
void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.what;
}

// Swapped values (the linkage's "Line" is 0, the scaling's "Logarithmic" is 1) or a wrong fallback
// when neither button is on are the faults these cases catch.
const ControlCase kControls[] = {
    {"point linkage", "Curve point linkage:", "Spline", "Line", 1, 0},
    {"axis scaling", "Left axis scaling:", "Linear", "Logarithmic", 0, 1},
};

class CurveControlsTest : public ::testing::TestWithParam<ControlCase> {
protected:
    CurveControlsTest() : window(400, 40)
    {
        window.end();
        testutil::openDisplay();
        // Makes the window the current group again, so the control becomes its child and is
        // deleted with it; the fixture must not delete it.
        window.begin();
        if (GetParam().firstValue == 1) {
            control = new OrvCurvePointLinkage(0, 10, 400, 10);
        } else {
            control = new OrvHistogramAxisScaling(0, 10, 400, 10);
        }
        window.end();
        control->resize(0, 10, 400, 10); // the pack lays the row out
        control->sig_changed.connect([this] { ++changes; });
        testutil::showAndWait(window);
    }
    ~CurveControlsTest() override { window.hide(); }

    ::Fl_Widget* part(int i) const { return control->child(i); }
    // Child 0 is the caption, 1 and 2 are the buttons. The point lies 5 pixels in from the child's
    // top-left corner, which is halfway down a row 10 high.
    void click(int i)
    {
        Fl::e_x = part(i)->x() + 5;
        Fl::e_y = part(i)->y() + 5;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = FL_BUTTON1;
        Fl::handle(FL_PUSH, &window);
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, &window);
    }

    fltk::Fl_Double_Window window;
    orv::detail::OrvRadioPairRow* control = nullptr;
    int changes = 0;
};

TEST_P(CurveControlsTest, RowHoldsCaptionAndTwoButtonsLaidOutLeftToRight)
{
    const ControlCase& c = GetParam();
    ASSERT_EQ(control->children(), 3);
    EXPECT_EQ(std::string(part(0)->label()), gettext(c.caption));
    EXPECT_EQ(std::string(part(1)->label()), gettext(c.first));
    EXPECT_EQ(std::string(part(2)->label()), gettext(c.second));
    // The caption box is as wide as its text plus 10, measured at size 10.
    EXPECT_EQ(part(0)->w(), testutil::labelWidth(gettext(c.caption), 0, 10) + 10);
    EXPECT_EQ(part(0)->h(), 10);
    // The row itself starts at x 0, so the caption is inset by 10.
    EXPECT_EQ(part(0)->x(), 10);
    EXPECT_EQ(part(1)->x(), part(0)->x() + part(0)->w());
    EXPECT_EQ(part(2)->x(), part(1)->x() + part(1)->w());
    // Buttons fitted to their labels, not the 80 pixels they are built with.
    EXPECT_EQ(part(2)->w(), 10 + testutil::labelWidth(gettext(c.second), 0, 10) + 6);
}

TEST_P(CurveControlsTest, ValueFollowsTheButtonsAndFallsBackWhenNeitherIsOn)
{
    const ControlCase& c = GetParam();
    EXPECT_EQ(control->value(), c.firstValue);
    control->value(c.secondValue);
    EXPECT_EQ(control->value(), c.secondValue);
    EXPECT_EQ(static_cast<::Fl_Button*>(part(1))->value(), 0);
    // 5 belongs to neither button: both go off, and value() falls back to the first value.
    control->value(5);
    EXPECT_EQ(static_cast<::Fl_Button*>(part(1))->value(), 0);
    EXPECT_EQ(static_cast<::Fl_Button*>(part(2))->value(), 0);
    EXPECT_EQ(control->value(), c.firstValue);
    // value() already read as this through the fallback, so the button's own state is checked as
    // well.
    control->value(c.firstValue);
    EXPECT_EQ(control->value(), c.firstValue);
    EXPECT_EQ(static_cast<::Fl_Button*>(part(1))->value(), 1);
    // Setting the value from code never emits the change signal.
    EXPECT_EQ(changes, 0);
}

TEST_P(CurveControlsTest, ClickEmitsOnceOnlyWhenTheValueChanges)
{
    const ControlCase& c = GetParam();
    click(2);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(control->value(), c.secondValue);
    EXPECT_EQ(static_cast<::Fl_Button*>(part(1))->value(), 0);
    // The second button is already on, so this click leaves the count at 1.
    click(2);
    EXPECT_EQ(changes, 1);
    click(1);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(control->value(), c.firstValue);
}

INSTANTIATE_TEST_SUITE_P(Controls, CurveControlsTest, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<ControlCase>& info) {
                             return std::string(info.param.firstValue == 1 ? "PointLinkage" : "AxisScaling");
                         });

} // namespace
