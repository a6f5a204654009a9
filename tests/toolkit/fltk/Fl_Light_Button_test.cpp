#include "toolkit/fltk/Fl_Light_Button.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Round_Button.h"

namespace {

int fittedWidth(const char* label, int size, Fl_Boxtype box)
{
    return size + testutil::labelWidth(label, FL_HELVETICA, size) + 2 * Fl::box_dx(box) + 6;
}

TEST(LightButtonTest, WidthFollowsTheLabel)
{
    // A button that keeps the width it was built with, or ignores a later label size, fails here.
    testutil::openDisplay(); // labels are measured with the display's fonts
    fltk::Fl_Light_Button zenith(5, 7, 400, 25, "Zenith");
    zenith.labelsize(12);
    const int at12 = fittedWidth("Zenith", 12, FL_UP_BOX);
    EXPECT_EQ(zenith.w(), at12);
    EXPECT_EQ(zenith.x(), 5);
    EXPECT_EQ(zenith.h(), 25);
    zenith.labelsize(14);
    EXPECT_EQ(zenith.w(), fittedWidth("Zenith", 14, FL_UP_BOX));
    EXPECT_GT(zenith.w(), at12);
    // Through the generic widget setter nothing is re-fitted.
    static_cast<::Fl_Widget&>(zenith).labelsize(30);
    EXPECT_EQ(zenith.w(), fittedWidth("Zenith", 14, FL_UP_BOX));
}

TEST(LightButtonTest, RoundButtonFitsWithTheLightButtonsBox)
{
    testutil::openDisplay(); // labels are measured with the display's fonts
    fltk::Fl_Round_Button nadir(0, 0, 3, 25, "Nadir");
    EXPECT_EQ(nadir.w(), fittedWidth("Nadir", FL_NORMAL_SIZE, FL_UP_BOX));
    EXPECT_EQ(nadir.box(), FL_NO_BOX);
    EXPECT_EQ(nadir.down_box(), FL_ROUND_DOWN_BOX);
    EXPECT_EQ(nadir.selection_color(), FL_FOREGROUND_COLOR);
    EXPECT_EQ(nadir.type(), FL_TOGGLE_BUTTON);
}

} // namespace
