#include <cmath>
#include <memory>
#include <string>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "TCanvas.h"
#include "TEnv.h"
#include "TH1.h"
#include "displayFixture.h"
#include "pngWriter.h"

#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/Orv_Histogram_Display.h"

// The histogram display in both drawing modes, and the post-processing plot (display and curve
// editor in one rectangle) as screenshots.

namespace {

void useChartFont()
{
    gEnv->SetValue("Root.TTFontPath", NIMBREL_CHART_FONT_DIR);
}

/// The rebinned histograms the pad lists.
std::vector<const TH1*> listedHistograms(const TPad& pad)
{
    std::vector<const TH1*> result;
    for (const TPadPrimitive& p : pad.GetListOfPrimitives()) {
        if (const TH1* h = dynamic_cast<const TH1*>(p.object)) {
            result.push_back(h);
        }
    }
    return result;
}

/// A bell of log2 luminance counts around 'centre' (EV), as a tone-mapped image gives.
void fillBell(Histogram<double>& record, double centre, double width, double peak)
{
    TH1& h = *record.hist;
    for (int i = 1; i <= h.GetNbinsX(); ++i) {
        const double d = (h.GetBinCenter(i) - centre) / width;
        h.SetBinContent(i, std::floor(peak * std::exp(-0.5 * d * d)));
    }
}

class HistogramDisplayTest : public ::testing::Test {
protected:
    static constexpr int kW = 300;
    static constexpr int kH = 240;

    HistogramDisplayTest() : window(kW, kH)
    {
        window.end();
        testutil::openDisplay();
        useChartFont();
        tapp.canvas()->cd();
        window.color(FL_WHITE);
        window.begin();
    }
    ~HistogramDisplayTest() override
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
    const unsigned char* at(int x, int y) const { return pixels.get() + (y * kW + x) * 3; }
    bool isBlack(int x, int y) const
    {
        const unsigned char* p = at(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 0;
    }
    bool isWhite(int x, int y) const
    {
        const unsigned char* p = at(x, y);
        return p[0] == 255 && p[1] == 255 && p[2] == 255;
    }
    void screenshot(const char* name)
    {
        read();
        const std::string path = std::string(NIMBREL_SCREENSHOT_DIR) + "/" + name;
        EXPECT_TRUE(testutil::writePng(path, pixels.get(), kW, kH)) << path;
    }

    fltk::Fl_Double_Window window;
    std::unique_ptr<unsigned char[]> pixels;
};

TEST_F(HistogramDisplayTest, RootModeRebinsIntoOneBinPerTwoPixelsNormalisedToOne)
{
    // A wrong bin count, a missing normalisation, a second histogram left by a repeated call or a
    // log switch that does not reach the pad fail here.
    Orv_Histogram_Display* display = new Orv_Histogram_Display(10, 10, 275, 200);
    show();
    Histogram<double> record;
    fillBell(record, -1.0, 1.5, 1000.0);
    display->drawingMode = 1;
    display->xMin = -6;
    display->xMax = 3;
    display->histogram(&record);
    display->histogram(&record);
    std::vector<const TH1*> listed = listedHistograms(*display);
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0]->GetNbinsX(), 137);
    EXPECT_EQ(listed[0]->GetMaximum(), 1.0);
    EXPECT_EQ(listed[0]->GetXaxis()->GetXmin(), -6.0);
    EXPECT_EQ(listed[0]->GetXaxis()->GetXmax(), 3.0);
    EXPECT_EQ(display->GetLogy(), 0);
    display->axisScale = Orv_Histogram_Display::kLogarithmic;
    display->histogram(&record);
    EXPECT_EQ(display->GetLogy(), 1);
    EXPECT_EQ(listedHistograms(*display).size(), 1u);
}

TEST_F(HistogramDisplayTest, RootModeWithAnEmptyRecordDrawsNoHistogram)
{
    // Normalising an all-zero histogram would scale it by infinity.
    Orv_Histogram_Display* display = new Orv_Histogram_Display(10, 10, 275, 200);
    show();
    Histogram<double> record;
    display->drawingMode = 1;
    display->xMin = -6;
    display->xMax = 3;
    display->histogram(&record);
    EXPECT_TRUE(listedHistograms(*display).empty());
    fillBell(record, 0.0, 1.0, 10.0);
    display->xMax = -6; // empty range
    display->histogram(&record);
    EXPECT_TRUE(listedHistograms(*display).empty());
}

