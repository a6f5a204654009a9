#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedMessages.h"
#include "RecordingX.h"
#include "TGaxis.h"
#include "TH1.h"
#include "TMarker.h"
#include "TSpline.h"

namespace {

using Calls = std::vector<std::string>;

void append(Calls& to, const Calls& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

std::string line(int x1, int y1, int x2, int y2)
{
    return "DrawLine(" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
           std::to_string(y2) + ")";
}

// The texts of the DrawText calls.
Calls texts(const RecordingX& recorder)
{
    Calls out;
    for (const std::string& call : recorder.only("DrawText(")) {
        out.push_back(call.substr(call.rfind(',') + 1, call.size() - call.rfind(',') - 2));
    }
    return out;
}

// Pad border of a 100 × 50 pad with the default style and fill style 0.
const Calls kBorder100x50 = {
    "SetLineColor(1)",   "SetLineStyle(1)",
    "SetLineWidth(1)",   "SetFillColor(19)",
    "SetFillStyle(0)",   "DrawBox(0,50,100,0,hollow)",
    "SetFillColor(169)", "DrawFillArea(7:0,50 2,48 2,2 98,2 100,0 0,0 0,50)",
    "SetFillColor(119)", "DrawFillArea(7:0,50 2,48 98,48 98,2 100,0 100,50 0,50)",
    "SetFillColor(-1)",
};

const Calls kAxisStart = {"GetCharacterUp", "SetClipOFF", "SetLineColor(1)", "SetLineStyle(1)",
                          "SetLineWidth(1)"};

// One label: alignment 11 and colour, the measurement, the text at its bottom-left pixel.
Calls label(const std::string& text, int x, int y)
{
    return {"SetTextAlign(11)", "SetTextColor(1)", "GetTextExtent(" + text + ")",
            "DrawText(" + std::to_string(x) + "," + std::to_string(y) + ",0," + text + ")"};
}

class PaintTest : public RecordingFixture {
protected:
    // A pad as the charts make it: hollow, no margins, sized w × h.
    TPad* chartPad(UInt_t w, UInt_t h)
    {
        TPad* pad = makePad(w, h);
        pad->SetFillStyle(0);
        pad->SetTopMargin(0);
        pad->SetRightMargin(0);
        pad->SetBottomMargin(0);
        pad->SetLeftMargin(0);
        return pad;
    }
    // The histogram display's rebinned histogram, drawn "LF2" into pad.
    TH1D* displayHistogram(TPad* pad, const std::vector<Double_t>& contents, Double_t lo, Double_t hi)
    {
        pad->cd();
        pad->Clear("");
        TH1D* h = new TH1D("Orv_Histogram_Display", "", static_cast<Int_t>(contents.size()), lo, hi);
        for (std::size_t i = 0; i < contents.size(); ++i) {
            h->SetBinContent(static_cast<Int_t>(i) + 1, contents[i]);
        }
        h->SetDirectory(nullptr);
        h->SetBit(TObject::kCanDelete);
        h->SetLabelSize(0.05f, "XY");
        h->SetLabelOffset(0.025f, "XY");
        h->SetStats(false);
        h->SetFillColor(17);
        h->Draw("LF2");
        canvas->cd();
        return h;
    }
};

TEST_F(PaintTest, HistogramDrawnLF2)
{
    // Four bins 0.5, 1, 0.25, 0 over [0, 1] on a 100 × 50 pad: y range 0 … 1.05.
    TPad* pad = chartPad(100, 50);
    displayHistogram(pad, {0.5, 1, 0.25, 0}, 0, 1);
    recorder.calls.clear();
    pad->Paint();

    Calls expected = kBorder100x50;
    // The range changes to the histogram's: the back end forgets its line width and text size.
    append(expected, {"SetLineWidth(-1)", "SetTextSize(-1)"});
    // The frame: filled in the pad colour, a one-pixel bevel, an outline.
    append(expected, {"SetLineColor(1)", "SetLineStyle(1)", "SetLineWidth(1)", "SetFillColor(19)",
                      "SetFillStyle(1001)", "DrawBox(0,50,100,0,filled)", "SetFillColor(169)",
                      "DrawFillArea(7:0,50 1,49 1,1 99,1 100,0 0,0 0,50)", "SetFillColor(119)",
                      "DrawFillArea(7:0,50 1,49 99,49 99,1 100,0 100,50 0,50)", "SetFillColor(-1)",
                      "SetFillStyle(0)", "DrawBox(0,50,100,0,hollow)", "SetFillStyle(1001)"});
    // Line, fill and marker attributes, the area under the line down to the frame's bottom, the line.
    append(expected,
           {"SetLineColor(1)", "SetLineStyle(1)", "SetLineWidth(1)", "SetFillColor(17)", "SetFillStyle(1001)",
            "SetMarkerColor(1)", "SetMarkerSize(1)", "SetMarkerStyle(1)",
            "DrawFillArea(6:12,26 37,2 62,38 87,50 87,50 12,50)", "DrawPolyLine(4:12,26 37,2 62,38 87,50)"});
    // x axis along the bottom: 51 ticks every 2 pixels pointing up (primary 2 pixels long).
    append(expected, kAxisStart);
    expected.push_back(line(0, 50, 100, 50));
    for (int k = 0; k <= 50; ++k) {
        expected.push_back(line(2 * k, 50, 2 * k, k % 5 == 0 ? 48 : 49));
    }
    // Labels below, centred (2.5-pixel text: 1 pixel per character, 3 high).
    append(expected, {"SetCharacterUp(0,1)", "SetTextFont(62)", "SetTextSize(2.5)"});
    const char* xLabels[] = {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"};
    for (int k = 0; k <= 10; ++k) {
        const int width = static_cast<int>(std::string(xLabels[k]).size());
        append(expected, label(xLabels[k], 10 * k - width / 2, 54));
    }
    // y axis on the left: ticks every 0.05 to the right, labels 0 … 1 right-aligned left of it.
    append(expected, kAxisStart);
    expected.push_back(line(0, 50, 0, 0));
    const int rows[] = {50, 47, 45, 42, 40, 38, 35, 33, 30, 28, 26, 23, 21, 19, 16, 14, 11, 9, 7, 4, 2, 0};
    for (int k = 0; k < 22; ++k) {
        expected.push_back(line(k % 4 == 0 ? 3 : 1, rows[k], 0, rows[k]));
    }
    expected.push_back("SetCharacterUp(0,1)");
    const char* yLabels[] = {"0", "0.2", "0.4", "0.6", "0.8", "1"};
    const int labelRows[] = {51, 41, 31, 22, 12, 3};
    for (int k = 0; k < 6; ++k) {
        const int width = static_cast<int>(std::string(yLabels[k]).size());
        append(expected, label(yLabels[k], -2 - width, labelRows[k]));
    }
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(PaintTest, FrameIsListedFirstAndPaintedTwiceLater)
{
    TPad* pad = chartPad(100, 50);
    TH1D* h = displayHistogram(pad, {0.5, 1}, 0, 1);
    recorder.calls.clear();
    pad->Paint();
    EXPECT_EQ(recorder.only("DrawBox(0,50,100,0,filled)").size(), 1u);
    ASSERT_EQ(pad->GetListOfPrimitives().size(), 2u);
    EXPECT_STREQ(pad->GetListOfPrimitives().front().object->ClassName(), "TFrame");
    EXPECT_EQ(pad->GetListOfPrimitives().back().object, h);
    recorder.calls.clear();
    pad->Paint();
    EXPECT_EQ(recorder.only("DrawBox(0,50,100,0,filled)").size(), 2u);
    pad->cd();
    pad->Clear(); // deletes h and the frame
    EXPECT_TRUE(pad->GetListOfPrimitives().empty());
}

TEST_F(PaintTest, LongHistogramsGoOutInChunksOfFifty)
{
    // The display of the operator panels: 275 pixels wide, so 137 bins, on a 235 × 170 pad.
    TPad* pad = chartPad(235, 170);
    std::vector<Double_t> contents;
    for (int i = 0; i < 137; ++i) {
        contents.push_back(0.5 + 0.5 * std::sin(0.1 * i));
    }
    displayHistogram(pad, contents, -6, 3);
    recorder.calls.clear();
    pad->Paint();
    const Calls lines = recorder.only("DrawPolyLine(");
    ASSERT_EQ(lines.size(), 3u);
    const int counts[] = {50, 50, 39};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(lines[static_cast<std::size_t>(k)].compare(
                      0, 16, "DrawPolyLine(" + std::to_string(counts[k]) + ":"),
                  0)
            << lines[static_cast<std::size_t>(k)];
    }
    // Each chunk starts where the one before ended, and each line comes right after its fill,
    // which has two more points (the bottom corners).
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        const std::string last =
            lines[k].substr(lines[k].rfind(' ') + 1, lines[k].size() - lines[k].rfind(' ') - 2);
        const std::string first = lines[k + 1].substr(lines[k + 1].find(':') + 1, last.size());
        EXPECT_EQ(first, last);
    }
    for (std::size_t i = 0; i < recorder.calls.size(); ++i) {
        if (recorder.calls[i].compare(0, 13, "DrawPolyLine(") == 0) {
            const int n = std::stoi(recorder.calls[i].substr(13));
            EXPECT_EQ(recorder.calls[i - 1].compare(0, 16, "DrawFillArea(" + std::to_string(n + 2) + ":"), 0);
        }
    }
}

TEST_F(PaintTest, LogarithmicHistogramLabelsDecades)
{
    // Smallest positive content 0.01, largest 1: decades 10^-2, 10^-1 and 1 are in range; "10^{n}"
    // is drawn as "10" with a smaller raised exponent.
    TPad* pad = chartPad(200, 100);
    pad->SetLogy(1);
    displayHistogram(pad, {0, 0.01, 0.1, 1}, 0, 1);
    recorder.calls.clear();
    pad->Paint();
    EXPECT_DOUBLE_EQ(pad->GetUymin(), std::log10(0.01) + std::log10(0.5));
    EXPECT_DOUBLE_EQ(pad->GetUymax(), std::log10(2 * (0.9 / 0.95)));
    const Calls drawn = texts(recorder);
    const Calls yPart(drawn.end() - 5, drawn.end());
    EXPECT_EQ(yPart, (Calls{"10", "-2", "10", "-1", "1"}));
    // Superscripts are measured and drawn at 0.7 of the 5-pixel label size.
    std::size_t superscripts = 0;
    for (const std::string& call : recorder.calls) {
        superscripts += call == "SetTextSize(3.5)";
    }
    EXPECT_EQ(superscripts, 4u);
    // A bin of 0 is drawn at the bottom of the range, not at minus infinity.
    const Calls lines = recorder.only("DrawPolyLine(");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].compare(0, 19, "DrawPolyLine(4:25,1"), 0) << lines[0];
}

