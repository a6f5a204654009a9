/*
 * Exercises the chart back end's drawing calls and checks the resulting pixels one by one or
 * through the bounding box of the ink. A test hands its drawing calls to paint(), which stores
 * them in the pad and reads the window back; the pad's draw runs them between setting and clearing
 * the target pad. The helpers at(), is() and ink() then look into the buffer of that last reading,
 * in window coordinates, so expected positions are ROOT pixels plus kOx and kOy. The back end is
 * the global gVirtualX, shared by the tests: attributes stay set from one to the next, so each
 * test sets those it depends on beyond the ones the fixture resets.
 */
#include <algorithm>
#include <functional>
#include <memory>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "TColor.h"
#include "TVirtualX.h"
#include "displayFixture.h"
#include "drawingHelpers.h"
#include "rootMessages.h"

#include "toolkit/charts/Fl_TPad.h"
#include "toolkit/charts/TGFltk.h"
#include "toolkit/fltk/Fl_Double_Window.h"

// The back end drawing into a real window, read back with fl_read_image. The probe pad paints its
// widget area in a background colour and then hands the back end to the test's calls, as ROOT does
// while a pad paints; pad (20, 30, 160, 100) with paddings 10, 5, 10, 15 puts ROOT's pixel origin
// at (35, 40) of the window.

namespace {

// Channels run from 0 to 255 and are held as int, so that sums and std::min with other ints need
// no casts.
struct Rgb {
    int r, g, b;
};

// Replaces the pad's painting altogether: draw() does not call Fl_TPad::draw(), so the ink in the
// widget comes from the test's calls alone.
class ProbePad : public Fl_TPad {
public:
    ProbePad(int x, int y, int w, int h) : Fl_TPad(x, y, w, h) {}
    std::function<void(TGFltk&)> paint;
    Fl_Color background = FL_WHITE;

protected:
    void draw() override
    {
        // Filling first wipes the ink of the previous paint(), which the tests that paint several
        // cases in a loop depend on.
        testutil::fillWidget(*this, background);
        TGFltk& backEnd = *dynamic_cast<TGFltk*>(gVirtualX);
        backEnd.SetTargetPad(this);
        // The fixture shows the window before a test has set paint, and calling an empty
        // std::function would throw.
        if (paint) {
            paint(backEnd);
        }
        // Calls made after this point have no pad to draw into and must leave no mark, which the
        // last test checks.
        backEnd.SetTargetPad(nullptr);
        // FLTK's line style is global, so a width of 3 set by a test would otherwise carry over
        // into whatever is drawn next.
        testutil::resetLineStyle();
    }
};

class BackEndDrawingTest : public ::testing::Test {
protected:
    static constexpr int kW = 200;
    static constexpr int kH = 150;
    // The pad's corner plus its left and top paddings: 20 + 15 = 35 and 30 + 10 = 40. The inner
    // area is 160 − 15 − 5 = 140 pixels wide and 100 − 10 − 10 = 80 high.
    static constexpr int kOx = 35;
    static constexpr int kOy = 40;

    BackEndDrawingTest() : window(kW, kH)
    {
        testutil::useBundleFonts();
        // The window's constructor made it FLTK's current group, so the new pad becomes its child;
        // this has to happen before window.end().
        pad = new ProbePad(20, 30, 160, 100);
        pad->padding(10, 5, 10, 15);
        window.end();
        window.color(FL_WHITE);
        testutil::showAndWait(window);
        // Attributes as ROOT leaves them: thin solid black lines.
        TGFltk& backEnd = *dynamic_cast<TGFltk*>(gVirtualX);
        backEnd.SetLineColor(1);
        backEnd.SetLineStyle(1);
        backEnd.SetLineWidth(1);
        backEnd.SetTextAngle(0);
    }
    ~BackEndDrawingTest() override { window.hide(); }

    /// Paints the pad with `calls` and reads the window back.
    void paint(std::function<void(TGFltk&)> calls)
    {
        pad->paint = std::move(calls);
        pixels.reset(testutil::readWindow(window));
        ASSERT_TRUE(pixels);
    }
    Rgb at(int x, int y) const
    {
        // Rows follow each other without gaps, three bytes per pixel: (35, 40) starts at byte (40
        // · 200 + 35) · 3 = 24105.
        const unsigned char* p = pixels.get() + (y * kW + x) * 3;
        return {p[0], p[1], p[2]};
    }
    bool is(int x, int y, Rgb c) const
    {
        const Rgb p = at(x, y);
        return p.r == c.r && p.g == c.g && p.b == c.b;
    }
    /// Bounding box of the pixels that differ from `background` inside the pad's widget area.
    struct Box {
        // The start values lie outside the window on the wrong sides, so the first differing pixel
        // sets all four. Both corners are inclusive, and x1 stays −1 when nothing differs.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        bool empty() const { return x1 < 0; }
    };
    // Scans the whole widget, paddings included, so ink that strays out of the inner area but
    // stays in the pad is found too.
    Box ink(Rgb background) const
    {
        Box box;
        for (int y = 30; y < 130; ++y) {
            for (int x = 20; x < 180; ++x) {
                if (!is(x, y, background)) {
                    box.x0 = std::min(box.x0, x);
                    box.y0 = std::min(box.y0, y);
                    box.x1 = std::max(box.x1, x);
                    box.y1 = std::max(box.y1, y);
                }
            }
        }
        return box;
    }

