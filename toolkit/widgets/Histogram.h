#pragma once

#include <cstdio>
#include <type_traits>

#include "TH1.h"

/// The program's record of a histogram of log2 values: its bin count, its resolution and the ROOT
/// histogram that holds the counts.
///
/// The record is built with the binning every owner uses: kBinCount cells (kInnerBins bins plus
/// underflow and overflow) at kResolution bins per unit, so the owned `TH1D` spans
/// [−kLimit, kLimit] with bins exactly 1/128 wide. The ROOT histogram is named by the record's own
/// address printed with "%p", so histograms of different records never share a name; for that
/// reason a record can be neither copied nor moved. Owners may move the axis limits
/// (`hist->GetXaxis()->SetLimits`) and change the counts; the bin count of the axis stays.
///
/// Header-only, so that the image model can hold records without linking the widget library.
///
/// Thread contract: construction, destruction and every write to `hist` belong to the host thread;
/// `FindBin` and the read-only calls of `hist` (`GetBinContent`, `Integral`, `GetArray`) are safe on
/// any number of threads while no thread writes the record.
template <class T>
class Histogram {
    static_assert(std::is_same<T, double>::value, "Histogram: only double counts (TH1D) are provided");

public:
    /// Cells including underflow (0) and overflow (kBinCount − 1).
    static constexpr int kBinCount = 4097;
    /// Bins between underflow and overflow.
    static constexpr int kInnerBins = kBinCount - 2;
    /// Bins per unit of x (per EV): one bin is 1/128 of a unit.
    static constexpr double kResolution = 128.0;
    /// Half the axis span, kInnerBins / (2 · kResolution), so the bin edges are exact multiples of
    /// 1/128.
    static constexpr double kLimit = 15.99609375;

    /// Number of cells including underflow and overflow.
    const int binCount;
    /// Bins per unit of x.
    const double resolution;
    /// The counts, owned by the record and deleted with it (through ROOT's allocator). Never null.
    TH1* const hist;

    /// binCount kBinCount, resolution kResolution, and a new `TH1D` named by this record's
    /// address ("%p"), with an empty title and kInnerBins bins over [−kLimit, kLimit], all zero.
    Histogram() : binCount(kBinCount), resolution(kResolution), hist(makeHist(this)) {}
    /// Deletes the owned ROOT histogram (it leaves any pad that lists it).
    ~Histogram() { delete hist; }
    Histogram(const Histogram&) = delete;
    Histogram& operator=(const Histogram&) = delete;

    /// The owned histogram's bin of x (`TH1::FindBin(x, 0, 0)`): 0 below the axis, kBinCount − 1
    /// at or above its upper limit and for NaN. Read-only.
    int FindBin(double x) const { return hist->FindBin(x, 0, 0); }

private:
    static TH1* makeHist(const Histogram* self)
    {
        // "0x" plus 16 hex digits at most on a 64-bit address.
        char name[32];
        std::snprintf(name, sizeof name, "%p", static_cast<const void*>(self));
        return new TH1D(name, "", kInnerBins, -kLimit, kLimit);
    }
};
