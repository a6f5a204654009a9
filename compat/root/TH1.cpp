/*
 * Carries out the histogram's whole-range work (summing, scaling, smoothing) and passes drawing on
 * to the pad and painter. TH1 reaches the cells through the virtual GetBinContent and
 * SetBinContent, while TH1D owns the array, sized from the cell count that the TH1 constructor
 * takes from the x axis. Smoothing copies a bin range into a buffer, runs the filter on it and
 * writes the result back. Draw puts the histogram into the current pad, and Paint hands it to
 * THistPainter.
 */
#include "TH1.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <cmath>
#include <string>

#include "TError.h"
#include "THistPainter.h"
#include "TPad.h"
#include "TStyle.h"

namespace {

Double_t median3(Double_t a, Double_t b, Double_t c)
{
    // Clamps c between the smaller and the larger of a and b: for 5, 1, 3 this is max(1, min(5,
    // 3)) = 3.
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

Double_t median5(const Double_t* v)
{
    // Sorts a copy, because v points into the caller's series, which later windows still read.
    Double_t s[5] = {v[0], v[1], v[2], v[3], v[4]};
    std::sort(s, s + 5);
    return s[2];
}

// One pass of 353QH over in (n ≥ 3).
std::vector<Double_t> smooth353QH(const std::vector<Double_t>& in)
{
    const std::size_t n = in.size();
    // Median of 3, with the ends taken as the median of the end value, its neighbour's smoothed
    // value and the value extrapolated from the next two smoothed values.
    std::vector<Double_t> a = in;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        a[i] = median3(in[i - 1], in[i], in[i + 1]);
    }
    // The line through a[1] and a[2] is extended to index −1, one step beyond the end: with a[1] =
    // 4 and a[2] = 6 it gives 0, so in[0] = 9 becomes median(9, 4, 0) = 4. This must follow the
    // loop, which fills a[1].
    a[0] = median3(in[0], a[1], 3 * a[1] - 2 * a[2]);
    a[n - 1] = median3(in[n - 1], a[n - 2], 3 * a[n - 2] - 2 * a[n - 3]);
    // Median of 5, falling back to 3 next to the ends; the ends stay.
    std::vector<Double_t> b = a;
    // Each stage reads the finished previous vector and writes a new one, so no result depends on
    // values already changed in the same stage. For n below 5 this loop does not run and the
    // medians of 3 below do the work.
    for (std::size_t i = 2; i + 2 < n; ++i) {
        b[i] = median5(&a[i - 2]);
    }
    b[1] = median3(a[0], a[1], a[2]);
    b[n - 2] = median3(a[n - 3], a[n - 2], a[n - 1]);
    // Median of 3 again; the ends stay.
    std::vector<Double_t> c = b;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        c[i] = median3(b[i - 1], b[i], b[i + 1]);
    }
    // A flat run of three between two values on the same side becomes a quadratic step towards
    // the side that changes less.
    std::vector<Double_t> q = c;
    for (std::size_t i = 2; i + 2 < n; ++i) {
        if (c[i - 1] != c[i] || c[i] != c[i + 1]) {
            continue;
        }
        const Double_t left = c[i - 2] - c[i];
        const Double_t right = c[i + 2] - c[i];
        // Only a flat peak or valley has both outer neighbours on the same side. A flat stretch in
        // a rising series, such as 1, 4, 4, 4, 9, gives −3 · 5 < 0 and stays.
        if (left * right <= 0) {
            continue;
        }
        const bool towardsLeft = std::abs(right) > std::abs(left);
        const std::size_t near = towardsLeft ? i - 2 : i + 2;
        const std::size_t far = towardsLeft ? i + 2 : i - 2;
        const std::size_t next = towardsLeft ? i - 1 : i + 1;
        // The weights −1/2, 4/3 and 1/6 sum to 1, so adding a constant to the input only shifts
        // the result. For 6, 0, 0, 0, 12 the left side is nearer: q[i] = −6 + 0 + 1 = −5 and
        // q[next] = 0.5 · (6 − 12) = −3.
        q[i] = -0.5 * c[far] + c[i] / 0.75 + c[near] / 6.0;
        q[next] = 0.5 * (c[near] - c[far]) + c[i];
    }
    // Hanning; the ends stay.
    std::vector<Double_t> h = q;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        h[i] = (0.25 * q[i - 1] + 0.5 * q[i]) + 0.25 * q[i + 1];
    }
    return h;
}