    static constexpr Rgb kWhite{255, 255, 255};
    static constexpr Rgb kBlack{0, 0, 0};
    static constexpr Rgb kRed{255, 0, 0};
    static constexpr Rgb kBlue{0, 0, 255};

    fltk::Fl_Double_Window window;
    // Owned by window, which deletes its children; the fixture must not delete it.
    ProbePad* pad = nullptr;
    std::unique_ptr<unsigned char[]> pixels;
};

TEST_F(BackEndDrawingTest, BoxesAreShiftedToTheInnerAreaHollowInLineColourFilledInFillColour)
{
    paint([](TGFltk& x) {
        x.SetLineColor(2);
        x.SetFillColor(4);
        x.DrawBox(0, 20, 30, 0, TVirtualX::kHollow); // lower-left corner first
        x.DrawBox(40, 20, 60, 0, TVirtualX::kFilled);
    });
    EXPECT_TRUE(is(kOx, kOy, kRed));
    // The far edges are exclusive: a box from 0 to 30 and 0 to 20 ends at column 29 and row 19,
    // and (30, 20) is still background.
    EXPECT_TRUE(is(kOx + 29, kOy + 19, kRed));
    EXPECT_TRUE(is(kOx + 15, kOy + 10, kWhite));
    EXPECT_TRUE(is(kOx + 30, kOy + 20, kWhite));
    EXPECT_TRUE(is(kOx + 50, kOy + 10, kBlue));
    EXPECT_TRUE(is(kOx + 40, kOy, kBlue));
    EXPECT_TRUE(is(kOx + 60, kOy + 10, kWhite));
}

TEST_F(BackEndDrawingTest, FillAreasFollowTheHollowRule)
{
    struct {
        const char* what;
        Style_t style;
        Rgb inside;
    } const kCases[] = {
        {"solid fills in the fill colour", 1001, kBlue},
        {"hatches are filled plainly", 3004, kBlue},
        {"style 0 is an outline in the line colour", 0, kWhite},
        {"pattern 2001 is an outline too", 2001, kWhite},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        paint([&c](TGFltk& x) {
            // Line and fill colours differ, so the colour found on an edge tells which attribute
            // was used.
            x.SetLineColor(2);
            x.SetFillColor(4);
            x.SetFillStyle(c.style);
            // A square, closed by repeating the first point as the pads do for hollow areas.
            TPoint square[] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}, {10, 10}};
            x.DrawFillArea(5, square);
        });
        EXPECT_TRUE(is(kOx + 30, kOy + 30, c.inside));
        // The expected inside is either blue (red channel 0) or white (255), so this one channel
        // tells filled cases from outlines.
        if (c.inside.r == 0) { // filled
            EXPECT_TRUE(is(kOx + 11, kOy + 11, kBlue));
        } else {
            EXPECT_TRUE(is(kOx + 10, kOy + 30, kRed));
            EXPECT_TRUE(is(kOx + 30, kOy + 10, kRed));
        }
    }
}

TEST_F(BackEndDrawingTest, LinesAndPolylinesUseLineColourStyleAndWidth)
{
    paint([](TGFltk& x) {
        x.SetLineColor(2);
        x.SetLineWidth(3);
        x.DrawLine(0, 10, 100, 10);
        x.SetLineWidth(1);
        // Closing the line would add a side from (60, 75) to (0, 60), crossing column 30 at row
        // 67.5; the last check looks there.
        TPoint line[] = {{0, 60}, {60, 60}, {60, 75}};
        x.DrawPolyLine(3, line);
    });
    // Width 3 covers the rows next to the line, width 1 (FLTK's 0) only its own.
    EXPECT_TRUE(is(kOx + 50, kOy + 10, kRed));
    EXPECT_TRUE(is(kOx + 50, kOy + 11, kRed));
    EXPECT_TRUE(is(kOx + 50, kOy + 9, kRed));
    EXPECT_TRUE(is(kOx + 30, kOy + 60, kRed));
    EXPECT_TRUE(is(kOx + 30, kOy + 61, kWhite));
    EXPECT_TRUE(is(kOx + 60, kOy + 70, kRed));
    // Not closed.
    EXPECT_TRUE(is(kOx + 30, kOy + 67, kWhite));
}

