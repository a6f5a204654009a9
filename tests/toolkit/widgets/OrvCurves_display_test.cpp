#include <ios>
#include <string>
#include <utility>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "TCanvas.h"
#include "curvePoints.h"
#include "displayFixture.h"

#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/widgets/OrvCurves.h"

// Editing the curve with synthetic mouse events in a shown window.

namespace {

using testutil::expectPoints;
using testutil::Points;
using testutil::pointsOf;

// The editor as the post-processing panel places it: 275 × 200 at (10, 10), paddings 10/20/20/20,
// so the inner area is 235 × 170 with its top-left corner at window (30, 20).
constexpr int kLeft = 30;
constexpr int kTop = 20;
constexpr int kInnerW = 235;

enum Event { kMove, kPush, kDrag, kRelease, kLeave };

struct Step {
    Event event;
    int mx, my; // mouse, in pixels from the inner area's top-left corner
};

class CurveEditTest : public ::testing::Test {
protected:
    CurveEditTest() : window(400, 300)
    {
        window.end();
        testutil::openDisplay();
        tapp.canvas()->cd();
        window.begin();
        curve = new OrvCurves(10, 10, 275, 200);
        window.end();
        curve->padding(10, 20, 20, 20);
        curve->range(-6, -8, 3, 2);
        // Pixels: (−6, −8) at (0, 170), (0, −3) at (156, 85), (3, 2) at (235, 0).
        curve->dataPoints({DataPoint(-6, -8), DataPoint(0, -3), DataPoint(3, 2)}, false);
        curve->sig_hover.connect([this] { log += 'H'; });
        curve->sig_pointPressed.connect([this] { log += 'P'; });
        curve->sig_pointDragged.connect([this] { log += 'D'; });
        curve->sig_editFinished.connect([this] { log += 'E'; });
        curve->sig_subRange.connect([this] { log += 'S'; });
        testutil::showAndWait(window);
    }
    ~CurveEditTest() override
    {
        window.hide();
        tapp.canvas()->cd();
    }

    void send(const Step& s)
    {
        static const int kEvents[] = {FL_MOVE, FL_PUSH, FL_DRAG, FL_RELEASE, FL_LEAVE};
        Fl::e_x = kLeft + s.mx;
        Fl::e_y = kTop + s.my;
        EXPECT_EQ(curve->handle(kEvents[s.event]), 1);
    }
    void run(const std::vector<Step>& steps)
    {
        for (const Step& s : steps) {
            send(s);
        }
    }
    Points points() const { return pointsOf(*curve, false); }
    std::vector<int> styles() const
    {
        // dataPoints copies the markers, highlight included.
        std::vector<int> result;
        for (const DataPoint& p : curve->dataPoints(false)) {
            result.push_back(p.GetMarkerStyle());
        }
        return result;
    }
    // The user coordinates a mouse at (mx, my) selects, as the editor computes them.
    double userX(int mx) const { return curve->PixeltoX(mx); }
    double userY(int my) const { return curve->PixeltoY(my - int(curve->GetWh())); }

