#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "TCanvas.h"
#include "TEnv.h"
#include "TH1.h"
#include "displayFixture.h"

#include "operators/compressorMapping.h"
#include "operators/compressorMappingUI.h"
#include "operators/solvers/fmgrbgs.h"
#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/widgets/OrvCollapseButton.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

// The Compressor panel's operator side: the update pass builds the tables from the panel's settings
// and the document's statistics, plain passes read them, and the solver's pole switch. The base panel
// measures its labels, so every case needs a display.

namespace {

using orv::CompressorLevel;
using orv::CompressorPyramid;

/// The panel with its setting controls reachable.
class TestCompressor : public compressorMappingUI {
public:
    TestCompressor() : compressorMappingUI(0, 25, 416, 435) {}
    OrvCollapseButton& contrastButton() { return *contrastCollapse; }
    OrvCollapseButton& smoothingButton() { return *smoothingCollapse; }
    Orv_Input_Slider& contrastSlider() { return *contrastControl; }
};

/// Sets every point of `curve` to y.
void flatten(OrvCurves& curve, double y)
{
    std::vector<DataPoint> points = curve.dataPoints(false);
    for (DataPoint& p : points) {
        p.SetY(y);
    }
    curve.dataPoints(points, false);
}

/// A view of 16 × 16 over `n` levels (coarsest first, sizes doubling up to 16) of a smooth image.
CompressorPyramid viewPyramid(int n)
{
    CompressorPyramid p;
    for (int k = 0; k < n; ++k) {
        const int size = 16 >> (n - 1 - k);
        p.emplace_back(vigra::Size2D(16, 16), vigra::Diff2D(0, 0), vigra::Size2D(16, 16),
                       vigra::Size2D(size, size), vigra::Rect2D(-2, -2, 2, 2), vigra::Rect2D(0, 0, 0, 0),
                       vigra::Diff2D(1, 1), orv::BorderNone, 0.0, 0.0, 0.4);
        CompressorLevel& l = p.back();
        for (int j = 0; j < l.data.height(); ++j) {
            for (int i = 0; i < l.data.width(); ++i) {
                const double x = double(l.columnMap(i, 0)) / size;
                const double y = double(l.rowMap(0, j)) / size;
                l.data(i, j) = float(8.0 * x * x - 3.0 * y - 2.0);
            }
        }
    }
    return p;
}

class CompressorPanelTest : public ::testing::Test {
protected:
    CompressorPanelTest() : window(416, 460)
    {
        window.end();
        testutil::openDisplay();
        gEnv->SetValue("Root.TTFontPath", NIMBREL_CHART_FONT_DIR);
        tapp.canvas()->cd();
        window.begin();
        panel = new TestCompressor();
        window.end();
        orv::fmgrbgs_calculate_poles_ = false;
    }
    ~CompressorPanelTest() override
    {
        window.hide();
        tapp.canvas()->cd();
    }

    /// The document statistics hand-over, then one update pass over a pyramid of `levels` levels.
    void updatePass(unsigned char levels, vigra::BasicImage<float>& out)
    {
        panel->contrastIntensityRange(0.25, 16.0);
        panel->pyramidLevels(levels);
        CompressorPyramid p = viewPyramid(levels);
        panel->tonemapImage(out, p, true);
    }

    /// Contrast factors base^k (compared with pow) and `sweeps` sweeps on each of `levels` levels.
    void expectLevelTables(double base, unsigned levels, unsigned sweeps) const
    {
        ASSERT_EQ(panel->contrastTable().size(), levels);
        for (unsigned k = 0; k < levels; ++k) {
            EXPECT_EQ(panel->contrastTable()[k], std::pow(base, double(k))) << k;
        }
        EXPECT_EQ(panel->sweepTable(), std::vector<unsigned>(levels, sweeps));
    }

    fltk::Fl_Double_Window window;
    TestCompressor* panel = nullptr;
};

TEST_F(CompressorPanelTest, UpdatePassWithCollapsedSectionsUsesTheSliders)
{
    EXPECT_TRUE(panel->contrastTable().empty());
    EXPECT_TRUE(panel->sweepTable().empty());
    EXPECT_EQ(panel->intensityTable(), nullptr);

    vigra::BasicImage<float> out(16, 16);
    updatePass(4, out);

    expectLevelTables(1.2, 4, 5);
    ASSERT_EQ(orv::fmgrbgs_poles_.size(), 4u);
    for (const orv::FmgrbgsPole& pole : orv::fmgrbgs_poles_) {
        EXPECT_EQ(pole.zenithBySweep, std::vector<double>(5, 0.0));
        EXPECT_EQ(pole.nadirBySweep, std::vector<double>(5, 0.0));
    }
    // The luminance table spans log2 of the document's range (through the 10-digit ln 2) and, with
    // the contrast section collapsed, weighs nothing.
    const TH1D* table = panel->intensityTable();
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->GetName(), "contrast_intensity_histogram");
    EXPECT_EQ(table->GetNbinsX(), 100);
    // The table takes the curve's pad range, which the curve rescales from its previous range (so the
    // last bit may differ from the quotient).
    const OrvCurves& luminance = *panel->contrastIntensityCurve();
    EXPECT_EQ(table->GetXaxis()->GetXmin(), luminance.PadtoX(luminance.GetUxmin()));
    EXPECT_EQ(table->GetXaxis()->GetXmax(), luminance.PadtoX(luminance.GetUxmax()));
    EXPECT_NEAR(table->GetXaxis()->GetXmin(), std::log(0.25) / 0.6931471806, 1e-12);
    EXPECT_NEAR(table->GetXaxis()->GetXmax(), std::log(16.0) / 0.6931471806, 1e-12);
    for (int b = 0; b < 102; ++b) {
        EXPECT_EQ(table->GetBinContent(b), 1.0) << b;
    }
}

