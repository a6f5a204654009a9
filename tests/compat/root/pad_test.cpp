/*
 * Exercises pads on the recording back end: conversion between world and pixel coordinates,
 * ownership of listed objects, and the exact calls that painting sends. World y grows upwards
 * while pixel y grows downwards, so the top of a pad is pixel 0. Attributes and painting go to the
 * current pad, so tests call cd before they draw, and they clear the recorder just before the
 * action under test. Pads from makePad belong to the fixture, while objects drawn into a pad
 * belong to it only under the rule the Clear test spells out.
 */
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedMessages.h"
#include "RecordingX.h"
#include "TCanvas.h"
#include "TColor.h"
#include "TH1.h"
#include "TMarker.h"
#include "TPad.h"

namespace {

using PadTest = RecordingFixture;

TEST_F(PadTest, ConversionsOfTheCurvePanelsPad)
{
    // The curve editor's hit test, point placement and drags use these exact values.
    TPad* pad = makePad(235, 170);
    // The x range of 9 spans 235 pixels, so zero lies at 6/9 × 235 = 156.67 and is cut to 156. The
    // y range of 10 spans 170 pixels, so zero lies at 2/10 × 170 = 34.
    pad->Range(-6, -8, 3, 2);
    struct Case {
        const char* what;
        Int_t actual;
        Int_t expected;
    };
    // Results are limited to ±32000, and NaN goes to the negative limit instead of an undefined
    // conversion to int.
    const Case cases[] = {
        {"XtoPixel left edge", pad->XtoPixel(-6), 0},  {"XtoPixel right edge", pad->XtoPixel(3), 235},
        {"XtoPixel zero", pad->XtoPixel(0), 156},      {"YtoPixel top", pad->YtoPixel(2), 0},
        {"YtoPixel bottom", pad->YtoPixel(-8), 170},   {"YtoPixel zero", pad->YtoPixel(0), 34},
        {"clamped right", pad->XtoPixel(1e9), 32000},  {"clamped left", pad->XtoPixel(-1e9), -32000},
        {"clamped below", pad->YtoPixel(-1e9), 32000}, {"NaN", pad->XtoPixel(std::nan("")), -32000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(pad->PixeltoX(0), -6.0);
    EXPECT_DOUBLE_EQ(pad->PixeltoX(235), 3.0);
    // PixeltoY expects the pixel minus the pad height, so the top row 0 is passed as −170. Row 85
    // is halfway down and gives −3, the middle of −8 and 2.
    EXPECT_EQ(pad->PixeltoY(0 - 170), 2.0);
    EXPECT_DOUBLE_EQ(pad->PixeltoY(85 - 170), -3.0);
    EXPECT_EQ(pad->GetWw(), 235u);
    EXPECT_EQ(pad->GetWh(), 170u);
}

TEST_F(PadTest, PadsShareTheCanvasSize)
{
    // A pad keeps the coefficients of its own sizing until it is resized or its range changes;
    // then it takes the canvas's current size, which the last sized pad set.
    TPad* a = makePad(100, 50);
    TPad* b = makePad(200, 80);
    EXPECT_EQ(b->XtoPixel(1), 200);
    // The second pad has already changed the shared canvas width to 200, which GetWw reports, but
    // this pad still converts with 100.
    EXPECT_EQ(a->XtoPixel(1), 100);
    EXPECT_EQ(a->GetWw(), 200u);
    a->Range(0, 0, 2, 1);
    EXPECT_EQ(a->XtoPixel(2), 200);
    EXPECT_EQ(a->YtoPixel(0), 80);
    b->SetCanvasSize(300, 90);
    a->Range(0, 0, 2, 1); // unchanged range: nothing recomputed
    EXPECT_EQ(a->XtoPixel(2), 200);
    // ResizePad recomputes even when the range is the same, so it is the call to make after a
    // change of canvas size.
    a->ResizePad();
    EXPECT_EQ(a->XtoPixel(2), 300);
}

TEST_F(PadTest, IllegalRangesAreReportedAndIgnored)
{
    TPad* pad = makePad(100, 100);
    pad->Range(-6, -8, 3, 2);
    CapturedMessages capture;
    const Double_t nan = std::numeric_limits<Double_t>::quiet_NaN();
    // Three ways to be illegal: zero width, reversed y, and NaN, which a plain "x1 >= x2"
    // comparison would let through.
    pad->Range(3, 0, 3, 1);
    pad->Range(0, 1, 1, 0);
    pad->Range(nan, 0, 1, 1);
    ASSERT_EQ(capture.all().size(), 3u);
    EXPECT_EQ(capture.all()[0].location, "TPad::Range");
    EXPECT_EQ(capture.all()[0].text,
              "illegal world coordinates range: x1=3.000000, y1=0.000000, x2=3.000000, y2=1.000000");
    // The earlier range must survive untouched, both the pad limits and the user limits, and the
    // conversion with it.
    EXPECT_EQ(pad->GetX1(), -6.0);
    EXPECT_EQ(pad->GetUxmin(), -6.0);
    EXPECT_EQ(pad->GetUymax(), 2.0);
    EXPECT_EQ(pad->XtoPixel(3), 100);
}

TEST_F(PadTest, LogarithmicAxisConversions)
{
    TPad* pad = makePad(100, 100);
    // On a logarithmic axis the range is given in exponents, so −2 to 0 covers 0.01 to 1.
    pad->Range(0, -2, 1, 0);
    pad->SetLogy(1);
    // 10^y through exp with ln 10 to 12 digits: within 2e-13 relative, not to the last bit.
    EXPECT_NEAR(pad->PadtoY(-1), 0.1, 1e-14);
    EXPECT_NEAR(pad->PadtoY(2), 100.0, 1e-10);
    // An exponent this large is returned unchanged and not raised to a power.
    EXPECT_EQ(pad->PadtoY(60), 60.0);
    EXPECT_DOUBLE_EQ(pad->YtoPad(100), 2.0);
    // A value that is not positive has no logarithm and maps to the lower edge of the pad, −2.
    EXPECT_EQ(pad->YtoPad(-1), -2.0);
    // Only y was made logarithmic, so x passes through unchanged.
    EXPECT_EQ(pad->PadtoX(-1), -1.0);
}

TEST_F(PadTest, PadWithoutCanvasIsAZombie)
{
    // The pad constructor finds its canvas through gPad, so clearing it simulates a pad created
    // before any canvas.
    gPad = nullptr;
    CapturedMessages capture;
    std::unique_ptr<TPad> lost(new TPad("lost", "", 0, 0, 1, 1));
    EXPECT_TRUE(lost->IsZombie());
    EXPECT_TRUE(lost->IsBatch());
    ASSERT_EQ(capture.all().size(), 1u);
    EXPECT_EQ(capture.all()[0].text, "You must create a TCanvas before creating a TPad");
    recorder.calls.clear();
    // Painting a zombie must be harmless and send nothing to the back end.
    lost->Paint();
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(PadTest, NewPadTakesTheStyleAndLeavesTheCurrentPad)
{
    canvas->cd();
    TPad* pad = makePad(10, 10);
    // Creating a pad does not make it current; that takes an explicit cd.
    EXPECT_EQ(gPad, canvas);
    EXPECT_EQ(pad->GetFillColor(), 19);
    EXPECT_EQ(pad->GetBorderSize(), 2);
    EXPECT_EQ(pad->GetBorderMode(), 1);
    EXPECT_EQ(pad->GetFillStyle(), 1001);
    EXPECT_FLOAT_EQ(pad->GetLeftMargin(), 0.1f);
    // The constructor marks the pad as deletable by a parent, but the canvas does not list it yet,
    // so the fixture remains the one to delete it.
    EXPECT_TRUE(pad->TestBit(TObject::kCanDelete));
    EXPECT_TRUE(pad->GetListOfPrimitives().empty());
    EXPECT_TRUE(canvas->GetListOfPrimitives().empty());
}

// Sets a flag when destroyed.
class Probe : public TMarker {
public:
    explicit Probe(bool* destroyed = nullptr) : TMarker(0.5, 0.5, 25), flag(destroyed) {}
    // The copy gets no flag, so destroying a copy cannot be mistaken for the end of the original.
    Probe(const Probe& other) : TMarker(other), flag(nullptr) {}
    ~Probe() override
    {
        if (flag) {
            *flag = true;
        }
    }
    bool* flag;
};

// Provides a ROOT object embedded in a heap object, which has to survive a Clear even with
// kCanDelete set.
struct Holder : public TMarker {
    Probe member;
};

TEST_F(PadTest, ClearDeletesOnlyOwnedHeapObjects)
{
    // A Clear that trusted kCanDelete alone would delete the axis held by value or a vector's
    // points; one that ignored it would leak the rebinned histogram.
    TPad* pad = makePad(100, 100);
    pad->cd();
    bool ownedGone = false, keptGone = false;
    Probe* owned = new Probe(&ownedGone);
    owned->SetBit(TObject::kCanDelete);
    owned->Draw();
    // On the heap but without kCanDelete: the pad merely refers to it, so the test deletes it at
    // the end.
    Probe* kept = new Probe(&keptGone);
    kept->Draw();
    Probe onStack;
    onStack.SetBit(TObject::kCanDelete);
    onStack.Draw();
    std::vector<Probe> points(2);
    for (Probe& p : points) {
        p.SetBit(TObject::kCanDelete);
        p.Draw();
    }
    std::unique_ptr<Holder> holder(new Holder);
    holder->member.SetBit(TObject::kCanDelete);
    holder->member.Draw();
    // One owned, one kept, one on the stack, two vector elements and one member make six entries.
    EXPECT_EQ(pad->GetListOfPrimitives().size(), 6u);

    recorder.calls.clear();
    pad->Clear("");
    EXPECT_TRUE(ownedGone);
    // Then the window is cleared and the border painted.
    ASSERT_GE(recorder.calls.size(), 2u);
    EXPECT_EQ(recorder.calls[0], "ClearWindow");
    EXPECT_EQ(recorder.calls[1], "SetLineColor(1)");
    EXPECT_FALSE(keptGone);
    EXPECT_TRUE(pad->GetListOfPrimitives().empty());
    EXPECT_EQ(gPad, pad);
    delete kept;
}

TEST_F(PadTest, DrawingAHistogramAgainDoesNotDeleteIt)
{
    TPad* pad = makePad(100, 100);
    pad->cd();
    TH1D* h = new TH1D("h", "", 4, 0, 1);
    h->SetBit(TObject::kCanDelete);
    // Options are stored in lower case, as the check for "lf2" shows.
    h->Draw("LF2");
    h->Draw("LF2"); // clears the pad, but h left the list first
    ASSERT_EQ(pad->GetListOfPrimitives().size(), 1u);
    EXPECT_EQ(pad->GetListOfPrimitives().front().object, h);
    EXPECT_EQ(pad->GetListOfPrimitives().front().option, "lf2");
    // The option "same" skips the clearing, so the histogram is now listed twice.
    h->Draw("same");
    EXPECT_EQ(pad->GetListOfPrimitives().size(), 2u);
    pad->Clear(); // deletes h once, though it is listed twice
    EXPECT_TRUE(pad->GetListOfPrimitives().empty());
}

TEST_F(PadTest, DestroyedObjectsLeaveThePad)
{
    // A point of a std::vector that reallocates while listed would otherwise dangle in the list
    // and be painted after it is freed.
    TPad* pad = makePad(100, 100);
    pad->cd();
    std::vector<TMarker> points;
    // Starting with room for one element makes the second emplace_back move the vector to new
    // storage.
    points.reserve(1);
    points.emplace_back(0.5, 0.5, 25);
    points.back().Draw();
    EXPECT_EQ(pad->GetListOfPrimitives().size(), 1u);
    points.emplace_back(0.6, 0.6, 25); // reallocates: the listed element is destroyed
    EXPECT_TRUE(pad->GetListOfPrimitives().empty());
    {
        TMarker scoped(0.1, 0.1, 21);
        scoped.Draw();
        EXPECT_EQ(pad->GetListOfPrimitives().size(), 1u);
    }
    EXPECT_TRUE(pad->GetListOfPrimitives().empty());
}

TEST_F(PadTest, PadDestructorDeletesWhatItOwns)
{
    bool gone = false;
    {
        // Created directly and not through makePad, because this test deletes the pad itself and
        // the fixture would delete it a second time.
        TPad* pad = new TPad("short", "", 0, 0, 1, 1);
        pad->cd();
        Probe* owned = new Probe(&gone);
        owned->SetBit(TObject::kCanDelete);
        owned->Draw();
        delete pad;
    }
    EXPECT_TRUE(gone);
    // Deleting the current pad hands the role back to the canvas instead of leaving gPad dangling.
    EXPECT_EQ(gPad, canvas);
}

TEST_F(PadTest, AttributeModifyOrders)
{
    // The back end builds a marker's shape in SetMarkerStyle, so the size must come first.
    TPad* pad = makePad(100, 100);
    pad->cd();
    recorder.calls.clear();
    TAttMarker(1, 25, 0.8f).Modify();
    // The special encodings are reduced before they are sent: style 35 arrives as 1, width 102 as
    // 2, and below a width of −3 as 3.
    TAttLine(2, 35, 102).Modify();
    TAttLine(3, 2, -3).Modify();
    TAttFill(17, 1001).Modify();
    const std::vector<std::string> expected = {
        "SetMarkerColor(1)", "SetMarkerSize(0.8)", "SetMarkerStyle(25)", "SetLineColor(2)",
        "SetLineStyle(1)",   "SetLineWidth(2)",    "SetLineColor(3)",    "SetLineStyle(2)",
        "SetLineWidth(3)",   "SetFillColor(17)",   "SetFillStyle(1001)"};
    EXPECT_EQ(recorder.calls, expected);

    // In batch mode Modify sends nothing at all.
    canvas->SetBatch(kTRUE);
    recorder.calls.clear();
    TAttMarker(1, 25, 0.8f).Modify();
    TAttLine(1, 1, 1).Modify();
    EXPECT_TRUE(recorder.calls.empty());
    canvas->SetBatch(kFALSE);
}

TEST_F(PadTest, MarkersInsideTheWorldRangeOnly)
{
    TPad* pad = makePad(100, 50);
    pad->Range(0, 0, 1, 1);
    pad->cd();
    const Double_t xs[] = {1.0, 1.0000001, 0.5, 0.0};
    const Double_t ys[] = {0.0, 0.5, 0.5, 1.0};
    recorder.calls.clear();
    // The count is negative and its size gives the number of points, four here. The first point
    // maps to 100,50; the second lies just beyond x = 1 and is dropped, so the last two go out in
    // a call of their own.
    pad->PaintPolyMarker(-4, xs, ys);
    // The edge point is drawn; the one just outside splits the run.
    const std::vector<std::string> expected = {"DrawPolyMarker(1:100,50)", "DrawPolyMarker(2:50,25 0,0)"};
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(PadTest, FillAreasAreClippedAndClosedWhenHollow)
{
    TPad* pad = makePad(100, 100);
    pad->Range(0, 0, 1, 1);
    pad->cd();
    const Double_t xs[] = {0.25, 0.75, 0.75, 0.25};
    const Double_t ys[] = {0.25, 0.25, 0.75, 0.75};
    // The style is set on the back end itself, since the hollow or filled outline follows from its
    // current state. The log is cleared afterwards, so the later switch to 1001 does appear in the
    // expected list.
    recorder.SetFillStyle(0);
    recorder.calls.clear();
    // Hollow areas are sent as an outline, so the first corner is repeated and four points become
    // five.
    pad->PaintFillArea(4, xs, ys);
    recorder.SetFillStyle(1001);
    pad->PaintFillArea(4, xs, ys);
    const Double_t wide[] = {-1, 0.5, 2};
    const Double_t tall[] = {0.5, 2, 0.5};
    pad->PaintFillArea(3, wide, tall);
    // Two points enclose no area, so nothing is sent for them.
    pad->PaintFillArea(2, xs, ys);
    // The triangle reaching out left, up and right keeps the top half of the pad's middle band.
    const std::vector<std::string> expected = {
        "DrawFillArea(5:25,75 75,75 75,25 25,25 25,75)",
        "SetFillStyle(1001)",
        "DrawFillArea(4:25,75 75,75 75,25 25,25)",
        "DrawFillArea(4:100,0 100,50 0,50 0,0)",
    };
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(PadTest, PolylinesAreCutAtTheEdge)
{
    TPad* pad = makePad(100, 100);
    pad->Range(0, 0, 1, 1);
    pad->cd();
    // Inside, out through the right edge, wholly outside, back in through the right edge.
    const Double_t xs[] = {0.2, 0.6, 1.4, 1.6, 1.4, 0.6};
    const Double_t ys[] = {0.5, 0.5, 0.5, 0.5, 0.3, 0.3};
    recorder.calls.clear();
    pad->PaintPolyLine(6, xs, ys);
    const std::vector<std::string> expected = {"DrawPolyLine(3:20,50 60,50 100,50)",
                                               "DrawPolyLine(2:100,70 60,70)"};
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(PadTest, PaintSendsBorderThenPrimitivesInOrder)
{
    TPad* pad = makePad(40, 20);
    pad->SetFillStyle(0);
    pad->cd();
    TMarker first(0.25, 0.5, 25);
    TMarker second(0.75, 0.5, 21);
    first.Draw();
    second.Draw();
    // Another pad is made current on purpose: Paint has to switch to its own pad for the
    // primitives and then restore the canvas.
    canvas->cd();
    canvas->SetGrayscale(kTRUE);
    recorder.calls.clear();
    // Painting passes the canvas's greyscale setting on to the colour class, which the next check
    // reads back.
    pad->Paint();
    EXPECT_TRUE(TColor::IsGrayscale());
    canvas->SetGrayscale(kFALSE);
    // The box outlines the full 40 by 20 pixels. With a border size of 2 the bevels are polygons 2
    // pixels wide: the left and top edges in 169, the bright companion of 19, then the bottom and
    // right edges in 119, the dark one. The markers follow in the order they were drawn, at 0.25 ×
    // 40 = 10 and 0.75 × 40 = 30.
    const std::vector<std::string> expected = {
        "SetLineColor(1)",         "SetLineStyle(1)",
        "SetLineWidth(1)",         "SetFillColor(19)",
        "SetFillStyle(0)",         "DrawBox(0,20,40,0,hollow)",
        "SetFillColor(169)",       "DrawFillArea(7:0,20 2,18 2,2 38,2 40,0 0,0 0,20)",
        "SetFillColor(119)",       "DrawFillArea(7:0,20 2,18 38,18 38,2 40,0 40,20 0,20)",
        "SetFillColor(-1)",        "SetMarkerColor(1)",
        "SetMarkerSize(1)",        "SetMarkerStyle(25)",
        "DrawPolyMarker(1:10,10)", "SetMarkerColor(1)",
        "SetMarkerSize(1)",        "SetMarkerStyle(21)",
        "DrawPolyMarker(1:30,10)",
    };
    EXPECT_EQ(recorder.calls, expected);
    EXPECT_EQ(gPad, canvas);

    // Without a border mode there are no bevels.
    pad->SetBorderMode(0);
    recorder.calls.clear();
    pad->Paint();
    EXPECT_TRUE(recorder.only("DrawFillArea(").empty());
    // The background box is still drawn once; the border mode governs the bevels alone.
    EXPECT_EQ(recorder.only("DrawBox(").size(), 1u);

    canvas->SetBatch(kTRUE);
    recorder.calls.clear();
    pad->Paint();
    EXPECT_TRUE(recorder.calls.empty());
    canvas->SetBatch(kFALSE);
}

} // namespace
