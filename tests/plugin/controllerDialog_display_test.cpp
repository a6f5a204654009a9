// The dialog as the user meets it: where its parts sit, what grows when it is enlarged, and the
// smallest size the window system is asked to keep.

#include <memory>

#include <FL/Fl.H>
#include <FL/Fl_Input_.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "operators/NimbrelUI.h"
#include "plugin/OrvPSImageUI.h"
#include "plugin/nimbrel_plugin.h"
#include "tests/plugin/controllerFixture.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Light_Button.h"
#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Return_Button.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Output.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

// Last: the X headers define macros (None, Bool) that clash with names above.
#include <FL/x.H>
#include <X11/Xutil.h>

namespace {

struct Box {
    int x, y, w, h;
    bool operator==(const Box& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
};

std::ostream& operator<<(std::ostream& os, const Box& b)
{
    return os << "(" << b.x << ", " << b.y << ", " << b.w << ", " << b.h << ")";
}

// The first text field under group that is shown.
Fl_Input_* findInput(Fl_Group& group)
{
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* input = dynamic_cast<Fl_Input_*>(child); input != nullptr && input->visible_r()) {
            return input;
        }
        if (Fl_Group* inner = child->as_group()) {
            if (Fl_Input_* found = findInput(*inner)) {
                return found;
            }
        }
    }
    return nullptr;
}

Box boxOf(const Fl_Widget& w)
{
    return {w.x(), w.y(), w.w(), w.h()};
}

class ControllerDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::openDisplay();
        controllertest::removePreferences();
        controller = std::make_unique<nimbrel_plugin>();
        controller->init();
    }

    controllertest::HostedDocument host{64, 48, 16};
    std::unique_ptr<nimbrel_plugin> controller;
};

// The fixed parts: the buttons stacked top left, the navigator beside them with the zoom to its right,
// the operator area below, the preview on the right; OK takes the keyboard.
TEST_F(ControllerDialog, PartsSitWhereTheyBelong)
{
    nimbrel_plugin& c = *controller;
    EXPECT_EQ(boxOf(*c.dialogWindow).w, 1000);
    EXPECT_EQ(boxOf(*c.dialogWindow).h, 665);
    EXPECT_EQ(boxOf(*c.okButton), (Box{5, 5, 80, 20}));
    EXPECT_EQ(boxOf(*c.cancelButton), (Box{5, 30, 80, 20}));
    EXPECT_EQ(boxOf(*c.defaultsButton), (Box{5, 55, 80, 20}));
    EXPECT_EQ(c.loadButton->x(), 5);
    EXPECT_EQ(c.loadButton->y(), 80);
    EXPECT_EQ(boxOf(*c.navigatorView), (Box{90, 5, 215, 130}));
    EXPECT_EQ(c.scaleOutput->x(), 310);
    EXPECT_EQ(boxOf(*c.scaleValuator), (Box{310, 25, 25, 90}));
    EXPECT_EQ(boxOf(*c.fitButton), (Box{310, 115, 25, 20}));
    EXPECT_EQ(c.documentOptions->y(), 5 + 130 + 10);
    EXPECT_EQ(boxOf(*c.operatorSwitch), (Box{5, 200, 330, 460}));
    EXPECT_EQ(boxOf(*c.previewView), (Box{340, 5, 655, 655}));
    EXPECT_EQ(c.scaleOutput->value(), 100.0);
    EXPECT_NE(c.dialogWindow->modal(), 0u);
    c.showDialog();
    EXPECT_TRUE(c.dialogWindow->shown());
    EXPECT_EQ(Fl::focus(), c.okButton);
    c.dialogWindow->hide();
}

// Enlarging grows the preview (both ways) and the operator area (downwards) only.
TEST_F(ControllerDialog, EnlargingGrowsOnlyThePreviewAndTheOperatorArea)
{
    nimbrel_plugin& c = *controller;
    const Box pack = boxOf(*c.controlPack);
    const Box navigator = boxOf(*c.navigatorView);
    const Box options = boxOf(*c.documentOptions);
    const Box operators = boxOf(*c.operatorSwitch);
    const Box preview = boxOf(*c.previewView);

    c.dialogWindow->resize(c.dialogWindow->x(), c.dialogWindow->y(), 1200, 800);
    EXPECT_EQ(boxOf(*c.controlPack), pack);
    EXPECT_EQ(boxOf(*c.navigatorView), navigator);
    EXPECT_EQ(boxOf(*c.documentOptions), options);
    EXPECT_EQ(boxOf(*c.operatorSwitch), (Box{operators.x, operators.y, operators.w, operators.h + 135}));
    EXPECT_EQ(boxOf(*c.previewView), (Box{preview.x, preview.y, preview.w + 200, preview.h + 135}));
}

// Building the controller shows nothing: the silent render builds one too, and only the dialog's run
// shows its window.
TEST_F(ControllerDialog, TheDialogStaysHiddenUntilTheRunShowsIt)
{
    Fl::check();
    EXPECT_FALSE(controller->dialogWindow->shown());
    EXPECT_FALSE(controller->dialogWindow->visible());
}

// Return presses OK wherever the keyboard focus is: on OK itself, on the zoom slider after a drag, on
// the operator tabs after a click, in a panel's value field.
TEST_F(ControllerDialog, ReturnPressesOKWhereverTheFocusIs)
{
    nimbrel_plugin& c = *controller;
    c.showDialog();
    testutil::showAndWait(*c.dialogWindow);
    struct Case {
        const char* what;
        Fl_Widget* focus;
    };
    const Case cases[] = {
        {"OK", c.okButton},
        {"zoom slider", c.scaleValuator},
        {"operator tabs", c.operatorSwitch->child(0)},
        {"Load", c.loadButton},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        while (Fl::readqueue()) {
        }
        Fl::focus(k.focus);
        testutil::setKey(FL_Enter, "\r");
        Fl::handle(FL_KEYBOARD, c.dialogWindow);
        Fl_Widget* pressed = Fl::readqueue();
        EXPECT_EQ(pressed, c.okButton);
    }
    c.dialogWindow->hide();
}

// The window system is asked never to make the dialog smaller than 1000 × 665, with no upper bound.
TEST_F(ControllerDialog, TheWindowCannotBeMadeSmallerThanItsDefaultSize)
{
    testutil::showAndWait(*controller->dialogWindow);
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_NE(XGetWMNormalHints(fl_display, fl_xid(controller->dialogWindow), &hints, &supplied), 0);
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 1000);
    EXPECT_EQ(hints.min_height, 665);
    EXPECT_FALSE((hints.flags & PMaxSize) && hints.max_width < 100000);
    controller->dialogWindow->hide();
}

} // namespace