// The letters of axis are lower-cased before the comparison, so name must be given in lower case.
// A null axis names nothing.
bool namesAxis(Option_t* axis, char name)
{
    for (const char* p = axis ? axis : ""; *p; ++p) {
        if (std::tolower(static_cast<unsigned char>(*p)) == name) {
            return true;
        }
    }
    return false;
}

} // namespace

TH1::TH1(const char* name, const char* title, Int_t nbinsx, Double_t xlow, Double_t xup)
    : TNamed(name, title),
      TAttLine(gStyle->GetHistLineColor(), gStyle->GetHistLineStyle(), gStyle->GetHistLineWidth()),
      TAttFill(gStyle->GetHistFillColor(), gStyle->GetHistFillStyle())
{
    fXaxis.Set(nbinsx, xlow, xup);
    fXaxis.SetName("xaxis");
    fYaxis.SetName("yaxis");
    // Counted from the axis rather than from nbinsx, since Set may have corrected the number; the
    // two extra cells are underflow and overflow.
    fNcells = fXaxis.GetNbins() + 2;
}

Double_t TH1::Integral(Int_t b1, Int_t b2, Option_t*) const
{
    const Int_t nbins = GetNbinsX();
    if (b1 < 0) {
        b1 = 0;
    }
    if (b2 > nbins + 1) {
        b2 = nbins + 1;
    }
    // Tested after the clamps, so a negative b2 also lands here. With 10 bins, (3, −1) sums 3 … 10
    // without the overflow, and (11, −1) becomes 11 … 10, an empty loop returning 0.
    if (b2 < b1) {
        b2 = nbins;
    }
    Double_t sum = 0;
    for (Int_t bin = b1; bin <= b2; ++bin) {
        sum += GetBinContent(bin);
    }
    return sum;
}

void TH1::Scale(Double_t c1, Option_t*)
{
    for (Int_t bin = 0; bin < fNcells; ++bin) {
        SetBinContent(bin, c1 * GetBinContent(bin));
    }
}

Double_t TH1::GetMaximum(Double_t maxval) const
{
    // A stored maximum is returned whatever maxval is.
    if (fMaximum != -1111) {
        return fMaximum;
    }
    Double_t maximum = -FLT_MAX;
    for (Int_t bin = fXaxis.GetFirst(); bin <= fXaxis.GetLast(); ++bin) {
        const Double_t value = GetBinContent(bin);
        // The strict upper bound lets a caller step down through the values: with contents 3, 7,
        // 7, 5, a maxval of 7 gives 5. NaN contents fail both comparisons and are skipped.
        if (value > maximum && value < maxval) {
            maximum = value;
        }
    }
    return maximum;
}

void TH1::Reset(Option_t*)
{
    for (Int_t bin = 0; bin < fNcells; ++bin) {
        SetBinContent(bin, 0);
    }
}

void TH1::Smooth(Int_t ntimes, Int_t firstbin, Int_t lastbin)
{
    const Int_t nbins = GetNbinsX();
    // Only negative values are replaced: a firstbin of 0 takes the underflow cell into the
    // smoothing, as a lastbin of nbins + 1 does the overflow.
    if (firstbin < 0) {
        firstbin = 1;
    }
    if (lastbin < 0 || lastbin > nbins + 1) {
        lastbin = nbins;
    }
    const Int_t count = lastbin - firstbin + 1;
    if (count < 3) {
        Error("Smooth", "need at least 3 bins to smooth, got %d", count);
        return;
    }
    std::vector<Double_t> values(static_cast<std::size_t>(count));
    for (Int_t i = 0; i < count; ++i) {
        values[static_cast<std::size_t>(i)] = GetBinContent(firstbin + i);
    }
    SmoothArray(count, values.data(), ntimes);
    for (Int_t i = 0; i < count; ++i) {
        SetBinContent(firstbin + i, values[static_cast<std::size_t>(i)]);
    }
}