    fltk::Fl_Double_Window window;
    OrvCurves* curve = nullptr;
    std::string log;
};

TEST_F(CurveEditTest, HoverHighlightsOnePointWithinNinePixels)
{
    // A hit distance off by one, two points lit at once, or a highlight that moves straight to the
    // next point without first going out fails here.
    run({{kMove, 156 + 10, 85}});
    EXPECT_EQ(styles(), (std::vector<int>{25, 25, 25}));
    EXPECT_EQ(log, "");
    run({{kMove, 156 + 9, 85 - 9}});
    EXPECT_EQ(styles(), (std::vector<int>{25, 21, 25}));
    EXPECT_EQ(log, "H");
    run({{kMove, 156 - 9, 85 + 9}});
    EXPECT_EQ(log, "H"); // still lit: nothing changed, nothing emitted
    run({{kMove, 235, 0}});
    EXPECT_EQ(styles(), (std::vector<int>{25, 25, 25}));
    run({{kMove, 234, 1}});
    EXPECT_EQ(styles(), (std::vector<int>{25, 25, 21}));
    EXPECT_EQ(log, "HHH");
    send({kLeave, 400, 400});
    EXPECT_EQ(styles(), (std::vector<int>{25, 25, 25}));
    EXPECT_EQ(log, "HHH"); // leaving clears the highlight silently
}

TEST_F(CurveEditTest, PressNearAPointMovesIt)
{
    run({{kMove, 160, 80}, {kPush, 160, 80}, {kRelease, 160, 80}});
    expectPoints(points(), {{-6, -8}, {userX(160), userY(80)}, {3, 2}});
    EXPECT_EQ(log, "HPE");
    EXPECT_EQ(styles(), (std::vector<int>{25, 21, 25})); // stays selected after the release
}

TEST_F(CurveEditTest, PressElsewhereInsertsAPoint)
{
    run({{kPush, 50, 100}});
    expectPoints(points(), {{-6, -8}, {userX(50), userY(100)}, {0, -3}, {3, 2}});
    EXPECT_EQ(styles(), (std::vector<int>{25, 21, 25, 25}));
    run({{kDrag, 60, 110}, {kRelease, 60, 110}});
    expectPoints(points(), {{-6, -8}, {userX(60), userY(110)}, {0, -3}, {3, 2}});
    EXPECT_EQ(log, "PDE");
}

TEST_F(CurveEditTest, PressAtOrLeftOfTheFirstPointDoesNothing)
{
    run({{kPush, 0, 50}, {kPush, -8, 50}});
    expectPoints(points(), {{-6, -8}, {0, -3}, {3, 2}});
    EXPECT_EQ(log, "");
}

TEST_F(CurveEditTest, PressAtAPointsXMovesItsY)
{
    // Far from the point vertically (no highlight), but at its exact x: no second point there.
    curve->dataPoints({DataPoint(-6, -8), DataPoint(userX(156), -3), DataPoint(3, 2)}, false);
    run({{kPush, 156, 10}});
    expectPoints(points(), {{-6, -8}, {userX(156), userY(10)}, {3, 2}});
    EXPECT_EQ(log, "P");
}

TEST_F(CurveEditTest, DragKeepsAnInteriorPointBetweenItsNeighbours)
{
    run({{kMove, 156, 85}, {kPush, 156, 85}, {kDrag, 100, 40}});
    expectPoints(points(), {{-6, -8}, {userX(100), userY(40)}, {3, 2}});
    // Past the right neighbour: only y follows.
    run({{kDrag, 235, 60}});
    expectPoints(points(), {{-6, -8}, {userX(100), userY(60)}, {3, 2}});
    run({{kRelease, 200, 60}});
    EXPECT_EQ(log, "HPDDE");
}

TEST_F(CurveEditTest, ReleaseOutsideDeletesAnInteriorPoint)
{
    run({{kMove, 156, 85}, {kPush, 156, 85}, {kDrag, 100, -30}});
    // Dragged out: left out of the points read, but not gone yet.
    expectPoints(points(), {{-6, -8}, {3, 2}});
    run({{kDrag, 100, 40}});
    expectPoints(points(), {{-6, -8}, {userX(100), userY(40)}, {3, 2}});
    run({{kDrag, 100, -30}, {kRelease, 100, -30}});
    Fl::e_x = kLeft + 100;
    Fl::e_y = kTop + 40; // back inside: the point must really be gone
    expectPoints(points(), {{-6, -8}, {3, 2}});
    EXPECT_EQ(log, "HPDDDE");
}

TEST_F(CurveEditTest, ActiveAreaReachesThreeAndFourPixelsOut)
{
    // Just inside the grown area the point survives the release; one pixel further it is deleted.
    const struct {
        const char* what;
        int mx, my;
        std::size_t count;
    } cases[] = {
        {"left edge − 3", -3, 85, 3}, {"left edge − 4", -4, 85, 2},   {"top edge − 3", 100, -3, 3},
        {"top edge − 4", 100, -4, 2}, {"right edge + 3", 238, 85, 3}, {"right edge + 4", 239, 85, 2},
        {"bottom + 3", 100, 173, 3},  {"bottom + 4", 100, 174, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        curve->dataPoints({DataPoint(-6, -8), DataPoint(0, -3), DataPoint(3, 2)}, false);
        run({{kMove, 400, 400},
             {kMove, 156, 85},
             {kPush, 156, 85},
             {kDrag, c.mx, c.my},
             {kRelease, c.mx, c.my}});
        Fl::e_x = kLeft + 100;
        Fl::e_y = kTop + 40;
        EXPECT_EQ(curve->dataPoints(false).size(), c.count);
    }
}

TEST_F(CurveEditTest, ReleaseOutsideKeepsAnEndPoint)
{
    run({{kMove, 235, 0}, {kPush, 235, 0}, {kRelease, 300, -40}});
    Fl::e_x = kLeft + 100;
    Fl::e_y = kTop + 40;
    expectPoints(points(), {{-6, -8}, {0, -3}, {3, 2}});
    EXPECT_EQ(log, "HPE");
}

TEST_F(CurveEditTest, DraggingAPinnedEndShowsASubRange)
{
    // The last point to the middle of the inner width: the right end of the x range moves to the
    // press range's middle, the curve is stretched over it, the stored range stays.
    run({{kMove, 235, 0}, {kPush, 235, 0}, {kDrag, 117, 30}});
    const double m2 = 3 + (117.0 / kInnerW - 1) * 9;
    EXPECT_EQ(curve->GetUxmax(), m2) << std::hexfloat << curve->GetUxmax();
    EXPECT_EQ(curve->GetUxmin(), -6.0);
    // Mapped from the old range into the new one: y maps onto itself, x is stretched.
    const double y = userY(30);
    expectPoints(points(), {{-6, -8}, {(0 + 6) * (m2 + 6) / 9 - 6, -3}, {m2, (y + 8) * 10 / 10 - 8}});
    EXPECT_EQ(log, "HPS");
    // The press range stays the reference: back at the right edge gives the full range again.
    run({{kDrag, 235, 30}});
    EXPECT_EQ(curve->GetUxmax(), 3.0);
    run({{kRelease, 235, 30}});
    EXPECT_EQ(log, "HPSSE");
    // The stored range never changed: a preset shows it.
    run({{kMove, 117, 30}, {kPush, 117, 30}, {kDrag, 117, 30}});
    curve->curveType(2);
    EXPECT_EQ(curve->GetUxmax(), 3.0);
    expectPoints(points(), {{-6, -8}, {3, 2}});
}

TEST_F(CurveEditTest, DraggingThePinnedFirstPoint)
{
    run({{kMove, 0, 170}, {kPush, 0, 170}, {kDrag, 47, 100}});
    const double m1 = -6 + (47.0 / kInnerW) * 9;
    EXPECT_EQ(curve->GetUxmin(), m1) << std::hexfloat << curve->GetUxmin();
    EXPECT_EQ(points().front().first, m1);
    // To or past the opposite end of the press range: only y follows, nothing is emitted.
    const double before = curve->GetUxmin();
    run({{kDrag, kInnerW, 120}, {kDrag, kInnerW + 50, 120}});
    EXPECT_EQ(curve->GetUxmin(), before);
    EXPECT_EQ(log, "HPS");
}

TEST_F(CurveEditTest, FreeEndsMoveLikeInteriorPoints)
{
    curve->fixedEnds = false;
    run({{kMove, 0, 170}, {kPush, 4, 160}});
    expectPoints(points(), {{userX(4), userY(160)}, {0, -3}, {3, 2}});
    run({{kDrag, 200, 150}}); // beyond its neighbour: x stays
    expectPoints(points(), {{userX(4), userY(150)}, {0, -3}, {3, 2}});
    run({{kDrag, 20, 150}, {kRelease, -20, 150}}); // an end point is never deleted
    Fl::e_x = kLeft + 100;
    Fl::e_y = kTop + 40;
    expectPoints(points(), {{userX(20), userY(150)}, {0, -3}, {3, 2}});
    EXPECT_EQ(curve->GetUxmin(), -6.0);
    EXPECT_EQ(log, "HPDDE");
}

TEST_F(CurveEditTest, OtherEventsAreNotTaken)
{
    EXPECT_EQ(curve->handle(FL_KEYDOWN), 0);
    EXPECT_EQ(curve->handle(FL_FOCUS), 0);
    EXPECT_EQ(curve->handle(FL_ENTER), 1);
}

} // namespace
