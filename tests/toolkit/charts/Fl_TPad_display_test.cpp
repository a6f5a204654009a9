#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "RecordingX.h"
#include "TCanvas.h"
#include "TGaxis.h"
#include "TH1.h"
#include "TMarker.h"
#include "TSpline.h"
#include "TStyle.h"
#include "displayFixture.h"
#include "pngWriter.h"
#include "rootMessages.h"

#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/charts/Fl_TPad.h"
#include "toolkit/charts/TGFltk.h"
#include "toolkit/fltk/Fl_Double_Window.h"

// Chart pads in real windows: what ROOT paints through the back end lands in the inner area.

namespace {

/// A chart widget as the program's charts are built: its own box, then the pad painted hollow over it.
class ChartPad : public Fl_TPad {
public:
    ChartPad(int x, int y, int w, int h) : Fl_TPad(x, y, w, h)
    {
        box(FL_FLAT_BOX);
        color(FL_WHITE);
        SetFillStyle(0);
    }

protected:
    void draw() override
    {
        if (active_r()) {
            draw_box();
        }
        Fl_TPad::draw();
    }
};

/// Fills pad with a two-humped histogram over −6 … 3 EV drawn "LF2", as the histogram display does in
/// its drawing mode 1 (margins 0, one bin per two pixels, largest bin 1, fill colour 17).
void drawHistogram(Fl_TPad& pad)
{
    pad.SetTopMargin(0);
    pad.SetRightMargin(0);
    pad.SetBottomMargin(0);
    pad.SetLeftMargin(0);
    pad.SetLogy(0);
    pad.cd();
    pad.Clear("");
    const int bins = pad.w() / 2;
    TH1D* h = new TH1D("Orv_Histogram_Display", "", bins, -6.0, 3.0);
    for (int i = 1; i <= bins; ++i) {
        const double x = h->GetBinCenter(i);
        const double v =
            std::exp(-0.5 * (x + 1.0) * (x + 1.0)) + 0.4 * std::exp(-2.0 * (x - 1.5) * (x - 1.5));
        h->SetBinContent(i, v);
    }
    h->Scale(1.0 / h->GetMaximum());
    h->SetDirectory(nullptr);
    h->SetBit(TObject::kCanDelete);
    h->SetLabelSize(0.05f, "XY");
    h->SetLabelOffset(0.025f, "XY");
    h->SetStats(kFALSE);
    h->SetFillColor(17);
    h->Draw("LF2");
    tapp.canvas()->cd();
}

/// Draws into pad, as the curve editor does, an axis at the right edge, a spline through points and
/// the points' markers (the third one highlighted) over the pad's range x1 … x2, y1 … y2. The
/// spline is owned by the caller; the axis and markers must outlive the painting.
TSpline3* drawCurve(Fl_TPad& pad, TGaxis& axis, std::vector<TMarker>& markers, double x1, double y1,
                    double x2, double y2)
{
    pad.cd();
    pad.Clear("");
    pad.Range(x1, y1, x2, y2);
    axis.SetX1(x2);
    axis.SetX2(x2);
    axis.SetY1(y1);
    axis.SetY2(y2);
    axis.SetWmin(y1);
    axis.SetWmax(y2);
    axis.SetNdivisions(510);
    axis.SetOption("+C");
    axis.SetLabelOffset(0.035f);
    axis.SetLabelSize(0.05f);
    axis.Draw("");
    double x[] = {0.0, 0.25, 0.6, 1.0};
    double y[] = {0.0, 0.45, 0.8, 1.0};
    for (int i = 0; i < 4; ++i) {
        x[i] = x1 + x[i] * (x2 - x1);
        y[i] = y1 + y[i] * (y2 - y1);
    }
    TSpline3* spline = new TSpline3("curve", x, y, 4);
    spline->SetNpx(pad.w());
    spline->SetMinimum(y1);
    spline->SetMaximum(y2);
    spline->Draw("same");
    markers.clear();
    for (int i = 0; i < 4; ++i) {
        markers.emplace_back(x[i], y[i], i == 2 ? 21 : 25);
        markers.back().SetMarkerColor(1);
        markers.back().SetMarkerSize(0.8f);
    }
    for (TMarker& m : markers) {
        m.Draw();
    }
    tapp.canvas()->cd();
    return spline;
}

class PadTest : public ::testing::Test {
protected:
    static constexpr int kW = 320;
    static constexpr int kH = 240;

    PadTest() : window(kW, kH)
    {
        testutil::useBundleFonts();
        tapp.canvas()->cd();
        window.color(FL_WHITE);
    }
    ~PadTest() override
    {
        window.hide();
        tapp.canvas()->cd();
    }

