#pragma once

#include "TAttAxis.h"
#include "TNamed.h"

/// A fixed-width binning of [xmin, xmax] into nbins bins numbered 1 … nbins, with bin 0 below
/// xmin (underflow) and bin nbins + 1 at or above xmax (overflow); plus the axis's drawing
/// attributes.
///
/// Read-only members (FindBin, centres, edges) are safe on any number of threads while no one
/// writes the axis.
class TAxis : public TNamed, public TAttAxis {
public:
    TAxis() = default;
    TAxis(Int_t nbins, Double_t xmin, Double_t xmax) { Set(nbins, xmin, xmax); }

    const char* ClassName() const override { return "TAxis"; }

    /// Sets the binning; nbins below 1 becomes 1. The limits are taken as given, so xmin ≥ xmax
    /// makes a degenerate axis on which every x ≥ xmin is overflow.
    void Set(Int_t nbins, Double_t xmin, Double_t xmax);
    /// Moves the limits; the number of bins stays.
    void SetLimits(Double_t xmin, Double_t xmax);

    /// 0 for x < xmin; nbins + 1 unless x < xmax, so xmax itself and NaN are overflow; else
    /// 1 + int(nbins·(x − xmin)/(xmax − xmin)), which rounding may also carry to nbins + 1 for x a
    /// hair below xmax. Inline: it runs once per pixel in the operators' lookups.
    Int_t FindBin(Double_t x) const
    {
        if (x < fXmin) {
            return 0;
        }
        if (!(x < fXmax)) {
            return fNbins + 1;
        }
        return 1 + static_cast<Int_t>(fNbins * (x - fXmin) / (fXmax - fXmin));
    }
    /// xmin + (bin − 1)·w + 0.5·w with w = (xmax − xmin)/nbins, for any bin number.
    Double_t GetBinCenter(Int_t bin) const;
    Double_t GetBinLowEdge(Int_t bin) const;
    Double_t GetBinUpEdge(Int_t bin) const;
    Double_t GetBinWidth(Int_t) const { return (fXmax - fXmin) / static_cast<Double_t>(fNbins); }
    Int_t GetNbins() const { return fNbins; }
    Double_t GetXmin() const { return fXmin; }
    Double_t GetXmax() const { return fXmax; }
    /// The drawn bin range: always the whole axis.
    Int_t GetFirst() const { return 1; }
    Int_t GetLast() const { return fNbins; }

private:
    Int_t fNbins = 1;
    Double_t fXmin = 0;
    Double_t fXmax = 1;
};
