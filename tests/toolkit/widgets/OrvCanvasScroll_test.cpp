#include "toolkit/widgets/OrvCanvasScroll.h"

#include <cmath>
#include <ios>
#include <limits>
#include <string>

#include <gtest/gtest.h>

// Layout, scrolling and zoom arithmetic of the scrolling canvas; no events, no display.

namespace {

// The preview as the dialog places it, made 4 pixels larger so that its down box leaves an inner
// area of 655 × 655 with the top-left corner at (342, 7).
constexpr int kX0 = 342;
constexpr int kY0 = 7;
constexpr int kInner = 655;

class CanvasScrollTest : public ::testing::Test {
protected:
    CanvasScrollTest() : canvas(340, 5, kInner + 4, kInner + 4)
    {
        canvas.end();
        canvas.box(FL_DOWN_BOX);
        canvas.sig_scale.connect([this](double s) { log += "scale(" + std::to_string(s) + ") "; });
        canvas.sig_scrollSize.connect([this](double w, double h) { log += "size " + fractions(w, h); });
        canvas.sig_scrollX.connect([this](double x) { log += "x " + fractions(x); });
        canvas.sig_scrollY.connect([this](double y) { log += "y " + fractions(y); });
        canvas.sig_resized.connect([this](double x, double y, double w, double h) {
            log += "resized " + fractions(x, y) + fractions(w, h);
        });
    }

    void content(int w, int h, double s = 1.0)
    {
        canvas.contentWidth = w;
        canvas.contentHeight = h;
        canvas.scale(s);
        log.clear();
    }
    static std::string fractions(double a, double b = std::numeric_limits<double>::quiet_NaN())
    {
        std::string s = std::to_string(a);
        if (!std::isnan(b)) {
            s += "," + std::to_string(b);
        }
        return s + " ";
    }

    OrvCanvasScroll canvas;
    std::string log;
};

struct LayoutCase {
    const char* what;
    int cw, ch;
    double scale;
    bool hbar, vbar;
    OrvCanvas::Area area;
};

// Each bar's rule and the centring of a narrower content; a wrong tolerance, a bar decision that
// ignores the other bar's 16 pixels, or centring by the inner size instead of the space left by the
// other bar fails one of these.
const LayoutCase kLayouts[] = {
    {"wide content: horizontal bar only, picture centred above it",
     1000,
     500,
     1.0,
     true,
     false,
     {kX0, kY0 + 69, 655, 500}},
    {"within the tolerance on both axes: no bars", 650, 650, 1.0, false, false, {kX0 + 2, kY0 + 2, 650, 650}},
    {"tall content within the width tolerance: both bars", 650, 700, 1.0, true, true, {kX0, kY0, 639, 639}},
    {"narrow tall content: vertical bar only", 600, 700, 1.0, false, true, {kX0 + 19, kY0, 600, 655}},
    {"the horizontal bar leaves too little height: both bars",
     700,
     645,
     1.0,
     true,
     true,
     {kX0, kY0, 639, 639}},
    {"width exactly 15 short: still needs the bar beside the vertical one",
     640,
     700,
     1.0,
     true,
     true,
     {kX0, kY0, 639, 639}},
    {"width 16 short: fits beside the vertical bar", 639, 700, 1.0, false, true, {kX0, kY0, 639, 655}},
    {"height exactly 15 short: vertical bar too", 700, 640, 1.0, true, true, {kX0, kY0, 639, 639}},
    {"height 16 short: fits above the horizontal bar", 700, 639, 1.0, true, false, {kX0, kY0, 655, 639}},
    {"zoomed out to the size of the first case", 2000, 1000, 0.5, true, false, {kX0, kY0 + 69, 655, 500}},
    {"zoom rounds the scaled size to the nearest pixel",
     3,
     3,
     0.5,
     false,
     false,
     {kX0 + 326, kY0 + 326, 2, 2}},
};

TEST_F(CanvasScrollTest, LaysOutBarsAndPicture)
{
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.what);
        content(c.cw, c.ch, c.scale);
        EXPECT_EQ(bool(canvas.horizontalBar().visible()), c.hbar);
        EXPECT_EQ(bool(canvas.horizontalBar().active()), c.hbar);
        EXPECT_EQ(bool(canvas.verticalBar().visible()), c.vbar);
        EXPECT_EQ(bool(canvas.verticalBar().active()), c.vbar);
        const OrvCanvas::Area& a = canvas.imageArea;
        EXPECT_EQ(a.x, c.area.x);
        EXPECT_EQ(a.y, c.area.y);
        EXPECT_EQ(a.w, c.area.w);
        EXPECT_EQ(a.h, c.area.h);
        EXPECT_EQ(canvas.visibleWidth, c.area.w);
        EXPECT_EQ(canvas.visibleHeight, c.area.h);
        // Bars along the inner area's bottom and right edges, short of the corner when both show.
        const fltk::Fl_Scrollbar& hb = canvas.horizontalBar();
        const fltk::Fl_Scrollbar& vb = canvas.verticalBar();
        EXPECT_EQ(hb.x(), kX0);
        EXPECT_EQ(hb.y(), kY0 + kInner - 16);
        EXPECT_EQ(hb.w(), c.vbar ? kInner - 16 : kInner);
        EXPECT_EQ(hb.h(), 16);
        EXPECT_EQ(vb.x(), kX0 + kInner - 16);
        EXPECT_EQ(vb.y(), kY0);
        EXPECT_EQ(vb.w(), 16);
        EXPECT_EQ(vb.h(), c.hbar ? kInner - 16 : kInner);
    }
}

