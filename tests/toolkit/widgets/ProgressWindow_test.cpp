#include "toolkit/widgets/ProgressWindow.h"

#include <libintl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"
#include "pngWriter.h"

namespace {

enum class Call { Start, Done, Progress, Finish };

struct Step {
    Call call;
    long n;
    int displayed; // expected afterwards
    int pending;
};

struct SteppingCase {
    const char* what;
    int total;
    int steps;
    int increment;
    int totalAfterStart;
    std::vector<Step> calls;
};

// Faults each case catches:
// - 45 in 20: the total not rounded down to a multiple of the steps (the bar would never fill), or a
//   step size other than total / steps.
// - steps 0 with total 0: start() or update() dividing by zero, or a step taken without a total.
// - running ahead: more than one step per call, or done() treating n as an increment.
// - progress(0): the increment not counted (the bar would never move).
// - finish then start: a restart that keeps the old count.
// - steps 0 with a total: the step size 0 / 0 (a crash) instead of doing nothing.
const SteppingCase kSteppingCases[] = {
    {"45 tiles in 20 steps",
     45,
     20,
     1,
     40,
     {{Call::Start, 0, 0, 2}, {Call::Done, 1, 0, 1}, {Call::Done, 2, 2, 1}, {Call::Done, 4, 4, 1}}},
    {"steps 0 with total 0",
     0,
     0,
     1,
     0,
     {{Call::Start, 0, 0, 0}, {Call::Done, 5, 0, -5}, {Call::Progress, 0, 0, -6}}},
    {"a count ahead by L lowers pending by L per call, one step per call",
     40,
     20,
     1,
     40,
     {{Call::Start, 0, 0, 2}, {Call::Done, 6, 2, -2}, {Call::Done, 6, 4, -4}, {Call::Done, 6, 6, -4}}},
    {"progress(0) counts the increment",
     10,
     10,
     3,
     10,
     {{Call::Start, 0, 0, 1},
      {Call::Progress, 0, 1, -1},
      {Call::Progress, 2, 2, -2},
      {Call::Progress, 5, 3, -6}}},
    {"finish then start restarts from 0",
     10,
     5,
     1,
     10,
     {{Call::Start, 0, 0, 2}, {Call::Done, 4, 2, 0}, {Call::Finish, 0, 2, 0}, {Call::Start, 0, 0, 2}}},
    {"steps 0 with a total set does nothing",
     10,
     0,
     1,
     10,
     {{Call::Start, 0, 0, 0}, {Call::Done, 20, 0, -20}}},
};

class ProgressWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { testutil::openDisplay(); }
    void TearDown() override { orv::remove_timeout(orv::progress_cb, nullptr); }
};

TEST_F(ProgressWindowTest, StepsAsTheCountsAreReported)
{
    for (const SteppingCase& k : kSteppingCases) {
        SCOPED_TRACE(k.what);
        orv::ProgressWindow window(0, 0, 295, 50);
        window.total(k.total);
        window.steps(k.steps);
        window.increment(k.increment);
        std::vector<std::pair<float, float>> emitted;
        window.sig_progress.connect([&](float shown, float total) { emitted.emplace_back(shown, total); });
        std::size_t emissions = 0;
        for (const Step& s : k.calls) {
            const int before = window.displayed();
            switch (s.call) {
            case Call::Start:
                window.start();
                EXPECT_EQ(window.total(), k.totalAfterStart);
                EXPECT_EQ(window.value(), window.minimum());
                break;
            case Call::Done:
                window.done(s.n);
                break;
            case Call::Progress:
                window.progress(s.n);
                break;
            case Call::Finish:
                window.operation("Filter");
                window.finish();
                EXPECT_EQ(window.value(), 0.0f);
                EXPECT_STREQ(window.operationBox()->label(), gettext("Operation"));
                EXPECT_FALSE(window.shown());
                break;
            }
            EXPECT_EQ(window.displayed(), s.displayed);
            EXPECT_EQ(window.pending(), s.pending);
            const bool stepped = (s.call == Call::Done || s.call == Call::Progress) && s.displayed != before;
            if (stepped) {
                // The bar moves in steps of 1/steps of the rounded total, each announced once.
                ++emissions;
                ASSERT_EQ(emitted.size(), emissions);
                EXPECT_EQ(emitted.back().first, float(s.displayed));
                EXPECT_EQ(emitted.back().second, float(window.total()));
                EXPECT_EQ(window.value(), float(s.displayed) / float(window.total()));
            }
            EXPECT_EQ(emitted.size(), emissions);
        }
    }
}

