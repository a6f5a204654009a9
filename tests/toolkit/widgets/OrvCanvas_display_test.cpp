#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/e_size.h"
#include "toolkit/widgets/OrvCanvasNavigator.h"
#include "toolkit/widgets/OrvCanvasScroll.h"

// The canvases driven with mouse and key events in shown windows.

namespace {

// ---- scrolling canvas ----

// Canvas at (20, 20), 659 × 659 with a down box: inner area (22, 22, 655, 655). Content 1000 × 1000
// at zoom 1 shows both bars: picture (22, 22, 639, 639), horizontal bar from y 661, vertical from x 661.
constexpr int kPic = 22;
constexpr int kBar = 661;

class ScrollEventTest : public ::testing::Test {
protected:
    ScrollEventTest() : window(700, 700)
    {
        canvas = new OrvCanvasScroll(20, 20, 659, 659);
        canvas->box(FL_DOWN_BOX);
        canvas->end();
        window.end();
        canvas->contentWidth = 1000;
        canvas->contentHeight = 1000;
        canvas->scale(1.0);
        canvas->sig_scrollX.connect([this](double) { log += 'x'; });
        canvas->sig_scrollY.connect([this](double) { log += 'y'; });
        canvas->sig_viewChanged.connect([this] { log += 'V'; });
        canvas->sig_resized.connect([this](double, double, double, double) { log += 'R'; });
        canvas->sig_scale.connect([this](double) { log += 'S'; });
        testutil::showAndWait(window);
    }
    ~ScrollEventTest() override { window.hide(); }

    // Sends a mouse event to the window as the event loop would, so that FLTK's routing (the pushed
    // widget gets the drag and the release) takes part.
    int send(int event, int x, int y, int button = FL_LEFT_MOUSE)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_x_root = window.x() + x;
        Fl::e_y_root = window.y() + y;
        Fl::e_keysym = FL_Button + button;
        Fl::e_state = (event == FL_PUSH || event == FL_DRAG) ? FL_BUTTON(button) : 0;
        return Fl::handle(event, &window);
    }
    // Sends a mouse event to the canvas alone, for its own result.
    int direct(int event, int x, int y, int button = FL_LEFT_MOUSE)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_keysym = FL_Button + button;
        inDirect = true;
        const int used = canvas->handle(event);
        inDirect = false;
        return used;
    }

    fltk::Fl_Double_Window window;
    OrvCanvasScroll* canvas = nullptr;
    std::string log;
    bool inDirect = false;
};

TEST_F(ScrollEventTest, ClickWithoutMovementEmitsNothing)
{
    // A click must not re-render the preview (the controller recomputes on every view change).
    send(FL_PUSH, 300, 300);
    send(FL_RELEASE, 300, 300);
    EXPECT_EQ(log, "");
}

TEST_F(ScrollEventTest, DragPansAndTheReleaseEndsTheNavigation)
{
    // The picture follows the mouse: moving it 10 left and 20 up shows content further right and
    // down. A pan against the mouse, a drag step that also ends the navigation, or a release that
    // forgets to, fails here.
    canvas->scroll_x(0.2);
    canvas->scroll_y(0.2);
    log.clear();
    send(FL_PUSH, 300, 300);
    send(FL_DRAG, 290, 280);
    EXPECT_EQ(canvas->offsetX, 210);
    EXPECT_EQ(canvas->offsetY, 220);
    EXPECT_EQ(log, "xyxy");
    send(FL_DRAG, 280, 280);
    EXPECT_EQ(canvas->offsetX, 220);
    send(FL_RELEASE, 280, 280);
    EXPECT_EQ(canvas->offsetX, 220);
    EXPECT_EQ(canvas->offsetY, 220);
    EXPECT_EQ(log, "xyxyxyxyxyxyV");
}

TEST_F(ScrollEventTest, DragReleasedOffThePictureIsNotHandled)
{
    // The release left of the picture is not the canvas's; the next press starts afresh, so its own
    // click emits nothing (a dragging flag left set would pan and end a navigation there).
    send(FL_PUSH, 300, 300);
    send(FL_DRAG, 290, 290);
    log.clear();
    EXPECT_EQ(direct(FL_RELEASE, 10, 300), 0);
    EXPECT_EQ(log, "");
    send(FL_PUSH, 300, 300);
    send(FL_RELEASE, 300, 300);
    EXPECT_EQ(log, "");
}