TEST_F(CanvasScrollTest, RefusesAScaledSizeBelowTwoPixels)
{
    // Applying the refused size would divide by 0 or lay out a one-pixel picture.
    content(1000, 500);
    canvas.scroll_x(0.2);
    const struct {
        const char* what;
        double scale;
    } kRefused[] = {
        {"width rounds to 1", 0.0014},
        {"zero", 0.0},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
        {"beyond an int", 1e300},
    };
    for (const auto& c : kRefused) {
        SCOPED_TRACE(c.what);
        log.clear();
        canvas.scale(c.scale);
        EXPECT_EQ(log.substr(0, 6), "scale(");
        EXPECT_EQ(log.find("size"), std::string::npos) << log;
        EXPECT_EQ(canvas.scaledWidth, 1000);
        EXPECT_EQ(canvas.scaledHeight, 500);
        EXPECT_EQ(canvas.offsetX, 200);
        EXPECT_TRUE(canvas.horizontalBar().visible());
        EXPECT_EQ(canvas.imageArea.y, kY0 + 69);
    }
    canvas.scale(1.0 / 256.0); // 1000 × 500 → 4 × 2 is still allowed
    EXPECT_EQ(canvas.scaledWidth, 4);
    EXPECT_EQ(canvas.scaledHeight, 2);
}

TEST_F(CanvasScrollTest, ScrollClampsToTheContent)
{
    // 1000 × 500 in 655 × 655: the horizontal offset runs from 0 to 345. An unclamped offset shows
    // past the content; rounding down instead of to nearest misses 200 for 0.1996.
    content(1000, 500);
    const struct {
        const char* what;
        double f;
        int offset;
    } kCases[] = {
        {"to the end", 1.0, 345},
        {"before the start", -0.1, 0},
        {"inside", 0.2, 200},
        {"rounded", 0.1996, 200},
        {"just past the end", 0.3455, 345},
        {"far past", 1e30, 345},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        log.clear();
        canvas.scroll_x(c.f);
        EXPECT_EQ(canvas.offsetX, c.offset);
        EXPECT_EQ(canvas.horizontalBar().value(), c.offset);
        EXPECT_EQ(log, "x " + fractions(c.offset / 1000.0));
    }
    // The bar hidden: the content is centred, whatever the fraction.
    for (double f : {0.5, 1.0, -1.0}) {
        log.clear();
        canvas.scroll_y(f);
        EXPECT_EQ(canvas.offsetY, 0);
        EXPECT_EQ(log, "y " + fractions(0.0));
    }
}

TEST_F(CanvasScrollTest, BarRangeAndKnobFollowTheView)
{
    // The bar's range ends where the view reaches the content's end; its knob is the visible part.
    content(1000, 500);
    canvas.scroll_x(0.25);
    const fltk::Fl_Scrollbar& bar = canvas.horizontalBar();
    EXPECT_EQ(bar.minimum(), 0.0);
    EXPECT_EQ(bar.maximum(), 345.0);
    EXPECT_EQ(bar.value(), 250);
    EXPECT_EQ(bar.slider_size(), float(655.0 / 1000.0));
}