    void show()
    {
        window.end();
        testutil::showAndWait(window);
    }
    void read() { pixels.reset(testutil::readWindow(window)); }
    bool isWhite(int x, int y) const
    {
        const unsigned char* p = pixels.get() + (y * kW + x) * 3;
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    int nonWhite(int x0, int y0, int x1, int y1) const
    {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += isWhite(x, y) ? 0 : 1;
            }
        }
        return n;
    }
    void screenshot(const std::string& name)
    {
        ASSERT_TRUE(
            testutil::writePng(std::string(NIMBREL_SCREENSHOT_DIR) + "/" + name, pixels.get(), kW, kH));
    }

    fltk::Fl_Double_Window window;
    std::unique_ptr<unsigned char[]> pixels;
};

TEST_F(PadTest, InactivePadPaintsNothingAndPaintsAgainWhenActivated)
{
    Fl_TPad* pad = new Fl_TPad(20, 20, 200, 100); // the style's border: a frame around the pad
    show();
    read();
    ASSERT_GT(nonWhite(20, 20, 220, 120), 0);
    pad->deactivate();
    read();
    EXPECT_EQ(nonWhite(0, 0, kW, kH), 0);
    pad->activate();
    read();
    EXPECT_GT(nonWhite(20, 20, 220, 120), 0);
}

TEST_F(PadTest, PaddingsTakeEffectAtTheNextDrawWithoutRedrawing)
{
    Fl_TPad* pad = new Fl_TPad(20, 20, 200, 100);
    show();
    read();
    // The style's pad: a grey fill with light and dark bevels, 2 pixels wide, over the whole widget.
    EXPECT_FALSE(isWhite(25, 25));
    Fl::flush();
    pad->padding(10, 20, 30, 40);
    EXPECT_EQ(pad->damage(), 0);
    EXPECT_EQ(pad->innerX(), 60);
    EXPECT_EQ(pad->innerY(), 30);
    EXPECT_EQ(pad->innerW(), 140);
    EXPECT_EQ(pad->innerH(), 60);
    read();
    EXPECT_TRUE(isWhite(25, 25));
    EXPECT_FALSE(isWhite(65, 35));
    EXPECT_TRUE(isWhite(57, 35));
    EXPECT_TRUE(isWhite(65, 95));
    // ROOT's conversions follow the inner area after the draw.
    EXPECT_EQ(pad->XtoPixel(1.0), 140);
    EXPECT_EQ(pad->YtoPixel(0.0), 60);
}

TEST_F(PadTest, ResizeAndEventsSizeThePadForROOTsConversions)
{
    Fl_TPad* a = new Fl_TPad(10, 10, 100, 50);
    Fl_TPad* b = new Fl_TPad(10, 100, 200, 80);
    show();
    a->resize(10, 10, 150, 60);
    EXPECT_EQ(a->XtoPixel(1.0), 150);
    EXPECT_EQ(a->YtoPixel(0.0), 60);
    // All pads share the canvas's size: sizing b changes what a's next Range would use, and any
    // event a handles sizes it back.
    b->resize(10, 100, 200, 80);
    for (int event : {FL_PUSH, FL_DRAG, FL_RELEASE, FL_MOVE, FL_ENTER, FL_LEAVE, FL_KEYBOARD, FL_FOCUS}) {
        SCOPED_TRACE(event);
        EXPECT_EQ(a->handle(event), 0);
    }
    a->Range(0, 0, 2, 2);
    EXPECT_EQ(a->XtoPixel(2.0), 150);
    EXPECT_EQ(a->YtoPixel(0.0), 60);
}

TEST_F(PadTest, RootUpdateRedrawsTheWidget)
{
    Fl_TPad* pad = new Fl_TPad(20, 20, 200, 100);
    show();
    Fl::flush();
    ASSERT_EQ(pad->damage(), 0);
    static_cast<TPad*>(pad)->Update();
    EXPECT_NE(pad->damage(), 0);
}

TEST_F(PadTest, NegativeInnerAreaPaintsNothing)
{
    Fl_TPad* pad = new Fl_TPad(20, 20, 30, 30);
    pad->padding(20, 20, 20, 20);
    show();
    read();
    EXPECT_EQ(pad->innerW(), 0);
    EXPECT_EQ(nonWhite(0, 0, kW, kH), 0);
}