TEST_F(BackEndDrawingTest, MarkersOfTheCurveEditorAreDrawnAtTheShiftedPoints)
{
    TPoint points[] = {{30, 30}, {90, 30}, {60, 60}};
    // Captured by reference so that the shift can be seen after painting. The pad must draw just
    // once per paint(): x goes from 30 to 65, and a second draw would move it on to 100.
    paint([&points](TGFltk& x) {
        x.SetMarkerColor(1);
        x.SetMarkerSize(0.8f);
        x.SetMarkerStyle(25); // open square 7 × 7
        x.DrawPolyMarker(1, &points[0]);
        x.SetMarkerStyle(21); // full square 7 × 7
        x.DrawPolyMarker(1, &points[1]);
        x.SetMarkerStyle(1); // dot
        x.DrawPolyMarker(1, &points[2]);
    });
    // The caller's scratch points are shifted in place.
    EXPECT_EQ(points[0].fX, kOx + 30);
    EXPECT_EQ(points[0].fY, kOy + 30);
    const int cx = kOx + 30;
    const int cy = kOy + 30;
    // A 7 × 7 marker reaches 3 pixels from its centre each way, so cx + 3 is on the outline and cx
    // + 4 is already outside.
    EXPECT_TRUE(is(cx - 3, cy - 3, kBlack));
    EXPECT_TRUE(is(cx + 3, cy + 3, kBlack));
    EXPECT_TRUE(is(cx + 3, cy, kBlack));
    EXPECT_TRUE(is(cx, cy, kWhite));
    EXPECT_TRUE(is(cx + 4, cy, kWhite));
    EXPECT_TRUE(is(kOx + 90, kOy + 30, kBlack));
    EXPECT_TRUE(is(kOx + 92, kOy + 32, kBlack));
    EXPECT_TRUE(is(kOx + 60, kOy + 60, kBlack));
    EXPECT_TRUE(is(kOx + 61, kOy + 60, kWhite));
}

TEST_F(BackEndDrawingTest, TextSitsAtItsAlignmentPoint)
{
    // "HH" has no descender: its ink ends on the baseline.
    struct {
        const char* what;
        // ROOT's alignment code: the tens give the horizontal side (1 left, 2 centre, 3 right),
        // the units the vertical one (1 bottom, 2 centre, 3 top). Left-aligned text starts at the
        // point, so its ink lies to the right of it.
        Short_t align;
        bool right; // ink right of the point (else left)
        bool below; // ink below the point (else above)
    } const kAligns[] = {
        {"left bottom", 11, true, false},
        {"left top", 13, true, true},
        {"right bottom", 31, false, false},
        {"right top", 33, false, true},
    };
    // Constants known at compile time, which lets the lambda below use them without capturing
    // them.
    const int px = 80;
    const int py = 40;
    for (const auto& c : kAligns) {
        SCOPED_TRACE(c.what);
        paint([&c](TGFltk& x) {
            x.SetTextColor(1);
            x.SetTextSize(20);
            x.SetTextAlign(c.align);
            x.DrawText(px, py, 0, 1, "HH", TVirtualX::kClear);
        });
        const Box box = ink(kWhite);
        ASSERT_FALSE(box.empty());
        EXPECT_GT(box.x1 - box.x0, 12);
        const int wx = kOx + px;
        const int wy = kOy + py;
        if (c.right) {
            // The slack is lopsided because a glyph may keep a little blank space before its ink:
            // up to 3 pixels into the text, but just 1 across the point.
            EXPECT_GE(box.x0, wx - 1);
            EXPECT_LE(box.x0, wx + 3);
        } else {
            EXPECT_LE(box.x1, wx + 1);
            EXPECT_GE(box.x1, wx - 3);
        }
        if (c.below) {
            EXPECT_GE(box.y0, wy - 1);
            EXPECT_LE(box.y0, wy + 2);
        } else {
            EXPECT_LE(box.y1, wy + 1);
            EXPECT_GE(box.y1, wy - 2);
        }
    }
}