TEST_F(CanvasScrollTest, ZoomKeepsTheViewCentre)
{
    // 1000 × 1000 shows 639 × 639 between the bars. Centre 200 + 319.5 = 519.5 (0.5195); at zoom 2
    // 0.5195 · 2000 − 319.5 rounds to 720; back at zoom 1 the centre 0.51975 gives 200 again. A
    // centre taken after the new layout, or the old visible size used for the new offset, moves it.
    content(1000, 1000);
    canvas.scroll_x(0.2);
    canvas.scroll_y(0.1);
    log.clear();
    canvas.scale(2.0);
    EXPECT_EQ(canvas.scaledWidth, 2000);
    EXPECT_EQ(canvas.offsetX, 720);
    EXPECT_EQ(canvas.offsetY, 520); // (100 + 319.5) / 1000 · 2000 − 319.5 = 519.5 → 520
    // One layout publishes the scale, the size, then x and y.
    EXPECT_EQ(log, "scale(2.000000) size " + fractions(639 / 2000.0, 639 / 2000.0) + "x " +
                       fractions(720 / 2000.0) + "y " + fractions(520 / 2000.0));
    canvas.scale(1.0);
    EXPECT_EQ(canvas.offsetX, 200);
    EXPECT_EQ(canvas.offsetY, 100);
}

TEST_F(CanvasScrollTest, ZoomOutAtTheEdgeClamps)
{
    // At the right end of the zoomed content the kept centre would put the view past the end.
    content(1000, 1000, 2.0);
    canvas.scroll_x(1.0);
    EXPECT_EQ(canvas.offsetX, 2000 - 639);
    canvas.scale(1.0);
    EXPECT_EQ(canvas.offsetX, 1000 - 639);
}

TEST_F(CanvasScrollTest, BarsAreTheGroupsFirstChildren)
{
    // The group's draw() draws the bars only as its children.
    ASSERT_GE(canvas.children(), 2);
    EXPECT_EQ(canvas.child(0), &canvas.horizontalBar());
    EXPECT_EQ(canvas.child(1), &canvas.verticalBar());
    EXPECT_EQ(canvas.horizontalBar().type(), FL_HORIZONTAL);
    EXPECT_EQ(canvas.horizontalBar().when(), FL_WHEN_CHANGED | FL_WHEN_RELEASE);
}

TEST_F(CanvasScrollTest, FirstLayoutStartsAtTheTopLeft)
{
    // Before the first layout the scaled size is 2 × 2 and nothing is visible: the old centre is the
    // corner, never a division by zero.
    canvas.contentWidth = 1000;
    canvas.contentHeight = 1000;
    canvas.scale(1.0);
    EXPECT_EQ(canvas.offsetX, 0);
    EXPECT_EQ(canvas.offsetY, 0);
}

TEST_F(CanvasScrollTest, ResizeLaysOutAgainAndReportsTheView)
{
    // Growing the view past the content hides the bar: its offset must drop to 0 (centred), or the
    // picture would start inside the content with nothing to scroll.
    content(1000, 500);
    canvas.scroll_x(1.0);
    log.clear();
    canvas.resize(340, 5, 1059, 659);
    EXPECT_FALSE(canvas.horizontalBar().visible());
    EXPECT_EQ(canvas.offsetX, 0);
    EXPECT_EQ(canvas.imageArea.x, kX0 + 27);
    EXPECT_EQ(canvas.imageArea.y, kY0 + 77);
    EXPECT_EQ(log, "size " + fractions(1.0, 1.0) + "x " + fractions(0.0) + "y " + fractions(0.0) +
                       "resized " + fractions(0.0, 0.0) + fractions(1.0, 1.0));
    // Shrinking brings the bar back around the same centre: (0 + 500) / 1000 · 1000 − 227.5 → 273.
    log.clear();
    canvas.resize(340, 5, 459, 659);
    EXPECT_TRUE(canvas.horizontalBar().visible());
    EXPECT_EQ(canvas.visibleWidth, 455);
    EXPECT_EQ(canvas.horizontalBar().w(), 455);
    EXPECT_EQ(log.substr(log.find("resized")), "resized " + fractions(0.273, 0.0) + fractions(0.455, 1.0));
}

TEST_F(CanvasScrollTest, ResizeWithoutContentStillReports)
{
    // The controller waits for this signal; with no content the fractions use the initial 2 × 2.
    canvas.resize(0, 0, 100, 100);
    EXPECT_EQ(log, "resized " + fractions(0.0, 0.0) + fractions(0.0, 0.0));
}

} // namespace