TEST_F(CompressorPanelTest, UpdatePassWithExpandedSectionsUsesTheCurves)
{
    // Faults: the luminance table following the slider while the section is expanded, or the sweep
    // curve not rounded half up.
    panel->contrastButton().value(0);
    panel->smoothingButton().value(0);
    flatten(*panel->contrastFrequencyCurve(), 5.0);
    flatten(*panel->contrastIntensityCurve(), -1.0);
    flatten(*panel->smoothingCurve(), 4.5);
    vigra::BasicImage<float> out(16, 16);
    updatePass(3, out);

    expectLevelTables(1.5, 3, 5);
    for (int b = 0; b < 102; ++b) {
        EXPECT_EQ(panel->intensityTable()->GetBinContent(b), 0.5) << b;
    }
}

TEST_F(CompressorPanelTest, LuminanceRangeFollowsTheDocumentOnlyAtTheNextUpdatePass)
{
    vigra::BasicImage<float> out(16, 16);
    updatePass(2, out);
    const double x1 = panel->intensityTable()->GetXaxis()->GetXmax();

    panel->contrastIntensityRange(0.5, 64.0);
    EXPECT_EQ(panel->intensityTable()->GetXaxis()->GetXmax(), x1);
    CompressorPyramid p = viewPyramid(2);
    panel->tonemapImage(out, p, true);
    const double x0 = panel->intensityTable()->GetXaxis()->GetXmin();
    const double x2 = panel->intensityTable()->GetXaxis()->GetXmax();
    EXPECT_NEAR(x0, std::log(0.5) / 0.6931471806, 1e-12);
    EXPECT_NEAR(x2, std::log(64.0) / 0.6931471806, 1e-12);

    // A document whose minimum is not below its maximum (or not positive) has no range: the curve
    // keeps its previous one and so does the next table.
    const struct {
        const char* what;
        double min, max;
    } degenerate[] = {{"equal", 4.0, 4.0}, {"reversed", 8.0, 2.0}, {"zero minimum", 0.0, 8.0}};
    for (const auto& d : degenerate) {
        SCOPED_TRACE(d.what);
        panel->contrastIntensityRange(d.min, d.max);
        panel->tonemapImage(out, p, true);
        EXPECT_EQ(panel->intensityTable()->GetXaxis()->GetXmin(), x0);
        EXPECT_EQ(panel->intensityTable()->GetXaxis()->GetXmax(), x2);
    }
}

TEST_F(CompressorPanelTest, PlainPassReadsTheTablesOfTheLastUpdatePass)
{
    vigra::BasicImage<float> first(16, 16);
    updatePass(3, first);
    // Settings changed after the update pass do not reach plain passes.
    panel->contrastSlider().input()->value(-5.0);
    vigra::BasicImage<float> plain(16, 16);
    CompressorPyramid p = viewPyramid(3);
    panel->tonemapImage(plain, p, false);
    EXPECT_EQ(std::memcmp(plain.data(), first.data(), sizeof(float) * 16 * 16), 0);
    EXPECT_EQ(panel->contrastTable()[2], std::pow(1.2, 2.0));

    // The update pass fitted the tone curve to the whole finest solution level, margins included.
    CompressorPyramid U;
    orv::compressorSolve(U, viewPyramid(3), panel->compression(), {1.0, 1.2, 1.44}, panel->intensityTable(),
                         panel->sweepTable(), 1);
    const auto extremes = std::minmax_element(U.back().data.begin(), U.back().data.end());
    const std::vector<DataPoint> ends = panel->curve()->dataPoints(false);
    EXPECT_EQ(ends.front().GetX(), double(*extremes.first));
    EXPECT_EQ(ends.back().GetX(), double(*extremes.second));
}

TEST_F(CompressorPanelTest, WorkerThreadsRunTheConstEntryAsTheUpdatePassDid)
{
    // Workers hold the panel as const and run its window entry at once, with the luminance table and
    // the smoothing curve in use. Faults caught: a plain pass that writes the tables or other state
    // (races, changed results), a const entry that differs from the update pass's output.
    panel->contrastExpand(0);
    panel->smoothingExpand(0);
    vigra::BasicImage<float> first(16, 16);
    updatePass(3, first);
    const compressorMappingUI& view = *panel;
    const CompressorPyramid p = viewPyramid(3);
    constexpr int kThreads = 4;
    std::vector<vigra::BasicImage<float>> outs(kThreads, vigra::BasicImage<float>(16, 16));
    std::vector<std::thread> team;
    for (int t = 0; t < kThreads; ++t) {
        team.emplace_back([&, t] {
            for (int round = 0; round < 2; ++round) {
                view.tonemapWindow(outs[t], p);
            }
        });
    }
    for (std::thread& member : team) {
        member.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_EQ(std::memcmp(outs[t].data(), first.data(), sizeof(float) * 16 * 16), 0);
    }
}

TEST_F(CompressorPanelTest, EmptyOutputRaisesAfterTheTablesAreRebuilt)
{
    vigra::BasicImage<float> none;
    EXPECT_THROW(updatePass(2, none), vigra::PreconditionViolation);
    EXPECT_EQ(panel->contrastTable().size(), 2u);
    EXPECT_NE(panel->intensityTable(), nullptr);
}

TEST_F(CompressorPanelTest, CalculatePolesSetsTheSolversSwitch)
{
    panel->calculatePoles(true);
    EXPECT_TRUE(orv::fmgrbgs_calculate_poles_);
    panel->calculatePoles(false);
    EXPECT_FALSE(orv::fmgrbgs_calculate_poles_);
}

} // namespace