TEST_F(ScrollEventTest, MouseReportsScaledContentPixels)
{
    // Only what the synthetic events cause: the server's own pointer may rest over the window.
    std::vector<std::pair<int, int>> seen;
    canvas->sig_mouse.connect([this, &seen](int x, int y) {
        if (inDirect) {
            seen.emplace_back(x, y);
        }
    });
    canvas->scroll_x(0.2);
    canvas->scroll_y(0.1);
    direct(FL_ENTER, kPic + 8, kPic + 18);
    direct(FL_MOVE, kPic + 9, kPic + 18);
    // Content smaller than the view is centred: the offset is 0 and the picture starts later.
    canvas->contentWidth = 300;
    canvas->contentHeight = 200;
    canvas->scale(1.0);
    direct(FL_MOVE, canvas->imageArea.x + 5, canvas->imageArea.y + 7);
    // Outside the picture: not reported, not used.
    EXPECT_EQ(direct(FL_MOVE, canvas->imageArea.x - 1, canvas->imageArea.y + 7), 0);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{208, 118}, {209, 118}, {5, 7}}));
}

TEST_F(ScrollEventTest, PlusAndMinusKeysZoom)
{
    // "+" then "-" returns to exactly 1 (0.8 · 1.25 rounds to 1.0 in double); each zoom reports the
    // new view for the controller's preview resize, after the layout.
    const struct {
        const char* what;
        const char* text;
        int used;
        double scale;
        const char* log;
    } kCases[] = {
        {"plus", "+", 1, 1.25, "SxyR"},
        {"minus", "-", 1, 1.0, "SxyR"},
        {"other text", "*", 0, 1.0, ""},
        {"two characters", "++", 0, 1.0, ""},
    };
    Fl::e_x = 300;
    Fl::e_y = 300;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        log.clear();
        testutil::setKey(c.text[0], c.text);
        EXPECT_EQ(canvas->handle(FL_KEYUP), c.used);
        EXPECT_EQ(canvas->scale(), c.scale);
        EXPECT_EQ(log, c.log);
    }
    EXPECT_EQ(canvas->scaledWidth, 1000);
}

TEST_F(ScrollEventTest, WithoutContentEverythingIsIgnored)
{
    canvas->contentWidth = 0;
    EXPECT_EQ(direct(FL_PUSH, 300, 300), 0);
    testutil::setKey('+', "+");
    EXPECT_EQ(canvas->handle(FL_KEYUP), 0);
    EXPECT_EQ(canvas->scale(), 1.0);
}

TEST_F(ScrollEventTest, KnobDragStrayingOntoThePictureKeepsScrolling)
{
    // The vertical knob is grabbed and the mouse drifts left over the picture: the bar keeps the
    // drag (a pan would move the view sideways) and gets the release, which ends the navigation.
    send(FL_PUSH, kBar + 8, 100);
    send(FL_DRAG, kBar + 8, 150);
    const int afterFirstStep = canvas->offsetY;
    EXPECT_GT(afterFirstStep, 0);
    EXPECT_EQ(log.back(), 'V');
    send(FL_DRAG, 600, 200);
    EXPECT_GT(canvas->offsetY, afterFirstStep);
    EXPECT_EQ(canvas->offsetY, canvas->verticalBar().value());
    EXPECT_EQ(canvas->offsetX, 0);
    log.clear();
    send(FL_RELEASE, 600, 200);
    EXPECT_EQ(log, "yV");
    EXPECT_EQ(log.find('x'), std::string::npos);
}

TEST_F(ScrollEventTest, ArrowReleasedOffTheBarStopsRepeating)
{
    // Holding the down arrow scrolls by 16 and repeats; a release elsewhere must still reach the bar,
    // or the arrow would repeat until the next release on it.
    send(FL_PUSH, kBar + 8, kBar - 8);
    EXPECT_EQ(canvas->offsetY, 16);
    send(FL_RELEASE, 300, 300);
    testutil::pump(0.7);
    EXPECT_EQ(canvas->offsetY, 16);
}

