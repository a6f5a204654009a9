/*
 * Pins down the arithmetic of one-dimensional histograms: which bin a value falls into, how cells
 * are read, written, summed and smoothed, and which vertical range the painter picks. Cell 0 is
 * the underflow, cells 1 to n are the bins and cell n + 1 is the overflow, and most of the edge
 * cases concern the two outer cells. Expected values are compared exactly where the arithmetic
 * allows it. The last test repeats lookups on several threads to show that reading needs no lock.
 */
#include <cmath>
#include <ios>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CapturedMessages.h"
#include "SameOnThreads.h"
#include "TH1.h"
#include "THistPainter.h"

namespace {

const Double_t kNaN = std::numeric_limits<Double_t>::quiet_NaN();

TEST(TAxisTest, FindBinSendsTheUpperEdgeAndNaNToOverflow)
{
    const TH1D unit("unit", "", 4, 0, 1);
    // The width is 31.9921875 / 4095 = 1/128. Zero lies 2047.5 widths above the lower limit, so it
    // falls in the middle of bin 1 + 2047 = 2048, and −1/256 is exactly that bin's lower edge.
    const TH1D record("record", "", 4095, -15.99609375, 15.99609375);
    const TH1D flat("flat", "", 4095, 2, 2);
    // The double just below 3 is about 4.4e-16 smaller. Subtracting −6 from it rounds to exactly
    // 9, the full axis length, so the bin becomes 1 + 4095 = 4096, the overflow, although the
    // value is below the upper limit. Code indexing by the result must therefore have room for n +
    // 2 cells.
    const TH1D ev("ev", "", 4095, -6, 3);
    const TH1D reversed("reversed", "", 4, 1, 0);
    struct Case {
        const char* what;
        const TH1D* h;
        Double_t x;
        Int_t expected;
    };
    // Limits with xlow ≥ xup are kept as they are (no automatic binning): values from xlow up
    // count as overflow. A "≤ xmax" test would put the brightest pixel into the last bin; a NaN test written
    // as "x > xmax" would index bin 1 + int(NaN).
    const Case cases[] = {
        {"below the range", &unit, -0.1, 0},
        {"lower edge", &unit, 0, 1},
        {"inner edge", &unit, 0.25, 2},
        {"just below the upper edge", &unit, std::nextafter(1.0, 0.0), 4},
        {"upper edge", &unit, 1, 5},
        {"NaN", &unit, kNaN, 5},
        {"record: zero", &record, 0, 2048},
        {"record: upper edge", &record, 15.99609375, 4096},
        {"record: lower edge", &record, -15.99609375, 1},
        {"record: one bin below zero", &record, -1.0 / 256, 2048},
        {"zero-width axis: at the limit", &flat, 2, 4096},
        {"zero-width axis: below", &flat, 1.9, 0},
        {"rounding reaches the overflow", &ev, std::nextafter(3.0, -10.0), 4096},
        {"reversed limits: below xlow", &reversed, 0.5, 0},
        {"reversed limits: at xlow", &reversed, 1, 5},
        {"reversed limits: above", &reversed, 2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The histogram and its axis are both asked, because callers use either and the answers
        // must agree.
        EXPECT_EQ(c.h->FindBin(c.x, 0, 0), c.expected);
        EXPECT_EQ(c.h->GetXaxis()->FindBin(c.x), c.expected);
    }
}

TEST(TAxisTest, BinCentresAndLimits)
{
    TH1D h("centres", "", 4, 0, 1);
    // The bin width is 0.25, and the centres are exact in binary, so they are compared without a
    // tolerance; the hexfloat output shows the exact bits on failure.
    const Double_t expected[] = {0.125, 0.375, 0.625, 0.875};
    for (Int_t bin = 1; bin <= 4; ++bin) {
        EXPECT_EQ(h.GetBinCenter(bin), expected[bin - 1]) << std::hexfloat << h.GetBinCenter(bin);
    }
    h.SetBinContent(2, 5);
    // Only the axis changes: four bins over −6 to 2 are 2 wide, which puts the first centre at −5,
    // while the contents stay with their bin numbers.
    h.GetXaxis()->SetLimits(-6, 2);
    EXPECT_EQ(h.GetNbinsX(), 4);
    EXPECT_EQ(h.GetBinCenter(1), -5.0);
    EXPECT_EQ(h.GetXaxis()->GetXmin(), -6.0);
    EXPECT_EQ(h.GetBinContent(2), 5.0);
}

TEST(TH1Test, ContentsRules)
{
    // A request for zero bins is raised to one, which with underflow and overflow makes three
    // cells.
    TH1D none("none", "", 0, 0, 1);
    EXPECT_EQ(none.GetNbinsX(), 1);
    EXPECT_EQ(none.GetNcells(), 3);

    TH1D h("contents", "", 4, 0, 1);
    for (Int_t bin = 0; bin <= 5; ++bin) {
        EXPECT_EQ(h.GetBinContent(bin), 0.0);
    }
    h.SetBinContent(0, 1);
    h.SetBinContent(5, 2);
    h.SetBinContent(3, 7);
    h.SetBinContent(-1, 99); // ignored
    h.SetBinContent(6, 99);  // ignored
    EXPECT_EQ(h.GetArray()[0], 1.0);
    EXPECT_EQ(h.GetArray()[5], 2.0);
    // Reading clamps where writing ignores: −5 reads the underflow cell and 11 the overflow cell.
    EXPECT_EQ(h.GetBinContent(-5), 1.0);
    EXPECT_EQ(h.GetBinContent(4 + 7), 2.0);
    // Without a weight 1 is added, so bin 3 goes from 7 to 8. The underflow becomes 1 + 0.5 and
    // the overflow 2 + 3.
    h.AddBinContent(3);
    h.AddBinContent(0, 0.5);
    h.Fill(1.0, 3); // the upper edge fills the overflow
    EXPECT_EQ(h.GetBinContent(3), 8.0);
    EXPECT_EQ(h.GetBinContent(0), 1.5);
    EXPECT_EQ(h.GetBinContent(5), 5.0);
    // Reset empties the cells, the two outer ones included, but keeps the axis limits.
    h.Reset("");
    for (Int_t bin = 0; bin <= 5; ++bin) {
        EXPECT_EQ(h.GetBinContent(bin), 0.0);
    }
    EXPECT_EQ(h.GetXaxis()->GetXmax(), 1.0);
}

TEST(TH1Test, IntegralScaleAndMaximum)
{
    TH1D h("sums", "", 4, 0, 1);
    // The outer cells hold values far larger than the bins, so a sum or maximum that wrongly
    // includes them stands out.
    const Double_t cells[] = {100, 1, 2, 4, 8, 1000};
    for (Int_t bin = 0; bin < 6; ++bin) {
        h.SetBinContent(bin, cells[bin]);
    }
    struct Case {
        const char* what;
        Int_t b1, b2;
        Double_t expected;
    };
    // A last bin of −1 means the last real bin: 2 + 4 + 8 = 14 without the overflow. A first bin
    // of −1 clamps to the underflow, and with the end clamped to cell 5 the sum is 100 + 15 + 1000
    // = 1115. With the end before the start the sum runs to the last bin, 4 + 8 = 12.
    const Case cases[] = {
        {"inner bins", 2, 3, 6},
        {"clamped to the cells", -1, 4 + 5, 1115},
        {"to the end with -1", 2, -1, 14},
        {"backwards runs to the last bin", 3, 2, 12},
        {"one bin", 4, 4, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(h.Integral(c.b1, c.b2), c.expected);
    }
    // The maximum must ignore the large under- and overflow cells.
    EXPECT_EQ(h.GetMaximum(), 8.0);
    // With an argument the result is the largest content below it: 8 is excluded by the limit of
    // 5, which leaves 4.
    EXPECT_EQ(h.GetMaximum(5), 4.0);
    // Scaling by 1/8 also applies to the outer cells: 100 becomes 12.5 and 1000 becomes 125.
    h.Scale(1 / h.GetMaximum());
    EXPECT_EQ(h.GetBinContent(4), 1.0);
    EXPECT_EQ(h.GetBinContent(0), 12.5);
    EXPECT_EQ(h.GetBinContent(5), 125.0);
    // A stored maximum takes precedence over the contents, whose largest bin is now 1.
    h.SetMaximum(3);
    EXPECT_EQ(h.GetMaximum(), 3.0);
}

TEST(TH1Test, SmoothKeepsARampAndRemovesASpike)
{
    // Wrong end rules bend the ends of a ramp; a mean instead of the medians keeps part of the spike.
    std::vector<Double_t> ramp = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    TH1::SmoothArray(static_cast<Int_t>(ramp.size()), ramp.data(), 1);
    for (std::size_t i = 0; i < ramp.size(); ++i) {
        EXPECT_EQ(ramp[i], static_cast<Double_t>(i)) << i;
    }
    TH1D spike("spike", "", 7, 0, 7);
    spike.SetBinContent(4, 10);
    // One pass over bin 1 up to the last bin, which −1 stands for.
    spike.Smooth(1, 1, -1);
    for (Int_t bin = 1; bin <= 7; ++bin) {
        EXPECT_EQ(spike.GetBinContent(bin), 0.0) << bin;
    }
}

TEST(TH1Test, SmoothNeedsThreeBins)
{
    CapturedMessages capture;
    TH1D two("two", "", 2, 0, 1);
    two.SetBinContent(1, 5);
    // Too few bins is reported and the contents are left as they were. The location carries the
    // concrete class name, TH1D.
    two.Smooth();
    ASSERT_EQ(capture.all().size(), 1u);
    EXPECT_EQ(capture.all()[0].location, "TH1D::Smooth");
    EXPECT_EQ(two.GetBinContent(1), 5.0);
}

TEST(THistPainterTest, YRangeLinearAndLog)
{
    struct Case {
        const char* what;
        std::vector<Double_t> contents;
        bool logy;
        Double_t minimum, maximum; // stored limits, −1111 unset
        Double_t ymin, ymax;
    };
    // For a maximum of 1 the top of the logarithmic range is log10(1.8947), about 0.278.
    const Double_t logTop = std::log10(2 * (0.9 / 0.95));
    // The margin is 5% of the span, and the lower end is settled first. For 0.5 to 1 it is 0.5 −
    // 0.025 = 0.475, then the upper end is 1 + 0.05 × 0.525 = 1.02625. With a minimum of 0 the
    // lower end stays at 0. Stored limits are used without a margin. On the logarithmic scale the
    // empty bin is skipped, and the range starts at half the smallest positive content.
    const Case cases[] = {
        {"normalised with an empty bin", {0, 0.5, 1}, false, -1111, -1111, 0, 1.05},
        {"all above the margin", {0.5, 0.75, 1}, false, -1111, -1111, 0.475, 1.02625},
        {"negative contents", {-1, 0, 1}, false, -1111, -1111, -1.1, 1.105},
        {"flat positive", {2, 2, 2}, false, -1111, -1111, 0, 4.2},
        {"stored limits", {0, 0.5, 1}, false, -8, 2, -8, 2},
        {"log", {0, 0.01, 1}, true, -1111, -1111, std::log10(0.01) + std::log10(0.5), logTop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TH1D h("range", "", static_cast<Int_t>(c.contents.size()), 0, 1);
        for (std::size_t i = 0; i < c.contents.size(); ++i) {
            h.SetBinContent(static_cast<Int_t>(i) + 1, c.contents[i]);
        }
        h.SetMinimum(c.minimum);
        h.SetMaximum(c.maximum);
        Double_t ymin = 0, ymax = 0;
        ASSERT_TRUE(THistPainter::YRange(h, c.logy, false, ymin, ymax));
        EXPECT_DOUBLE_EQ(ymin, c.ymin);
        EXPECT_DOUBLE_EQ(ymax, c.ymax);
    }
}

TEST(THistPainterTest, LogRangeOfAnEmptyHistogramIsRefused)
{
    CapturedMessages capture;
    TH1D empty("empty", "", 3, 0, 1);
    Double_t ymin = 0, ymax = 0;
    // An empty histogram has a maximum of 0, which has no logarithm, so the caller gets false and
    // must not use the range.
    EXPECT_FALSE(THistPainter::YRange(empty, true, false, ymin, ymax));
    ASSERT_EQ(capture.all().size(), 1u);
    EXPECT_EQ(capture.all()[0].text, "log scale is requested but maximum is less or equal 0 (0.000000)");
}

TEST(TH1ConcurrencyTest, FindBinAndCellsFromManyThreads)
{
    // Worker threads look tables up while nothing writes them: any hidden cache or buffer in
    // FindBin or the cell reads would race (and show under the sanitizers) or change results.
    TH1D table("table", "", 4095, -6, 3);
    // Fills the underflow and overflow cells too, since the lookups below reach both.
    for (Int_t bin = 0; bin <= 4096; ++bin) {
        table.SetBinContent(bin, std::sin(0.01 * bin));
    }
    // The const reference restricts the threads to const members.
    const TH1D& shared = table;
    std::vector<Double_t> inputs;
    for (Int_t i = 0; i < 20000; ++i) {
        // Steps of 0.00055 from −7 to just under 4 pass both ends of the axis, −6 and 3.
        inputs.push_back(-7 + 11.0 * i / 20000);
    }
    inputs.push_back(kNaN);
    const auto lookup = [&shared, &inputs](std::vector<Double_t>& out) {
        out.clear();
        for (const Double_t v : inputs) {
            const Int_t b = shared.FindBin(v, 0, 0);
            // Reads the cell both through the raw array and through the accessor. A NaN input
            // lands in a finite cell, which matters because a NaN result would never compare equal
            // to itself.
            out.push_back(shared.GetArray()[b] + shared.GetBinContent(b));
        }
    };
    expectSameOnThreads(lookup);
}

} // namespace