// The post-processing chart: a histogram drawn "LF2" with its axes, paddings 10, 20, 20, 20.
TEST_F(PadTest, HistogramScreenshot)
{
    testutil::RootMessages messages;
    ChartPad* pad = new ChartPad(20, 20, 275, 200);
    pad->padding(10, 20, 20, 20);
    show();
    drawHistogram(*pad);
    read();
    screenshot("histogram_LF2.png");
    // Inside the plotting area: the grey fill; in the bottom and left paddings: the labels.
    EXPECT_GT(nonWhite(40, 30, 275, 200), 2000);
    EXPECT_GT(nonWhite(40, 202, 275, 220), 50);
    EXPECT_GT(nonWhite(20, 30, 39, 200), 50);
    EXPECT_EQ(messages.lines(), std::vector<std::string>{});
    pad->cd();
    pad->Clear("");
    tapp.canvas()->cd();
}

// The curve editor's chart: a spline with markers and an axis on the right, paddings 10, 20, 20, 20.
TEST_F(PadTest, SplineScreenshot)
{
    testutil::RootMessages messages;
    ChartPad* pad = new ChartPad(20, 20, 275, 200);
    pad->padding(10, 20, 20, 20);
    show();
    TGaxis axis;
    std::vector<TMarker> markers;
    TSpline3* spline = drawCurve(*pad, axis, markers, 0, 0, 1, 1);
    read();
    screenshot("spline_markers_axis.png");
    // Labels right of the plotting area, in the right padding.
    EXPECT_GT(nonWhite(256, 25, 295, 215), 50);
    // A filled marker at (0.6, 0.8): inner area 235 × 170 from (40, 30).
    EXPECT_FALSE(isWhite(40 + int(0.6 * 235), 30 + int(0.2 * 170)));
    EXPECT_EQ(messages.lines(), std::vector<std::string>{});
    pad->cd();
    pad->Clear("");
    delete spline;
    tapp.canvas()->cd();
}

// The post-processing plot as the panels build it: the curve editor, transparent, over the histogram
// display, both with paddings 10, 20, 20, 20. Painted with the style's pad border mode 1 (bevels) and
// 0 (none): a hollow pad's bevels come out as black outlines 2 pixels inside the frame.
TEST_F(PadTest, PostProcessingPlotScreenshotsForBothPadBorderModes)
{
    const Int_t styleMode = gStyle->GetPadBorderMode();
    for (Int_t mode : {1, 0}) {
        SCOPED_TRACE(mode);
        gStyle->SetPadBorderMode(mode);
        fltk::Fl_Double_Window plot(kW, kH);
        plot.color(FL_WHITE);
        ChartPad* histogram = new ChartPad(20, 20, 275, 200);
        histogram->color(FL_BACKGROUND_COLOR);
        histogram->padding(10, 20, 20, 20);
        ChartPad* curve = new ChartPad(20, 20, 275, 200);
        curve->box(FL_NO_BOX);
        curve->padding(10, 20, 20, 20);
        plot.end();
        testutil::showAndWait(plot);
        drawHistogram(*histogram);
        TGaxis axis;
        std::vector<TMarker> markers;
        TSpline3* spline = drawCurve(*curve, axis, markers, -6, 0, 3, 1.05);
        pixels.reset(testutil::readWindow(plot));
        screenshot(mode ? "postprocessing_pad_border_mode_1.png" : "postprocessing_pad_border_mode_0.png");
        // Two pixels inside the frame's top edge, halfway across.
        const unsigned char* p = pixels.get() + ((30 + 2) * kW + 150) * 3;
        if (mode) {
            EXPECT_EQ(p[0] + p[1] + p[2], 0);
        } else {
            EXPECT_GT(p[0] + p[1] + p[2], 3 * 200);
        }
        plot.hide();
        curve->cd();
        curve->Clear("");
        delete spline;
        histogram->cd();
        histogram->Clear("");
        tapp.canvas()->cd();
    }
    gStyle->SetPadBorderMode(styleMode);
}