/// A display drawing its own columns over a white flat box, with the pad's inner area empty so that
/// ROOT paints nothing over them: columns at x 20 … 219, rows 20 … 119 (B = 119).
class HistogramColumnTest : public HistogramDisplayTest {
protected:
    static constexpr int kX = 20;
    static constexpr int kY = 20;
    static constexpr int kColumnsW = 200;
    static constexpr int kColumnsH = 100;
    static constexpr int kB = kY + kColumnsH - 1;

    HistogramColumnTest()
    {
        display = new Orv_Histogram_Display(kX, kY, kColumnsW, kColumnsH);
        display->box(FL_FLAT_BOX);
        display->color(FL_WHITE);
        display->columnColour = FL_BLACK;
        display->padding(0, kColumnsW, 0, 0);
        display->xMin = -1;
        display->xMax = 1;
        show();
    }

    /// Shows the record, reads the window and returns the columns holding a black pixel.
    std::vector<int> drawnColumns()
    {
        display->histogram(&record);
        read();
        return blackColumns();
    }
    /// Columns holding at least one black pixel.
    std::vector<int> blackColumns()
    {
        std::vector<int> result;
        for (int x = kX; x < kX + kColumnsW; ++x) {
            for (int y = kY; y <= kB; ++y) {
                if (isBlack(x, y)) {
                    result.push_back(x);
                    break;
                }
            }
        }
        return result;
    }

    Orv_Histogram_Display* display = nullptr;
    Histogram<double> record;
};

TEST_F(HistogramColumnTest, EmptyRecordDrawsNoColumn)
{
    EXPECT_TRUE(drawnColumns().empty());
}

TEST_F(HistogramColumnTest, SingleBinSpansTheWholeHeight)
{
    // A height scaled by H instead of H − 1, or by the counts instead of their square roots, misses
    // the top row or the bottom row.
    record.hist->SetBinContent(record.FindBin(0.5), 100.0);
    const std::vector<int> columns = drawnColumns();
    ASSERT_FALSE(columns.empty());
    for (int c : columns) {
        SCOPED_TRACE("column " + std::to_string(c));
        EXPECT_TRUE(isBlack(c, kY));
        EXPECT_TRUE(isBlack(c, kB));
        // x = 0.5 lies three quarters across −1 … 1.
        EXPECT_NEAR(c - kX, 150, 2);
    }
}

TEST_F(HistogramColumnTest, StripHighlightLiftsTheColumns)
{
    record.hist->SetBinContent(record.FindBin(0.5), 100.0);
    display->stripHighlight = {true, -0.5, 0.0};
    const std::vector<int> columns = drawnColumns();
    ASSERT_FALSE(columns.empty());
    for (int c : columns) {
        SCOPED_TRACE("column " + std::to_string(c));
        EXPECT_TRUE(isBlack(c, kY));
        EXPECT_TRUE(isBlack(c, kB - 4));
        EXPECT_FALSE(isBlack(c, kB - 3));
    }
    // The strip: the two rows above the bottom row, over columns 50 … 99 (−0.5 … 0).
    EXPECT_FALSE(isWhite(kX + 50, kB - 2));
    EXPECT_FALSE(isWhite(kX + 99, kB - 1));
    EXPECT_TRUE(isWhite(kX + 50, kB));
    EXPECT_TRUE(isWhite(kX + 50, kB - 3));
    EXPECT_TRUE(isWhite(kX + 49, kB - 2));
    EXPECT_TRUE(isWhite(kX + 100, kB - 2));
}

TEST_F(HistogramColumnTest, BandHighlightIsClampedAndIgnoresReversedBounds)
{
    display->histogram(&record);
    display->bandHighlight = {true, -5.0, 0.5}; // clamped to −1 … 0.5: columns 0 … 149
    read();
    EXPECT_FALSE(isWhite(kX, kY));
    EXPECT_FALSE(isWhite(kX + 149, kB));
    EXPECT_TRUE(isWhite(kX + 150, kY));
    display->bandHighlight = {true, 0.5, -0.5};
    read();
    EXPECT_TRUE(isWhite(kX + 75, kY + 50));
}

