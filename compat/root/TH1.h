#pragma once

#include <cfloat>
#include <cstddef>
#include <vector>

#include "TAttFill.h"
#include "TAttLine.h"
#include "TAttMarker.h"
#include "TAxis.h"
#include "TNamed.h"

class TDirectory;

/// A one-dimensional histogram: an x axis and nbins + 2 cells (0 underflow, 1 … nbins, nbins + 1
/// overflow), drawn by the 1-D painter. The program also uses histograms as lookup tables
/// (FindBin, then a cell).
///
/// Thread contract: FindBin, GetBinContent, GetBinCenter, Integral, GetMaximum and reading the
/// cells are read-only and safe on any number of threads while no thread writes the histogram;
/// everything else is host thread only.
class TH1 : public TNamed, public TAttLine, public TAttFill, public TAttMarker {
public:
    enum { kNoStats = BIT(9) };

    ~TH1() override = default;
    TH1(const TH1&) = delete;
    TH1& operator=(const TH1&) = delete;

    const char* ClassName() const override { return "TH1"; }

    /// The x bin of x (TAxis::FindBin); y and z are not used.
    /// Inline, as the axis's: it runs once per pixel in the operators' lookups.
    virtual Int_t FindBin(Double_t x, Double_t /*y*/ = 0, Double_t /*z*/ = 0) const
    {
        return fXaxis.FindBin(x);
    }
    TAxis* GetXaxis() { return &fXaxis; }
    const TAxis* GetXaxis() const { return &fXaxis; }
    TAxis* GetYaxis() { return &fYaxis; }
    const TAxis* GetYaxis() const { return &fYaxis; }
    virtual Int_t GetNbinsX() const { return fXaxis.GetNbins(); }
    virtual Double_t GetBinCenter(Int_t bin) const { return fXaxis.GetBinCenter(bin); }
    Int_t GetNcells() const { return fNcells; }

    /// Cell bin; bin < 0 reads cell 0 and bin > nbins + 1 the last cell.
    virtual Double_t GetBinContent(Int_t bin) const = 0;
    /// Writes cells 0 … nbins + 1; other bins are ignored.
    virtual void SetBinContent(Int_t bin, Double_t content) = 0;
    /// Adds 1 to cell bin, which must lie in 0 … nbins + 1 (checked only in debug builds: this
    /// runs once per pixel). No statistics are kept.
    virtual void AddBinContent(Int_t bin) = 0;
    /// Adds w to cell bin, under the same condition.
    virtual void AddBinContent(Int_t bin, Double_t w) = 0;
    /// Adds w to the cell of x (under- and overflow included).
    void Fill(Double_t x, Double_t w) { AddBinContent(FindBin(x), w); }

    /// Sum of the cells b1 … b2, inclusive, in bin order: b1 < 0 counts from 0, b2 > nbins + 1
    /// stops at nbins + 1, and b2 < b1 means up to nbins (so Integral(b1, −1) runs to the last
    /// bin, and a range given backwards is not empty).
    virtual Double_t Integral(Int_t b1, Int_t b2, Option_t* option = "") const;
    /// Multiplies every cell, under- and overflow included, by c1.
    virtual void Scale(Double_t c1 = 1, Option_t* option = "");
    /// The stored maximum when one is set, else the largest of bins 1 … nbins below maxval
    /// (−FLT_MAX when none is).
    virtual Double_t GetMaximum(Double_t maxval = FLT_MAX) const;
    /// The largest value drawn (−1111: none set, the painter uses the contents).
    virtual void SetMaximum(Double_t maximum = -1111) { fMaximum = maximum; }
    /// The smallest value drawn (−1111: none set).
    virtual void SetMinimum(Double_t minimum = -1111) { fMinimum = minimum; }
    Double_t GetMaximumStored() const { return fMaximum; }
    Double_t GetMinimumStored() const { return fMinimum; }
    /// Zeroes every cell; axis, attributes and the stored maximum and minimum stay.
    virtual void Reset(Option_t* option = "");
    /// Smooths bins firstbin … lastbin (lastbin < 0: nbins) ntimes with the 353QH-twice filter
    /// (SmoothArray). Ranges of fewer than 3 bins are reported and left alone.
    virtual void Smooth(Int_t ntimes = 1, Int_t firstbin = 1, Int_t lastbin = -1);
    /// 353QH twice: running medians of 3, 5 and 3 with end-point rules, flat runs of three
    /// replaced by a quadratic step, then hanning (¼, ½, ¼); the same applied to the residuals
    /// and added back. Non-negative input stays non-negative. Needs n ≥ 3.
    static void SmoothArray(Int_t n, Double_t* xx, Int_t ntimes = 1);

    /// The layer keeps no directory of histograms: nothing to detach from.
    virtual void SetDirectory(TDirectory*) {}
    /// stats false sets kNoStats (no statistics box is drawn in any case).
    virtual void SetStats(Bool_t stats = kTRUE);
    /// Sets the label size of the axes named in axis ("X", "Y", "XY", any case).
    virtual void SetLabelSize(Float_t size = 0.02f, Option_t* axis = "X");
    virtual void SetLabelOffset(Float_t offset = 0.005f, Option_t* axis = "X");

    /// Lower-cases option; without "same" the histogram first leaves the current pad's list (when
    /// it carries kCanDelete) and the pad is cleared; then it is appended with the option.
    void Draw(Option_t* option = "") override;
    /// The 1-D painter: options "l" (line through the bin centres), "f"/"f2" (filled down to the
    /// bottom of the frame when the fill colour and style are set), "same" (into the current
    /// range: no frame, no axes); the pad's log y applies.
    void Paint(Option_t* option = "") override;

protected:
    TH1(const char* name, const char* title, Int_t nbinsx, Double_t xlow, Double_t xup);

    TAxis fXaxis;
    TAxis fYaxis;
    Int_t fNcells;
    Double_t fMaximum = -1111;
    Double_t fMinimum = -1111;
};

/// A histogram with double cells, which the program reads directly through GetArray.
/// Final, so that calls through a TH1D are direct and the per-pixel lookups inline.
class TH1D final : public TH1 {
public:
    /// nbinsx below 1 becomes 1; all cells 0; line, fill and marker attributes from gStyle's
    /// histogram values. xlow ≥ xup is kept as a degenerate axis (see TAxis::Set).
    TH1D(const char* name, const char* title, Int_t nbinsx, Double_t xlow, Double_t xup);

    const char* ClassName() const override { return "TH1D"; }

    Double_t GetBinContent(Int_t bin) const override
    {
        if (bin < 0) {
            bin = 0;
        }
        if (bin >= fNcells) {
            bin = fNcells - 1;
        }
        return fArray[static_cast<std::size_t>(bin)];
    }
    void SetBinContent(Int_t bin, Double_t content) override;
    void AddBinContent(Int_t bin) override;
    void AddBinContent(Int_t bin, Double_t w) override;

    /// The nbins + 2 cells, underflow first.
    Double_t* GetArray() { return fArray.data(); }
    const Double_t* GetArray() const { return fArray.data(); }

private:
    std::vector<Double_t> fArray;
};