/// Sends one call recorded by the ROOT layer's recording back end ("DrawBox(0,170,235,0,hollow)",
/// "DrawPolyLine(2:0,1 5,7)", "SetMarkerSize(0.8)", "DrawText(3,4,0,1.5)") to the back end. Calls
/// that only ask (extents, geometry, the character-up vector) are left out.
void replay(TGFltk& x, const std::string& call)
{
    const std::size_t open = call.find('(');
    if (open == std::string::npos) {
        return;
    }
    const std::string name = call.substr(0, open);
    const std::string args = call.substr(open + 1, call.size() - open - 2);
    const auto number = [&args](int i) {
        std::size_t start = 0;
        for (int k = 0; k < i; ++k) {
            start = args.find(',', start) + 1;
        }
        return std::atof(args.c_str() + start);
    };
    const auto points = [&args]() {
        std::vector<TPoint> out;
        const char* p = args.c_str() + args.find(':') + 1;
        int px = 0;
        int py = 0;
        int used = 0;
        while (std::sscanf(p, "%d,%d%n", &px, &py, &used) == 2) {
            out.emplace_back(SCoord_t(px), SCoord_t(py));
            p += used;
        }
        return out;
    };
    const auto i = [&number](int k) { return int(number(k)); };
    if (name == "SetLineColor")
        x.SetLineColor(Color_t(i(0)));
    else if (name == "SetLineStyle")
        x.SetLineStyle(Style_t(i(0)));
    else if (name == "SetLineWidth")
        x.SetLineWidth(Width_t(i(0)));
    else if (name == "SetFillColor")
        x.SetFillColor(Color_t(i(0)));
    else if (name == "SetFillStyle")
        x.SetFillStyle(Style_t(i(0)));
    else if (name == "SetMarkerColor")
        x.SetMarkerColor(Color_t(i(0)));
    else if (name == "SetMarkerStyle")
        x.SetMarkerStyle(Style_t(i(0)));
    else if (name == "SetMarkerSize")
        x.SetMarkerSize(Float_t(number(0)));
    else if (name == "SetTextAlign")
        x.SetTextAlign(Short_t(i(0)));
    else if (name == "SetTextColor")
        x.SetTextColor(Color_t(i(0)));
    else if (name == "SetTextFont" && args.find_first_not_of("-0123456789") == std::string::npos)
        x.SetTextFont(Font_t(i(0)));
    else if (name == "SetTextSize")
        x.SetTextSize(Float_t(number(0)));
    else if (name == "SetCharacterUp")
        x.SetCharacterUp(Float_t(number(0)), Float_t(number(1)));
    else if (name == "DrawLine")
        x.DrawLine(i(0), i(1), i(2), i(3));
    else if (name == "DrawBox") {
        x.DrawBox(i(0), i(1), i(2), i(3),
                  args.find("hollow") != std::string::npos ? TVirtualX::kHollow : TVirtualX::kFilled);
    } else if (name == "DrawFillArea" || name == "DrawPolyLine" || name == "DrawPolyMarker") {
        std::vector<TPoint> xy = points();
        if (name == "DrawFillArea")
            x.DrawFillArea(Int_t(xy.size()), xy.data());
        else if (name == "DrawPolyLine")
            x.DrawPolyLine(Int_t(xy.size()), xy.data());
        else
            x.DrawPolyMarker(Int_t(xy.size()), xy.data());
    } else if (name == "DrawText") {
        std::size_t start = 0;
        for (int k = 0; k < 3; ++k) {
            start = args.find(',', start) + 1;
        }
        x.DrawText(i(0), i(1), Float_t(number(2)), 1, args.substr(start).c_str(), TVirtualX::kClear);
    }
}

/// A pad widget whose draw hands the back end a list of recorded calls instead of ROOT's painting.
class ReplayPad : public ChartPad {
public:
    using ChartPad::ChartPad;
    std::vector<std::string> calls;

protected:
    void draw() override
    {
        draw_box();
        TGFltk& backEnd = *dynamic_cast<TGFltk*>(gVirtualX);
        backEnd.SetTargetPad(this);
        for (const std::string& call : calls) {
            replay(backEnd, call);
        }
        backEnd.SetTargetPad(nullptr);
    }
};

// The histogram pad's painting recorded by the ROOT layer's recording back end and then replayed into
// the FLTK back end draws the plotting area pixel for pixel as ROOT's own painting through it does
// (only the labels in the paddings may sit elsewhere: the recorder measures text its own way).
TEST_F(PadTest, RecordedStreamReplayedDrawsThePlottingAreaAsThePadDoes)
{
    ChartPad* pad = new ChartPad(20, 20, 275, 200);
    pad->padding(10, 20, 20, 20);
    show();
    drawHistogram(*pad);
    read();
    std::unique_ptr<unsigned char[]> painted(pixels.release());

    RecordingX recorder;
    TVirtualX* installed = gVirtualX;
    gVirtualX = &recorder;
    pad->handle(FL_MOVE); // sized as at a draw
    pad->Paint("");
    gVirtualX = installed;
    ASSERT_GT(recorder.only("DrawFillArea").size(), 3u);

    pad->hide();
    ReplayPad* replayPad = new ReplayPad(20, 20, 275, 200);
    replayPad->padding(10, 20, 20, 20);
    replayPad->calls = recorder.calls;
    window.add(replayPad);
    read();
    int differing = 0;
    for (int y = 30; y < 200; ++y) {
        for (int x = 40; x < 275; ++x) {
            const unsigned char* a = painted.get() + (y * kW + x) * 3;
            const unsigned char* b = pixels.get() + (y * kW + x) * 3;
            differing += (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
    pad->cd();
    pad->Clear("");
    tapp.canvas()->cd();
}

} // namespace