TEST_F(ScrollEventTest, TheCornerBelongsToNeitherBar)
{
    EXPECT_EQ(direct(FL_PUSH, kBar + 8, kBar + 8), 0);
    EXPECT_EQ(direct(FL_RELEASE, kBar + 8, kBar + 8), 0);
    EXPECT_EQ(log, "");
}

TEST_F(ScrollEventTest, LiveResizeReportsEveryLayoutAndOneFinalOne)
{
    // The controller skips its expensive preview resize while fltk::e_size is 1; the canvas must
    // report every layout so that the one after the drag, with the flag 0, reaches it at the final
    // size.
    std::vector<std::pair<int, int>> layouts; // (e_size, visibleWidth)
    canvas->sig_resized.connect([this, &layouts](double, double, double, double) {
        layouts.emplace_back(int(fltk::e_size), canvas->visibleWidth);
    });
    window.resizable(canvas);
    testutil::systemResize(window, 740, 700);
    testutil::systemResize(window, 760, 700);
    testutil::pump(0.5);
    ASSERT_FALSE(layouts.empty());
    EXPECT_EQ(layouts.back(), std::make_pair(0, 760 - 41 - 4 - 16));
    for (std::size_t i = 0; i + 1 < layouts.size(); ++i) {
        EXPECT_EQ(layouts[i].first, 1) << "layout " << i;
    }
}

// ---- navigator ----

// Paints the content area dark blue and the selection box over it, as the picture widget does.
class PaintedNavigator : public OrvCanvasNavigator {
public:
    using OrvCanvasNavigator::OrvCanvasNavigator;

protected:
    void draw() override
    {
        erase_selection_box();
        draw_box();
        draw_box(FL_FLAT_BOX, contentArea.x, contentArea.y, contentArea.w, contentArea.h,
                 fl_rgb_color(0, 0, 128));
        if (boxShown) {
            draw_selection_box();
        }
    }
};

// Navigator at (95, 5), 219 × 134, down box: inner (97, 7, 215, 130). Content 4000 × 2000 fills
// (97, 18, 215, 107). Selection 0.2 × 0.4 of the content.
constexpr int kAx = 97;
constexpr int kAy = 18;
constexpr int kAw = 215;
constexpr int kAh = 107;

class NavigatorEventTest : public ::testing::Test {
protected:
    NavigatorEventTest() : window(400, 200)
    {
        nav = new PaintedNavigator(95, 5, 219, 134);
        nav->box(FL_DOWN_BOX);
        window.end();
        nav->contentWidth = 4000;
        nav->contentHeight = 2000;
        nav->scale(1.0);
        nav->selection_size(0.2, 0.4);
        nav->sig_selectionMoved.connect([this](double l, double t) {
            log += 'M';
            moved.emplace_back(l, t);
        });
        nav->sig_boxShown.connect([this] { log += 'S'; });
        nav->sig_boxHidden.connect([this] { log += 'H'; });
        nav->sig_selectionDone.connect([this] { log += 'D'; });
        testutil::showAndWait(window);
    }
    ~NavigatorEventTest() override { window.hide(); }

    int send(int event, int x, int y, int button = FL_LEFT_MOUSE)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_keysym = FL_Button + button;
        return nav->handle(event);
    }
    void click(int x, int y, int button)
    {
        EXPECT_EQ(send(FL_PUSH, x, y, button), 1);
        EXPECT_EQ(send(FL_RELEASE, x, y, button), 1);
    }
    // The box centred on content-area pixel (px, py).
    static std::pair<double, double> centredAt(int px, int py)
    {
        return {double(px) / kAw - 0.5 * 0.2, double(py) / kAh - 0.5 * 0.4};
    }

    fltk::Fl_Double_Window window;
    PaintedNavigator* nav = nullptr;
    std::string log;
    std::vector<std::pair<double, double>> moved;
};

TEST_F(NavigatorEventTest, LeftClickPlacesTheBoxCentredOnTheMouse)
{
    // The press alone changes nothing; the release shows the box, reports it and ends the selection.
    EXPECT_EQ(send(FL_PUSH, kAx + 100, kAy + 50), 1);
    EXPECT_EQ(log, "");
    EXPECT_FALSE(nav->boxShown);
    EXPECT_EQ(send(FL_RELEASE, kAx + 100, kAy + 50), 1);
    EXPECT_TRUE(nav->boxShown);
    EXPECT_EQ(log, "SMD");
    EXPECT_EQ(moved, (std::vector<std::pair<double, double>>{centredAt(100, 50)}));
    EXPECT_EQ(nav->selection.left, centredAt(100, 50).first);
}

