/*
 * Pins down the binning of Histogram<double>, which holds a ROOT TH1D over a log2 axis centred on
 * 0, and checks that its own FindBin agrees with that axis. The limits, widths and centres are
 * multiples of small powers of two, so doubles hold them exactly and the tests compare with
 * EXPECT_EQ instead of a tolerance.
 */
#include "toolkit/widgets/Histogram.h"

#include <cmath>
#include <cstdio>
#include <ios>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(HistogramTest, BuildsTheLog2Binning)
{
    const Histogram<double> record;
    // The 4095 bins plus ROOT's underflow cell 0 and overflow cell 4096.
    EXPECT_EQ(record.binCount, 4097);
    EXPECT_EQ(record.resolution, 128.0);
    ASSERT_NE(record.hist, nullptr);
    EXPECT_STREQ(record.hist->ClassName(), "TH1D");
    EXPECT_EQ(record.hist->GetNbinsX(), 4095);
    EXPECT_EQ(record.hist->GetNcells(), record.binCount);
    // 4095 bins of 1/128 span 4095/128, and half of that, 4095/256, is 15.99609375 on each side of
    // 0.
    EXPECT_EQ(record.hist->GetXaxis()->GetXmin(), -15.99609375);
    EXPECT_EQ(record.hist->GetXaxis()->GetXmax(), 15.99609375);
    EXPECT_EQ(record.hist->GetXaxis()->GetBinWidth(1), 1.0 / 128.0);
    EXPECT_STREQ(record.hist->GetTitle(), "");
    char name[32];
    // The name is the record's own address as %p prints it, which is unique among records alive
    // together.
    std::snprintf(name, sizeof name, "%p", static_cast<const void*>(&record));
    EXPECT_STREQ(record.hist->GetName(), name);
}

// Two records sharing a ROOT name would collide in a directory of histograms.
TEST(HistogramTest, RecordsHaveDistinctNames)
{
    const Histogram<double> a;
    const Histogram<double> b;
    EXPECT_NE(std::string(a.hist->GetName()), std::string(b.hist->GetName()));
}

TEST(HistogramTest, BinCentresLieOnHalfBins)
{
    const Histogram<double> record;
    struct Case {
        const char* what;
        int bin;
        double centre;
    };
    // A centre is the lower limit plus (bin − 0.5)/128. For bin 2048 that adds 15.99609375 and
    // gives 0; 128 bins further on it is 1.
    const Case cases[] = {
        {"first bin", 1, -15.9921875},
        {"middle bin holds 0", 2048, 0.0},
        {"last bin", 4095, 15.9921875},
        {"one EV", 2048 + 128, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double centre = record.hist->GetBinCenter(c.bin);
        EXPECT_EQ(centre, c.centre) << std::hexfloat << centre;
        EXPECT_EQ(record.FindBin(centre), c.bin);
    }
}

// The upper limit and NaN belong to the overflow cell, values below the axis to the underflow
// cell; bin 2048 spans [−1/256, 1/256).
TEST(HistogramTest, FindBinSendsOutsideValuesToUnderflowAndOverflow)
{
    const Histogram<double> record;
    struct Case {
        const char* what;
        double x;
        int bin;
    };
    // Bins include their lower edge and exclude the upper, so 1/256 already falls in bin 2049. NaN
    // compares false with both limits, so a range check has to be phrased to send it to overflow.
    // The 1e-9 step is tiny beside a bin but large enough to survive rounding.
    const Case cases[] = {
        {"below the axis", -16.0, 0},
        {"lower limit", -15.99609375, 1},
        {"upper limit", 15.99609375, 4096},
        {"above the axis", 100.0, 4096},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), 4096},
        {"lower edge of the middle bin", -1.0 / 256.0, 2048},
        {"clearly below it", -1.0 / 256.0 - 1e-9, 2047},
        {"upper edge of the middle bin", 1.0 / 256.0, 2049},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(record.FindBin(c.x), c.bin);
    }
}

} // namespace