// The window shows only when allowed: nothing in the system allows the process-wide one, so its timer
// never shows anything. Fault: show() ignoring mayShow.
TEST_F(ProgressWindowTest, ShowsOnlyWithMayShow)
{
    orv::ProgressWindow window(0, 0, 295, 50);
    window.show();
    EXPECT_FALSE(window.shown());
    window.mayShow(true);
    window.show();
    EXPECT_TRUE(window.shown());
    window.finish();
    EXPECT_FALSE(window.shown());
}

// The timer shows the process-wide window while less than a third is displayed: 9 of 30 is below,
// 10 of 30 (0.33333334f) is not. Fault: the comparison reversed, or the window shown without mayShow.
TEST_F(ProgressWindowTest, TimerShowsTheInstanceBelowAThirdOnly)
{
    orv::ProgressWindow* instance = orv::ProgressWindow::Instance();
    EXPECT_EQ(instance, orv::ProgressWindow::Instance());
    EXPECT_EQ(instance->x(), (Fl::w() - 295) / 2);
    EXPECT_EQ(instance->y(), (Fl::h() - 50) / 3);
    EXPECT_TRUE(instance->modal());

    struct Case {
        const char* what;
        bool mayShow;
        long done;
        bool shown;
    };
    const Case cases[] = {
        {"below a third, not allowed", false, 9, false},
        {"below a third, allowed", true, 9, true},
        {"a third exactly, allowed", true, 10, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        instance->total(30);
        instance->steps(30);
        instance->mayShow(k.mayShow);
        instance->start();
        for (long n = 1; n <= k.done; ++n) {
            instance->done(n);
        }
        ASSERT_EQ(instance->displayed(), k.done);
        orv::progress_cb(nullptr);
        EXPECT_EQ(instance->shown() != 0, k.shown);
        instance->finish();
    }
    instance->mayShow(false);
}

// Counts the pixels of one row of the bar's inside that show the selection colour.
int donePixels(const unsigned char* rgb, int width, const orv::ProgressWindow& window)
{
    const Fl_Box* bar = window.progressBox();
    unsigned char r = 0, g = 0, b = 0;
    Fl::get_color(bar->selection_color(), r, g, b);
    const int y = bar->y() + bar->h() / 2;
    int count = 0;
    for (int x = bar->x(); x < bar->x() + bar->w(); ++x) {
        const unsigned char* p = rgb + 3 * (y * width + x);
        if (p[0] == r && p[1] == g && p[2] == b) {
            ++count;
        }
    }
    return count;
}

// The done part of the bar is drawn in proportion to the value, inside the box's frame.
// Faults: the fill measured over the whole box width, or not drawn at all; the rest drawn over it.
TEST_F(ProgressWindowTest, BarFillIsInProportion)
{
    orv::ProgressWindow window(0, 0, 295, 50);
    window.mayShow(true);
    window.total(20);
    window.steps(20);
    window.operation("Filter: test");
    testutil::showAndWait(window);
    window.start();
    const Fl_Box* bar = window.progressBox();
    const int inner = bar->w() - Fl::box_dw(bar->box());
    ASSERT_EQ(inner, 196) << "the down box's frame is 2 pixels on each side";

    struct Case {
        const char* what;
        long done;
        int fill;
    };
    const Case cases[] = {
        {"nothing done", 0, 0},
        {"a quarter", 5, 49},
        {"half", 10, 98},
        {"everything", 20, 196},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        while (window.displayed() < k.done) {
            window.done(window.displayed() + 1);
        }
        std::unique_ptr<unsigned char[]> rgb(testutil::readWindow(window));
        ASSERT_TRUE(rgb);
        EXPECT_EQ(donePixels(rgb.get(), window.w(), window), k.fill);
        if (k.done == 10) {
            const std::string path = std::string(NIMBREL_SCREENSHOT_DIR) + "/ProgressWindow_half.png";
            EXPECT_TRUE(testutil::writePng(path, rgb.get(), window.w(), window.h())) << path;
        }
    }
    window.finish();
}

} // namespace
