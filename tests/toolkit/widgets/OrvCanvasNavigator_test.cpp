#include "toolkit/widgets/OrvCanvasNavigator.h"

#include <gtest/gtest.h>

// Fitting, re-centring and the selection setters of the navigator; no events, no display.

namespace {

class Navigator : public OrvCanvasNavigator {
public:
    using OrvCanvasNavigator::OrvCanvasNavigator;

protected:
    void draw() override {}
};

// The dialog's navigator with a down box, made 4 pixels larger for an inner area of 215 × 130
// whose top-left corner is (97, 7).
constexpr int kInnerX = 97;
constexpr int kInnerY = 7;

struct FitCase {
    const char* what;
    int cw, ch;
    OrvCanvas::Area area;
};

// Fitting by the wrong side, rounding instead of integer division, or centring without integer
// halving (or without the box insets) fails one of these.
const FitCase kFits[] = {
    {"wide: full width, centred vertically", 4000, 2000, {kInnerX, kInnerY + 11, 215, 107}},
    {"tall: full height, centred horizontally", 2000, 4000, {kInnerX + 75, kInnerY, 65, 130}},
    {"the inner area's own shape", 430, 260, {kInnerX, kInnerY, 215, 130}},
    {"a single row", 1000, 1, {kInnerX, kInnerY + 65, 215, 0}},
    {"larger than an int's worth of products", 2000000000, 1000000000, {kInnerX, kInnerY + 11, 215, 107}},
};

TEST(CanvasNavigatorTest, FitsTheContentIntoTheInnerArea)
{
    for (const FitCase& c : kFits) {
        SCOPED_TRACE(c.what);
        Navigator nav(95, 5, 219, 134);
        nav.box(FL_DOWN_BOX);
        nav.contentWidth = c.cw;
        nav.contentHeight = c.ch;
        nav.scale(1.0);
        EXPECT_EQ(nav.contentArea.x, c.area.x);
        EXPECT_EQ(nav.contentArea.y, c.area.y);
        EXPECT_EQ(nav.contentArea.w, c.area.w);
        EXPECT_EQ(nav.contentArea.h, c.area.h);
    }
}

TEST(CanvasNavigatorTest, WithoutContentScaleKeepsTheArea)
{
    // Fitting 0 × 0 would divide by zero.
    Navigator nav(95, 5, 219, 134);
    nav.box(FL_DOWN_BOX);
    nav.contentWidth = 4000;
    nav.contentHeight = 2000;
    nav.scale(1.0);
    nav.contentWidth = 0;
    nav.contentHeight = 0;
    nav.scale(1.0);
    EXPECT_EQ(nav.contentArea.y, kInnerY + 11);
    EXPECT_EQ(nav.contentArea.w, 215);
    EXPECT_EQ(nav.contentArea.h, 107);
}

TEST(CanvasNavigatorTest, ResizeRecentresKeepingTheSize)
{
    // A resize that refits, or forgets to move the area with the widget, fails here.
    Navigator nav(95, 5, 219, 134);
    nav.box(FL_DOWN_BOX);
    nav.contentWidth = 4000;
    nav.contentHeight = 2000;
    nav.scale(1.0);
    int resized = 0;
    nav.sig_resized.connect([&resized] { ++resized; });
    nav.resize(10, 20, 300, 200);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(nav.contentArea.w, 215);
    EXPECT_EQ(nav.contentArea.h, 107);
    EXPECT_EQ(nav.contentArea.x, 12 + (296 - 215) / 2);
    EXPECT_EQ(nav.contentArea.y, 22 + (196 - 107) / 2);
}

TEST(CanvasNavigatorTest, SelectionSettersDamageOnlyOnChange)
{
    // Damaging on every call would redraw the navigator at each scroll step of the preview even
    // when the box does not move; not damaging on a change would leave the box behind.
    Navigator nav(0, 0, 100, 100);
    nav.selection_x(0.25);
    nav.selection_y(0.5);
    nav.selection_size(0.5, 0.25);
    const struct {
        const char* what;
        void (*set)(OrvCanvasNavigator&);
        bool damaged;
    } kCases[] = {
        {"same left", [](OrvCanvasNavigator& n) { n.selection_x(0.25); }, false},
        {"new left", [](OrvCanvasNavigator& n) { n.selection_x(0.3); }, true},
        {"same top", [](OrvCanvasNavigator& n) { n.selection_y(0.5); }, false},
        {"new top", [](OrvCanvasNavigator& n) { n.selection_y(0.1); }, true},
        {"same size", [](OrvCanvasNavigator& n) { n.selection_size(0.5, 0.25); }, false},
        {"new width only", [](OrvCanvasNavigator& n) { n.selection_size(0.4, 0.25); }, true},
        {"new height only", [](OrvCanvasNavigator& n) { n.selection_size(0.4, 0.2); }, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        nav.clear_damage();
        c.set(nav);
        EXPECT_EQ(nav.damage(), c.damaged ? FL_DAMAGE_ALL : 0);
    }
    EXPECT_EQ(nav.selection.left, 0.3);
    EXPECT_EQ(nav.selection.top, 0.1);
    EXPECT_EQ(nav.selection.width, 0.4);
    EXPECT_EQ(nav.selection.height, 0.2);
}

TEST(CanvasNavigatorTest, DrawingClampsTheStoredSelection)
{
    // The emitted and stored selection may leave the content; drawing pulls it back (and stores it).
    const struct {
        const char* what;
        OrvCanvasNavigator::Selection in, out;
    } kCases[] = {
        {"past the right and bottom edges", {0.9, 0.8, 0.25, 0.5}, {0.75, 0.5, 0.25, 0.5}},
        {"before the left and top edges", {-0.1, -2.0, 0.5, 0.5}, {0.0, 0.0, 0.5, 0.5}},
        {"larger than the content", {0.2, 0.3, 1.5, 2.0}, {0.0, 0.0, 1.0, 1.0}},
        {"negative size", {0.2, 0.3, -0.5, -0.1}, {0.2, 0.3, 0.0, 0.0}},
        {"inside", {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        Navigator nav(0, 0, 100, 100);
        nav.selection = c.in;
        nav.draw_selection_box(); // no window: clamps only
        EXPECT_EQ(nav.selection.left, c.out.left);
        EXPECT_EQ(nav.selection.top, c.out.top);
        EXPECT_EQ(nav.selection.width, c.out.width);
        EXPECT_EQ(nav.selection.height, c.out.height);
    }
}

} // namespace
