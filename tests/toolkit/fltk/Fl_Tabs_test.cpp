/*
 * Exercises changing pages by mouse, arrow keys, shortcut and program on tabs inside a shown
 * window. Signal and callback write into one trace string, which shows that the callback runs
 * before sig_tabChanged, and that a shortcut runs the callback alone. Mouse tests find a tab's
 * position with tabCentre() rather than assume label widths, then pass events to the tabs through
 * mouse().
 */
#include "toolkit/fltk/Fl_Tabs.h"

#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Double_Window.h"

namespace {

class TabsTest : public ::testing::Test {
protected:
    // Construction order builds the widget tree: the tabs are made while the window is the current
    // group, and the pages while the tabs are. Each page is ended at once, or the next would
    // become its child.
    TabsTest() : window(400, 200), tabs(10, 10, 300, 150)
    {
        for (const char* label : {"Simplex", "Receptor", "&Compressor"}) {
            pages[count++] = new ::Fl_Group(10, 35, 300, 100, label);
            pages[count - 1]->end();
        }
        tabs.end();
        window.end();
        // The first page is chosen before signal and callback are connected, so the setup leaves
        // nothing in trace.
        tabs.value(pages[0]);
        tabs.sig_tabChanged.connect(
            [this](::Fl_Widget* page) { trace += "s:" + std::string(page->label()) + " "; });
        tabs.callback(
            +[](::Fl_Widget*, void* t) { *static_cast<std::string*>(t) += "cb "; }, &trace);
        testutil::showAndWait(window);
    }
    ~TabsTest() override { window.hide(); }

    // The middle of the tab of `page`, found through which().
    int tabCentre(::Fl_Widget* page)
    {
        // Scans the tab row pixel by pixel and keeps the first and last hit. Hits from 40 to 79
        // give 59; a page with no tab there gives -1.
        int first = -1;
        int last = -1;
        for (int x = tabs.x(); x < tabs.x() + tabs.w(); ++x) {
            if (tabs.which(x, tabs.y() + 10) == page) {
                first = first < 0 ? x : first;
                last = x;
            }
        }
        return (first + last) / 2;
    }
    int mouse(int event, int x, int y)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        return tabs.handle(event);
    }

    fltk::Fl_Double_Window window;
    fltk::Fl_Tabs tabs;
    ::Fl_Group* pages[3] = {};
    int count = 0;
    std::string trace;
};

TEST_F(TabsTest, ClickChangesThePageOnRelease)
{
    const int x = tabCentre(pages[1]);
    ASSERT_GT(x, tabCentre(pages[0]));
    EXPECT_EQ(mouse(FL_PUSH, x, 20), 1);
    EXPECT_EQ(tabs.push(), pages[1]);
    // The press merely marks the tab, readable through push(); the page changes on the release,
    // which also clears the mark.
    EXPECT_EQ(trace, ""); // not on the press
    EXPECT_EQ(mouse(FL_RELEASE, x, 20), 1);
    EXPECT_EQ(trace, "cb s:Receptor ");
    EXPECT_EQ(tabs.value(), pages[1]);
    EXPECT_EQ(tabs.push(), nullptr);
    // The tab of the page already shown: nothing.
    trace.clear();
    mouse(FL_PUSH, x, 20);
    mouse(FL_RELEASE, x, 20);
    EXPECT_EQ(trace, "");
}

TEST_F(TabsTest, PressBelowTheTabRowGoesToThePage)
{
    // 21 pixels down is already below the tabs, though the pages start at 25.
    EXPECT_EQ(tabs.which(tabCentre(pages[1]), tabs.y() + 21), nullptr);
    mouse(FL_PUSH, tabCentre(pages[1]), tabs.y() + 60);
    EXPECT_EQ(tabs.push(), nullptr);
    EXPECT_EQ(tabs.value(), pages[0]);
    EXPECT_EQ(tabs.which(tabs.x() + tabs.w() - 2, tabs.y() + 5), nullptr); // past the last tab
}

TEST_F(TabsTest, LeftAndRightKeys)
{
    // The steps build on one another: pages 0, 1, 2, 2, 1. At either end the key is refused with 0
    // and nothing is reported.
    struct {
        const char* what;
        int key;
        int result;
        int page;
        const char* trace;
    } const kSteps[] = {
        {"left on the first page", FL_Left, 0, 0, ""},
        {"right", FL_Right, 1, 1, "cb s:Receptor "},
        {"right again", FL_Right, 1, 2, "cb s:&Compressor "},
        {"right on the last page", FL_Right, 0, 2, ""},
        {"left", FL_Left, 1, 1, "cb s:Receptor "},
    };
    for (const auto& s : kSteps) {
        SCOPED_TRACE(s.what);
        trace.clear();
        testutil::setKey(s.key, "");
        EXPECT_EQ(tabs.handle(FL_KEYBOARD), s.result);
        EXPECT_EQ(tabs.value(), pages[s.page]);
        EXPECT_EQ(trace, s.trace);
    }
}

TEST_F(TabsTest, ShortcutShowsThePageWithoutTheSignal)
{
    // FLTK's underline shortcuts are case-sensitive on X11: the label's "C" is typed with Shift.
    testutil::setKey('c', "C");
    Fl::e_state = FL_ALT | FL_SHIFT;
    EXPECT_EQ(tabs.handle(FL_SHORTCUT), 1);
    // The modifier state is global to FLTK; left set, it would affect later events.
    Fl::e_state = 0;
    EXPECT_EQ(tabs.value(), pages[2]);
    EXPECT_EQ(trace, "cb ");
}

TEST_F(TabsTest, PageChangeRepacks)
{
    // 25 + 140 = 165 exceeds the 150 the tabs were built with, so the height has to grow for this
    // to pass.
    pages[2]->size(300, 140);
    tabs.value(pages[2]);
    EXPECT_EQ(tabs.h(), 25 + 140);
    EXPECT_EQ(pages[2]->y(), tabs.y() + 25);
}

} // namespace
