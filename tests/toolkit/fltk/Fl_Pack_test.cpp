/*
 * Checks how the pack derives its own size and its children's positions from margins, spacing and
 * visible children, and how the tabs build on the same packing. Tests close the group, fill it
 * with boxes of given shapes through the fixture's fill(), then call resize(), after which
 * positions and sizes are read. For a pack the requested width and height are replaced by the
 * packed ones; for tabs they act as a lower limit. The last test covers which page value() settles
 * on and how the height follows it.
 */
#include "toolkit/fltk/Fl_Pack.h"

#include <memory>
#include <vector>

#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

#include "toolkit/fltk/Fl_Tabs.h"

namespace {

struct ChildShape {
    int w;
    int h;
    bool visible;
};

// Margins and spacing count along the packing direction; across it the largest visible child
// decides. The vertical case with a hidden child gives 10 + 20 + 5 + 30 + 0 = 65 high and 40 wide,
// not 90. The horizontal one gives 2 + 10 + 4 + 20 + 3 = 39 wide and 12 high.
struct PackCase {
    const char* what;
    int type;
    int leading;
    int trailing;
    int spacing;
    std::vector<ChildShape> children;
    int expectedW;
    int expectedH;
};

// A pack that keeps the requested size, counts hidden children or keeps the last spacing is
// caught by one of these sizes.
const PackCase kPackCases[] = {
    {"empty vertical", fltk::Fl_Pack::VERTICAL, 3, 4, 9, {}, 0, 7},
    {"empty horizontal", fltk::Fl_Pack::HORIZONTAL, 3, 4, 9, {}, 7, 0},
    {"all hidden", fltk::Fl_Pack::VERTICAL, 3, 4, 9, {{40, 10, false}, {50, 20, false}}, 0, 7},
    {"vertical with a hidden child between",
     fltk::Fl_Pack::VERTICAL,
     10,
     0,
     5,
     {{40, 20, true}, {90, 15, false}, {30, 30, true}},
     40,
     65},
    {"horizontal with margins",
     fltk::Fl_Pack::HORIZONTAL,
     2,
     3,
     4,
     {{10, 8, true}, {20, 12, true}, {5, 30, false}},
     39,
     12},
};

class PackTest : public ::testing::Test {
protected:
    // Children are owned by the pack once added.
    std::vector<::Fl_Widget*> fill(::Fl_Group& pack, const std::vector<ChildShape>& shapes)
    {
        // The result lists the boxes in the order of the shapes, so a test can address a child by
        // its index.
        std::vector<::Fl_Widget*> made;
        for (const ChildShape& s : shapes) {
            ::Fl_Widget* box = new Fl_Box(0, 0, s.w, s.h);
            if (!s.visible) {
                box->hide();
            }
            pack.add(box);
            made.push_back(box);
        }
        return made;
    }
};

TEST_F(PackTest, TakesThePackedSize)
{
    for (const PackCase& c : kPackCases) {
        SCOPED_TRACE(c.what);
        fltk::Fl_Pack pack(7, 9, 500, 500);
        // A new group stays FLTK's current group until end(), and widgets built meanwhile join it
        // by themselves. Closing it first leaves the adding to fill().
        pack.end();
        pack.type(uchar(c.type));
        pack.leading_margin = c.leading;
        pack.trailing_margin = c.trailing;
        pack.spacing = c.spacing;
        fill(pack, c.children);
        // The request is larger than any expected size, so a pack that simply accepted it would
        // fail.
        pack.resize(7, 9, 500, 500);
        EXPECT_EQ(pack.x(), 7);
        EXPECT_EQ(pack.y(), 9);
        EXPECT_EQ(pack.w(), c.expectedW);
        EXPECT_EQ(pack.h(), c.expectedH);
    }
}

TEST_F(PackTest, HiddenChildSitsWhereTheNextVisibleOneGoes)
{
    fltk::Fl_Pack pack(0, 100, 10, 10);
    pack.end();
    pack.leading_margin = 10;
    pack.spacing = 5;
    const std::vector<::Fl_Widget*> c = fill(pack, {{40, 20, true}, {90, 15, false}, {30, 30, true}});
    pack.resize(0, 100, 10, 10);
    EXPECT_EQ(c[0]->y(), 110);
    // 110 + 20 + 5 = 135. The hidden box takes neither room nor spacing, so the next visible one
    // lands on the same spot.
    EXPECT_EQ(c[1]->y(), 135);
    EXPECT_EQ(c[2]->y(), 135);
    EXPECT_EQ(c[2]->x(), 0);
    // Children keep their sizes: a pack never stretches.
    EXPECT_EQ(c[2]->w(), 30);
}

TEST_F(PackTest, NestedPacksSettleFirst)
{
    fltk::Fl_Pack outer(0, 0, 10, 10);
    // Built while outer is still the current group, so it becomes outer's first child without
    // add(). It is on the heap because outer deletes its children.
    fltk::Fl_Pack* row = new fltk::Fl_Pack(0, 0, 10, 10);
    row->type(fltk::Fl_Pack::HORIZONTAL);
    row->spacing = 2;
    row->end();
    outer.end();
    fill(*row, {{10, 5, true}, {20, 8, true}});
    fill(outer, {{15, 4, true}});
    outer.resize(0, 0, 1, 1);
    // The row settles at 10 + 2 + 20 = 32 by 8, and outer then stacks 8 + 4 = 12. Measured with
    // the row's initial 10 x 10, outer would come out 15 x 14.
    EXPECT_EQ(row->w(), 32);
    EXPECT_EQ(row->h(), 8);
    EXPECT_EQ(outer.w(), 32);
    EXPECT_EQ(outer.h(), 12);
}

TEST_F(PackTest, TabsKeepAtLeastTheRequestedSize)
{
    struct {
        const char* what;
        int requestW;
        int requestH;
        int expectedW;
        int expectedH;
    } const kCases[] = {
        {"smaller request: tab row, strip and page", 10, 10, 80, 25 + 40},
        {"larger request kept", 200, 300, 200, 300},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        fltk::Fl_Tabs tabs(0, 0, 1, 1);
        tabs.end();
        // The hidden page is the larger one: if it counted, the first case would give 120 x 115
        // instead of 80 x 65.
        const std::vector<::Fl_Widget*> pages = fill(tabs, {{80, 40, true}, {120, 90, false}});
        tabs.resize(0, 0, c.requestW, c.requestH);
        EXPECT_EQ(tabs.w(), c.expectedW);
        EXPECT_EQ(tabs.h(), c.expectedH);
        EXPECT_EQ(pages[0]->y(), 25);
    }
}

TEST_F(PackTest, TabsValueSettlesOnOneVisiblePage)
{
    fltk::Fl_Tabs tabs(0, 0, 1, 1);
    tabs.end();
    const std::vector<::Fl_Widget*> pages = fill(tabs, {{80, 40, false}, {120, 90, true}, {60, 20, true}});
    // Asking for the value also changes the pages: the first visible one is kept and the other
    // visible one gets hidden.
    EXPECT_EQ(tabs.value(), pages[1]);
    EXPECT_FALSE(pages[2]->visible());
    // The result tells whether the page changed: 1 for a new page, 0 for the one already shown.
    EXPECT_EQ(tabs.value(pages[2]), 1);
    EXPECT_EQ(tabs.value(pages[2]), 0);
    EXPECT_FALSE(pages[1]->visible());
    // value(page) re-packs: as tall as the page, and never below the size it had.
    EXPECT_EQ(tabs.h(), 25 + 20);
    // The height grows from 45 to 115 here and stays at 115 when the 20-pixel page returns.
    tabs.value(pages[1]);
    EXPECT_EQ(tabs.h(), 25 + 90);
    tabs.value(pages[2]);
    EXPECT_EQ(tabs.h(), 25 + 90);
    pages[2]->hide();
    EXPECT_EQ(tabs.value(), pages[2]); // none visible: the last one is shown
    EXPECT_TRUE(pages[2]->visible());
    fltk::Fl_Tabs empty(0, 0, 1, 1);
    empty.end();
    EXPECT_EQ(empty.value(), nullptr);
}

} // namespace