TEST_F(HistogramColumnTest, ExponentialAxisDrawsColumnsInsideTheArea)
{
    // Drawn on 2^x: counts at x = 0.4 … 0.6 land at (2^x − 2^−1) / (2 − 2^−1), 55 … 68 % of the
    // width. Two pixels that fall into one record bin must not sum the record up to its end (that
    // would light columns left of the counts).
    display->xAxisMode = 0;
    for (int b = record.FindBin(0.4); b <= record.FindBin(0.6); ++b) {
        record.hist->SetBinContent(b, 100.0);
    }
    const std::vector<int> columns = drawnColumns();
    ASSERT_FALSE(columns.empty());
    for (int c : columns) {
        SCOPED_TRACE("column " + std::to_string(c));
        EXPECT_GE(c - kX, 50 * kColumnsW / 100);
        EXPECT_LE(c - kX, 72 * kColumnsW / 100);
    }
}

/// The post-processing plot: the histogram display with the tone curve over it in one rectangle,
/// both with paddings 10/20/20/20.
class PostProcessingPlotTest : public HistogramDisplayTest {
protected:
    PostProcessingPlotTest()
    {
        display = new Orv_Histogram_Display(10, 10, 275, 200);
        display->box(FL_DOWN_BOX);
        display->color(51);
        display->selection_color(FL_BACKGROUND_COLOR);
        display->columnColour = fl_color_average(FL_DARK_BLUE, 51, 0.5f);
        display->padding(10, 20, 20, 20);
        display->drawingMode = 1;
        curve = new OrvCurves(10, 10, 275, 200);
        curve->box(FL_NO_BOX);
        curve->padding(10, 20, 20, 20);
        curve->rangeY(-8, 2);
        fillBell(record, -1.5, 1.2, 5000.0);
        // As the panel's histogram update does for an image spanning −6 … 3 EV.
        curve->range(-6, -8, 3, 2);
        curve->curveType(2);
        display->xMin = -6;
        display->xMax = 3;
        display->histogram(&record);
        show();
    }

    Orv_Histogram_Display* display = nullptr;
    OrvCurves* curve = nullptr;
    Histogram<double> record;
};

TEST_F(PostProcessingPlotTest, ScreenshotsOfTheToneCurveOverTheHistogram)
{
    screenshot("curves-linear.png");
    // The plotting areas coincide: the curve's end points sit on the corners of the histogram's
    // frame (black outline of the inner area 30 … 264 × 20 … 189).
    EXPECT_EQ(curve->XtoPixel(-6), 0);
    EXPECT_EQ(curve->XtoPixel(3), 235);
    EXPECT_TRUE(isBlack(30, 100));
    EXPECT_TRUE(isBlack(264, 100));

    display->axisScale = Orv_Histogram_Display::kLogarithmic;
    display->histogram(&record);
    curve->pointLinkageType(OrvCurves::kLine);
    curve->dataPoints({DataPoint(-6, -8), DataPoint(-2, -1), DataPoint(3, 2)}, false);
    screenshot("curves-logarithmic.png");

    // A highlighted point, then the white point dragged to the middle (a sub-range shown), with the
    // display following the curve's end points as the panel keeps it.
    Fl::e_x = 30 + curve->XtoPixel(-2);
    Fl::e_y = 20 + curve->YtoPixel(-1);
    curve->handle(FL_MOVE);
    Fl::e_x = 30 + 235;
    Fl::e_y = 20;
    curve->handle(FL_MOVE);
    curve->handle(FL_MOVE);
    curve->handle(FL_PUSH);
    Fl::e_x = 30 + 160;
    curve->handle(FL_DRAG);
    curve->handle(FL_RELEASE);
    display->xMin = curve->GetUxmin();
    display->xMax = curve->GetUxmax();
    display->histogram(&record);
    screenshot("curves-subrange.png");
    EXPECT_LT(curve->GetUxmax(), 3.0);
}

} // namespace
