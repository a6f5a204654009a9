#pragma once

#include "Rtypes.h"

/// The numeric helpers the layer and the program use, with ROOT's names. Pure functions: safe on
/// any thread.
namespace TMath {

/// Index of the last element of the ascending array that is not above value, found by bisection
/// over the counts 0 … n: −1 when value lies below array[0] or n ≤ 0, n − 1 when value is at or
/// above array[n − 1]. An exact match returns the index the bisection meets first (so among equal
/// elements not necessarily the last: {0, 1, 1, 1, 2} and 1 give 2). NaN compares false
/// everywhere and gives n − 1. The result is never n or more.
Long64_t BinarySearch(Long64_t n, const Double_t* array, Double_t value);

inline Double_t Abs(Double_t x)
{
    return x < 0 ? -x : x;
}
inline Int_t Abs(Int_t x)
{
    return x < 0 ? -x : x;
}
inline Double_t Min(Double_t a, Double_t b)
{
    return a <= b ? a : b;
}
inline Double_t Max(Double_t a, Double_t b)
{
    return a >= b ? a : b;
}
inline Int_t Min(Int_t a, Int_t b)
{
    return a <= b ? a : b;
}
inline Int_t Max(Int_t a, Int_t b)
{
    return a >= b ? a : b;
}

} // namespace TMath