void TH1::SmoothArray(Int_t n, Double_t* xx, Int_t ntimes)
{
    if (n < 3) {
        ::Error("TH1::SmoothArray", "need at least 3 points to smooth, got %d", n);
        return;
    }
    const std::size_t count = static_cast<std::size_t>(n);
    for (Int_t pass = 0; pass < ntimes; ++pass) {
        // Each pass starts from the previous pass's output, copied because xx is overwritten below
        // while the residuals need the input. With ntimes of 0 or less xx stays as it is.
        const std::vector<Double_t> original(xx, xx + count);
        const std::vector<Double_t> rough = smooth353QH(original);
        std::vector<Double_t> residual(count);
        for (std::size_t i = 0; i < count; ++i) {
            residual[i] = original[i] - rough[i];
        }
        // Filtering the residual recovers structure the first run flattened, but not lone spikes:
        // 0, 0, 9, 0, 0 gives an all-zero rough curve, and the residual's 9 is filtered out as
        // well.
        const std::vector<Double_t> smoothedResidual = smooth353QH(residual);
        const bool nonNegative = *std::min_element(original.begin(), original.end()) >= 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Double_t value = rough[i] + smoothedResidual[i];
            // The quadratic step and the added residual can both undershoot zero, so a series
            // without negative values is cut off at 0.
            xx[i] = nonNegative ? std::max(value, 0.0) : value;
        }
    }
}

void TH1::SetStats(Bool_t stats)
{
    // The bit means "no statistics", hence the negation.
    SetBit(kNoStats, !stats);
}

void TH1::SetLabelSize(Float_t size, Option_t* axis)
{
    // The two tests are independent, so "XY" sets both axes, and a string with neither letter
    // changes nothing.
    if (namesAxis(axis, 'x')) {
        fXaxis.SetLabelSize(size);
    }
    if (namesAxis(axis, 'y')) {
        fYaxis.SetLabelSize(size);
    }
}

void TH1::SetLabelOffset(Float_t offset, Option_t* axis)
{
    if (namesAxis(axis, 'x')) {
        fXaxis.SetLabelOffset(offset);
    }
    if (namesAxis(axis, 'y')) {
        fYaxis.SetLabelOffset(offset);
    }
}

void TH1::Draw(Option_t* option)
{
    // Lower-casing first makes "SAME" match the search below, which finds the word anywhere in the
    // option, as in "lsame".
    std::string lower = option ? option : "";
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    TPad* const pad = gPad;
    if (pad && lower.find("same") == std::string::npos) {
        // Drawn again into the same pad, an owned histogram must not be deleted by the Clear.
        if (TestBit(kCanDelete)) {
            pad->RemovePrimitive(this);
        }
        pad->Clear();
    }
    AppendPad(lower.c_str());
}

void TH1::Paint(Option_t* option)
{
    THistPainter::Paint(*this, option);
}

// The base constructor runs before fArray is built, so fNcells already holds the final count here.
TH1D::TH1D(const char* name, const char* title, Int_t nbinsx, Double_t xlow, Double_t xup)
    : TH1(name, title, nbinsx, xlow, xup), fArray(static_cast<std::size_t>(fNcells), 0.0)
{}

void TH1D::SetBinContent(Int_t bin, Double_t content)
{
    // Writes outside the cells are dropped, whereas GetBinContent clamps: after writing to bin −1,
    // reading bin −1 still returns the unchanged underflow cell.
    if (bin < 0 || bin >= fNcells) {
        return;
    }
    fArray[static_cast<std::size_t>(bin)] = content;
}

void TH1D::AddBinContent(Int_t bin)
{
    // The assert disappears when NDEBUG is defined, so the caller must guarantee the range.
    assert(bin >= 0 && bin < fNcells);
    fArray[static_cast<std::size_t>(bin)] += 1;
}

void TH1D::AddBinContent(Int_t bin, Double_t w)
{
    assert(bin >= 0 && bin < fNcells);
    fArray[static_cast<std::size_t>(bin)] += w;
}