TEST_F(BackEndDrawingTest, CentredAndRotatedText)
{
    paint([](TGFltk& x) {
        x.SetTextColor(1);
        x.SetTextSize(20);
        x.SetTextAlign(22);
        x.DrawText(60, 50, 0, 1, "HHHH", TVirtualX::kClear);
    });
    Box box = ink(kWhite);
    ASSERT_FALSE(box.empty());
    EXPECT_NEAR((box.x0 + box.x1) / 2.0, kOx + 60, 2.0);
    EXPECT_NEAR((box.y0 + box.y1) / 2.0, kOy + 50, 2.0);
    // Tells a level string from a turned one; the quarter turn below must reverse the proportion
    // while the centre stays put.
    EXPECT_GT(box.x1 - box.x0, 2 * (box.y1 - box.y0));

    // A quarter turn: the string runs upwards from the point, still centred on it.
    paint([](TGFltk& x) {
        x.SetTextColor(1);
        x.SetTextSize(20);
        x.SetTextAlign(22);
        x.DrawText(60, 50, 90, 1, "HHHH", TVirtualX::kClear);
    });
    box = ink(kWhite);
    ASSERT_FALSE(box.empty());
    EXPECT_GT(box.y1 - box.y0, 2 * (box.x1 - box.x0));
    EXPECT_NEAR((box.x0 + box.x1) / 2.0, kOx + 60, 2.0);
    EXPECT_NEAR((box.y0 + box.y1) / 2.0, kOy + 50, 2.0);
}

TEST_F(BackEndDrawingTest, AntiAliasedTextBlendsWithTheBackground)
{
    pad->background = FL_BLUE;
    paint([](TGFltk& x) {
        x.SetTextColor(2); // red over blue
        x.SetTextSize(20);
        x.SetTextAlign(11);
        x.DrawText(10, 60, 0, 1, "Mgs", TVirtualX::kClear);
    });
    const Box box = ink(kBlue);
    ASSERT_FALSE(box.empty());
    int full = 0;
    int blended = 0;
    int other = 0;
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            const Rgb p = at(x, y);
            // Coverage a over blue gives about 255a of red and 255(1 − a) of blue, for example 128
            // and 127 at one half. The sum therefore stays near 255, with a few units allowed for
            // rounding, and green stays 0.
            if (p.r == 255 && p.g == 0 && p.b == 0) {
                ++full;
            } else if (p.r > 0 && p.b > 0 && p.g == 0 && p.r + p.b >= 250 && p.r + p.b <= 260) {
                ++blended; // a mix of red and blue: coverage as alpha
            } else if (!(p.r == 0 && p.g == 0 && p.b == 255)) {
                // Neither text colour, background nor a mix of the two, such as swapped channels
                // would give.
                ++other;
            }
        }
    }
    EXPECT_GT(full, 20);
    EXPECT_GT(blended, 20);
    EXPECT_EQ(other, 0);
    // Pixels of coverage 0 leave the background: the corner of the ink box beside "M" stays blue.
    EXPECT_TRUE(is(box.x1, box.y0, kBlue));
}

TEST_F(BackEndDrawingTest, GreyscaleTextUsesTheGreyOfItsColour)
{
    TColor::SetGrayscale(kTRUE);
    paint([](TGFltk& x) {
        x.SetTextColor(2);
        x.SetTextSize(20);
        x.SetTextAlign(11);
        x.DrawText(10, 60, 0, 1, "HH", TVirtualX::kClear);
    });
    // The setting is global to ROOT, so it is restored before the ASSERT below, which would leave
    // the test early and keep later tests in grey.
    TColor::SetGrayscale(kFALSE);
    const Box box = ink(kWhite);
    ASSERT_FALSE(box.empty());
    int darkest = 255;
    for (int y = box.y0; y <= box.y1; ++y) {
        for (int x = box.x0; x <= box.x1; ++x) {
            const Rgb p = at(x, y);
            EXPECT_LE(std::max({p.r, p.g, p.b}) - std::min({p.r, p.g, p.b}), 1);
            // Partly covered pixels blend with white and come out lighter, so the minimum is the
            // text's own grey: 0.299 · 255 = 76.2.
            darkest = std::min(darkest, p.r);
        }
    }
    // Red's grey 0.299, truncated: 76.
    EXPECT_EQ(darkest, 76);
}

TEST_F(BackEndDrawingTest, NothingIsDrawnOutsideAPadsDraw)
{
    paint([](TGFltk&) {});
    TGFltk& backEnd = *dynamic_cast<TGFltk*>(gVirtualX);
    // With the window current, a call that did draw would land in it and be seen; otherwise a
    // white result would prove nothing.
    testutil::makeCurrent(window);
    backEnd.SetFillColor(2);
    backEnd.DrawBox(0, 50, 100, 0, TVirtualX::kFilled);
    backEnd.DrawLine(0, 0, 100, 100);
    backEnd.SetTextAlign(11);
    backEnd.DrawText(20, 20, 0, 1, "HH", TVirtualX::kClear);
    TPoint point{30, 30};
    backEnd.DrawPolyMarker(1, &point);
    EXPECT_EQ(point.fX, 30); // not even shifted
    // This reading must not run the pad's draw, whose background fill would cover stray ink and
    // let the check pass regardless.
    pixels.reset(testutil::readAsDrawn(window));
    EXPECT_TRUE(ink(kWhite).empty());
}

} // namespace