TEST_F(NavigatorEventTest, BoxPlacedAtTheRightEdgeIsClampedWhenDrawn)
{
    // The emitted left edge lies past 1 − width (the controller clamps on its side); drawing pulls
    // the stored value back and draws the box against the content's right edge.
    click(kAx + kAw - 1, kAy + 50, FL_LEFT_MOUSE);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_GT(moved[0].first, 0.8);
    std::unique_ptr<unsigned char[]> rgb(testutil::readWindow(window));
    EXPECT_EQ(nav->selection.left, 1.0 - 0.2);
    // Box from x = int(97 + 215 · 0.8 + 0.5) = 269, 43 wide: its right edge is column 311, the
    // content's last one; a column inside the box keeps the content's colour.
    auto pixel = [&rgb, this](int x, int y) {
        const unsigned char* p = rgb.get() + 3 * (y * window.w() + x);
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    const int background = 0x000080;
    const int row = kAy + 60; // inside the box's rows
    EXPECT_EQ(pixel(290, row), background);
    EXPECT_NE(pixel(311, row), background);
    EXPECT_NE(pixel(269, row), background);
    EXPECT_EQ(pixel(268, row), background);
}

TEST_F(NavigatorEventTest, RightClicksInsideTheBoxMoveIt)
{
    // Right click inside starts the move (no signal), every mouse move reports the box, and the second
    // right click ends it with one selection-done. A done per move would re-render the preview at
    // every mouse step.
    click(kAx + 100, kAy + 50, FL_LEFT_MOUSE);
    log.clear();
    moved.clear();
    click(kAx + 100, kAy + 50, FL_RIGHT_MOUSE);
    EXPECT_TRUE(nav->moving);
    EXPECT_EQ(log, "");
    send(FL_MOVE, kAx + 120, kAy + 60);
    send(FL_MOVE, kAx + 130, kAy + 70);
    click(kAx + 130, kAy + 70, FL_RIGHT_MOUSE);
    EXPECT_FALSE(nav->moving);
    EXPECT_EQ(log, "MMMD");
    EXPECT_EQ(moved, (std::vector<std::pair<double, double>>{centredAt(120, 60), centredAt(130, 70),
                                                             centredAt(130, 70)}));
    // After the move plain mouse movement leaves the box alone.
    send(FL_MOVE, kAx + 10, kAy + 10);
    EXPECT_EQ(log, "MMMD");
}

TEST_F(NavigatorEventTest, RightClicksOutsideTheBoxHideAndPlaceIt)
{
    click(kAx + 100, kAy + 50, FL_LEFT_MOUSE);
    log.clear();
    // The box spans 0.2 · 215 = 43 pixels around x 100; 20 is well outside.
    click(kAx + 20, kAy + 50, FL_RIGHT_MOUSE);
    EXPECT_FALSE(nav->boxShown);
    EXPECT_EQ(log, "H");
    // With no box shown a right click places it like a left one.
    click(kAx + 20, kAy + 50, FL_RIGHT_MOUSE);
    EXPECT_TRUE(nav->boxShown);
    EXPECT_EQ(log, "HSMD");
    EXPECT_EQ(moved.back(), centredAt(20, 50));
}

TEST_F(NavigatorEventTest, OtherButtonsAndTheOutsideDoNothing)
{
    click(kAx + 100, kAy + 50, FL_MIDDLE_MOUSE);
    EXPECT_FALSE(nav->boxShown);
    // The inner area above the content (y 7 to 17) is outside the content area.
    EXPECT_EQ(send(FL_PUSH, kAx + 100, kAy - 3), 0);
    EXPECT_EQ(send(FL_RELEASE, kAx + 100, kAy - 3), 0);
    EXPECT_EQ(send(FL_PUSH, kAx + kAw, kAy + 50), 0);
    EXPECT_EQ(log, "");
}

} // namespace
