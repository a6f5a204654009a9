/*
 * Checks how the toolkit's windows lay out their contents when the window system or the program
 * resizes them, and when they emit their close and activate signals. The live-resize fixture shows
 * a window filled by a resizable recorder. Its tests resize that window, pump FLTK's event loop so
 * that events and timers can run, then compare the recorded widths and flags. The signal tests
 * call the window's callback or handle() directly and count emissions.
 */
#include "toolkit/fltk/Fl_Window.h"

#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/e_size.h"

namespace {

struct Layout {
    int w;
    int flag;
    bool operator==(const Layout& o) const { return w == o.w && flag == o.flag; }
};

std::ostream& operator<<(std::ostream& os, const Layout& l)
{
    return os << "(" << l.w << ", e_size " << l.flag << ")";
}

// Records every layout it is given, with the live-resize flag at that moment.
class LayoutRecorder : public ::Fl_Box {
public:
    using ::Fl_Box::Fl_Box;
    void resize(int x, int y, int w, int h) override
    {
        // Logged before the base class acts, so the entry has the flag as it stood when the layout
        // arrived. The height is dropped, so a change of height alone would look like a repeated
        // width.
        layouts.push_back({w, int(fltk::e_size)});
        ::Fl_Box::resize(x, y, w, h);
    }
    std::vector<Layout> layouts;
};

class LiveResizeTest : public ::testing::Test {
protected:
    LiveResizeTest() : window(300, 200), recorder(0, 0, 300, 200)
    {
        window.end();
        window.resizable(&recorder);
        testutil::showAndWait(window);
        // Showing the window may itself lay out the recorder; clearing here leaves only what a
        // test causes.
        recorder.layouts.clear();
    }
    ~LiveResizeTest() override { window.hide(); }

    // What a window manager does during a drag: the window system resizes the window.
    void systemResize(int w, int h) { testutil::systemResize(window, w, h); }

    // Must come before the recorder: constructing the window makes it the current group, so the
    // recorder becomes its child until end(). Destruction runs in reverse, which detaches the
    // recorder before the window deletes its remaining children.
    fltk::Fl_Double_Window window;
    LayoutRecorder recorder;
};

TEST_F(LiveResizeTest, EndingAtANewSizeLaysOutTwiceAfterTheDrag)
{
    systemResize(340, 220);
    systemResize(360, 230);
    EXPECT_EQ(fltk::e_size, 1);
    EXPECT_EQ(recorder.layouts, (std::vector<Layout>{{340, 1}, {360, 1}}));
    recorder.layouts.clear();
    testutil::pump(0.5);
    // One pixel narrower still under the flag, then the one full layout at the final size.
    EXPECT_EQ(recorder.layouts, (std::vector<Layout>{{359, 1}, {360, 0}}));
    EXPECT_EQ(fltk::e_size, 0);
    EXPECT_EQ(window.w(), 360);
    // Pumps again to catch a late timer that would add a third layout.
    testutil::pump(0.4);
    EXPECT_EQ(recorder.layouts.size(), 2u); // and nothing more
}

TEST_F(LiveResizeTest, EndingAtTheStartSizeLaysOutNoMore)
{
    systemResize(340, 220);
    systemResize(300, 200);
    recorder.layouts.clear();
    testutil::pump(0.5);
    EXPECT_TRUE(recorder.layouts.empty());
    EXPECT_EQ(fltk::e_size, 0);
}

TEST_F(LiveResizeTest, ProgramResizeIsNoLiveResize)
{
    window.resize(window.x(), window.y(), 320, 210);
    testutil::pump(0.4);
    EXPECT_EQ(fltk::e_size, 0);
    EXPECT_EQ(recorder.layouts, (std::vector<Layout>{{320, 0}}));
}

TEST(WindowSignalsTest, DefaultCallbackEmitsCloseThenHides)
{
    fltk::Fl_Window window(100, 80);
    window.end();
    int closed = 0;
    window.sig_close.connect([&closed, &window] {
        EXPECT_TRUE(window.shown()); // before FLTK's close handling
        ++closed;
    });
    testutil::showAndWait(window);
    window.do_callback();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(window.shown());
}

TEST(WindowSignalsTest, FocusOfATopLevelWindowActivates)
{
    fltk::Fl_Window window(100, 80);
    fltk::Fl_Window inner(10, 10, 40, 40);
    inner.end();
    window.end();
    int activated = 0;
    int innerActivated = 0;
    window.sig_activate.connect([&activated] { ++activated; });
    inner.sig_activate.connect([&innerActivated] { ++innerActivated; });
    window.handle(FL_FOCUS);
    inner.handle(FL_FOCUS); // not top-level
    Fl::belowmouse(nullptr);
    window.handle(FL_MOVE);
    // One emission for the focus, one for the move sent while no widget was below the mouse.
    EXPECT_EQ(activated, 2);
    EXPECT_EQ(innerActivated, 0);
    window.remove(inner);
}

} // namespace
