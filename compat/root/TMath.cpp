#include "TMath.h"

Long64_t TMath::BinarySearch(Long64_t n, const Double_t* array, Double_t value)
{
    // below counts the elements known to be ≤ value, above − 1 the elements that might be.
    Long64_t below = 0;
    Long64_t above = n + 1;
    while (above - below > 1) {
        const Long64_t middle = (above + below) / 2;
        const Double_t probe = array[middle - 1];
        if (value == probe) {
            return middle - 1;
        }
        if (value < probe) {
            above = middle;
        } else {
            below = middle;
        }
    }
    return below - 1;
}