TEST_F(PaintTest, CurveEditorStream)
{
    // The curve editor's draw: axis (""), spline ("same"), then its two points, on a 100 × 50 pad
    // with the range (0, 0) to (1, 1).
    TPad* pad = makePad(100, 50);
    pad->SetFillStyle(0);
    pad->Range(0, 0, 1, 1);
    TGaxis axis;
    axis.SetNdivisions(510);
    axis.SetOption("+C");
    axis.SetLabelOffset(0.035f);
    axis.SetLabelSize(0.05f);
    axis.SetX1(1);
    axis.SetY1(0);
    axis.SetX2(1);
    axis.SetY2(1);
    axis.SetWmin(0);
    axis.SetWmax(1);
    Double_t x[] = {0, 1};
    Double_t y[] = {0, 1};
    pad->cd();
    pad->Clear("");
    std::unique_ptr<TSpline3> spline(new TSpline3("Spline", x, y, 2, "b2e2", 0, 0));
    spline->SetMinimum(0);
    spline->SetMaximum(1);
    spline->SetNpx(4);
    TMarker first(0, 0, 25), last(1, 1, 21);
    first.SetMarkerSize(0.8f);
    last.SetMarkerSize(0.8f);
    axis.Draw("");
    spline->Draw("same");
    first.Draw();
    last.Draw();
    canvas->cd();
    recorder.calls.clear();
    pad->Paint();

    Calls expected = kBorder100x50;
    append(expected, kAxisStart);
    expected.push_back(line(100, 50, 100, 0));
    // Ticks every pixel row to the left of the axis, inside the plot.
    for (int k = 0; k <= 50; ++k) {
        expected.push_back(line(100, 50 - k, k % 5 == 0 ? 97 : 98, 50 - k));
    }
    // Labels 3.5 pixels right of the axis, centred on their row.
    append(expected, {"SetCharacterUp(0,1)", "SetTextFont(62)", "SetTextSize(2.5)"});
    const char* labels[] = {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"};
    for (int k = 0; k <= 10; ++k) {
        const int width = static_cast<int>(std::string(labels[k]).size());
        append(expected, label(labels[k], 103 - width / 2, 51 - 5 * k));
    }
    // The spline: sampled at four bin centres, no fill; the marker style 1 it sends makes the
    // points after it rebuild their shapes.
    append(expected, {"SetLineColor(1)", "SetLineStyle(1)", "SetLineWidth(1)", "SetFillColor(0)",
                      "SetFillStyle(1)", "SetMarkerColor(1)", "SetMarkerSize(1)", "SetMarkerStyle(1)",
                      "DrawPolyLine(4:12,43 37,31 62,18 87,6)"});
    append(expected,
           {"SetMarkerColor(1)", "SetMarkerSize(0.8)", "SetMarkerStyle(25)", "DrawPolyMarker(1:0,50)",
            "SetMarkerColor(1)", "SetMarkerSize(0.8)", "SetMarkerStyle(21)", "DrawPolyMarker(1:100,0)"});
    EXPECT_EQ(recorder.calls, expected);
}

TEST_F(PaintTest, SplineIsSampledInsideThePadAndClampedToItsLimits)
{
    TPad* pad = makePad(100, 50);
    pad->Range(0, 0, 1, 1);
    Double_t x[] = {-1, 0.5, 2};
    Double_t y[] = {0, 3, 0};
    TSpline3 spline("Spline", x, y, 3, "b2e2", 0, 0);
    spline.SetMinimum(0);
    spline.SetMaximum(1);
    spline.SetNpx(5);
    pad->cd();
    recorder.calls.clear();
    spline.Paint("same");
    // Five samples over the pad's [0, 1], not the spline's [−1, 2]; all above 1, so on the top row.
    EXPECT_EQ(recorder.only("DrawPolyLine("), (Calls{"DrawPolyLine(5:10,0 30,0 50,0 70,0 90,0)"}));

    Double_t farX[] = {2, 3};
    Double_t farY[] = {0, 1};
    TSpline3 outside("Spline", farX, farY, 2, "b2e2", 0, 0);
    recorder.calls.clear();
    outside.Paint("same");
    EXPECT_TRUE(recorder.calls.empty());
}

struct LabelCase {
    const char* what;
    Double_t wmin, wmax;
    Calls labels;
    std::size_t ticks;
};

TEST_F(PaintTest, AxisDivisionsAndLabels)
{
    // Divisions rounded to 1, 2 or 5 × 10^k inside the range, labels without trailing zeros,
    // never "-0" (−0.3 + 3 × 0.1 is 5.6e−17).
    const LabelCase cases[] = {
        {"curve panel y", -8, 2, {"-8", "-7", "-6", "-5", "-4", "-3", "-2", "-1", "0", "1", "2"}, 51},
        {"steps of two", -5, 10, {"-4", "-2", "0", "2", "4", "6", "8", "10"}, 31},
        {"halves", -4, 0, {"-4", "-3.5", "-3", "-2.5", "-2", "-1.5", "-1", "-0.5", "0"}, 41},
        {"unit", 0, 1, {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1"}, 51},
        {"histogram y", 0, 1.05, {"0", "0.2", "0.4", "0.6", "0.8", "1"}, 22},
        {"around zero", -0.3, 0.3, {"-0.3", "-0.2", "-0.1", "0", "0.1", "0.2", "0.3"}, 31},
        {"decades", 0.001, 100, {"10", "-3", "10", "-2", "10", "-1", "1", "10", "10", "2"}, 46},
    };
    TPad* pad = makePad(235, 170);
    pad->Range(0, 0, 1, 1);
    pad->cd();
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.what);
        TGaxis axis(1, 0, 1, 1, c.wmin, c.wmax, 510, std::string(c.what) == "decades" ? "+CG" : "+C");
        recorder.calls.clear();
        axis.Paint();
        EXPECT_EQ(texts(recorder), c.labels);
        EXPECT_EQ(recorder.only("DrawLine(").size(), c.ticks + 1); // the ticks and the axis line
    }
}

TEST_F(PaintTest, DivisionOptimisation)
{
    struct Case {
        const char* what;
        Double_t a1, a2;
        Int_t n;
        Double_t low, high, width;
        Int_t bins;
    };
    const Case cases[] = {
        {"[-8, 2] into 10", -8, 2, 10, -8, 2, 1, 10},
        {"[-5, 10] into 10", -5, 10, 10, -4, 10, 2, 7},
        {"secondary of -5 + 2", -5, -3, 5, -5, -3, 0.5, 4},
        {"[0, 1.05] into 10", 0, 1.05, 10, 0, 1, 0.2, 5},
        {"one division covers the range", 0, 7, 1, 0, 10, 10, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Double_t low = 0, high = 0, width = 0;
        Int_t bins = 0;
        TGaxis::Optimize(c.a1, c.a2, c.n, low, high, bins, width);
        EXPECT_DOUBLE_EQ(low, c.low);
        EXPECT_DOUBLE_EQ(high, c.high);
        EXPECT_DOUBLE_EQ(width, c.width);
        EXPECT_EQ(bins, c.bins);
    }
}

TEST_F(PaintTest, UndividableRangesDrawOnlyWhatFits)
{
    // An infinite end has no divisions (counting ticks towards it would not end); below 10^−200
    // the optimiser falls back to the unit interval, whose labels lie far off such an axis.
    TPad* pad = makePad(100, 100);
    pad->cd();
    TGaxis infinite(0.5, 0, 0.5, 1, 0, std::numeric_limits<Double_t>::infinity(), 510, "+");
    recorder.calls.clear();
    infinite.Paint();
    EXPECT_EQ(recorder.only("DrawLine("), (Calls{"DrawLine(50,100,50,0)"}));
    EXPECT_TRUE(recorder.only("DrawText(").empty());
    TGaxis tiny(0.5, 0, 0.5, 1, 0, 1e-205, 510, "+");
    recorder.calls.clear();
    tiny.Paint();
    EXPECT_EQ(texts(recorder), (Calls{"0"}));
}

TEST_F(PaintTest, ZeroLengthAxisIsReported)
{
    TPad* pad = makePad(100, 100);
    pad->cd();
    TGaxis axis; // both ends at (0, 0)
    CapturedMessages capture;
    recorder.calls.clear();
    axis.Paint();
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_EQ(capture.all().size(), 1u);
    EXPECT_EQ(capture.all()[0].location, "TGaxis::PaintAxis");
    EXPECT_EQ(capture.all()[0].text, "length of axis is 0");
}

} // namespace
