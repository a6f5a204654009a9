/*
 * Keeps only the limits and bin count and works out edges and centres on demand, so moving the
 * limits needs no refresh.
 */
#include "TAxis.h"

void TAxis::Set(Int_t nbins, Double_t xmin, Double_t xmax)
{
    // At least one bin keeps the width divisions below from dividing by zero.
    fNbins = nbins < 1 ? 1 : nbins;
    fXmin = xmin;
    fXmax = xmax;
}

void TAxis::SetLimits(Double_t xmin, Double_t xmax)
{
    fXmin = xmin;
    fXmax = xmax;
}

Double_t TAxis::GetBinCenter(Int_t bin) const
{
    const Double_t width = (fXmax - fXmin) / static_cast<Double_t>(fNbins);
    // With 10 bins over 0 to 5, bin 3 gives 0 + 2 * 0.5 + 0.25 = 1.25.
    return fXmin + (bin - 1) * width + 0.5 * width;
}

Double_t TAxis::GetBinLowEdge(Int_t bin) const
{
    const Double_t width = (fXmax - fXmin) / static_cast<Double_t>(fNbins);
    return fXmin + (bin - 1) * width;
}

Double_t TAxis::GetBinUpEdge(Int_t bin) const
{
    const Double_t width = (fXmax - fXmin) / static_cast<Double_t>(fNbins);
    return fXmin + bin * width;
}
