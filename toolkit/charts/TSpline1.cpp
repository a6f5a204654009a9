#include "toolkit/charts/TSpline1.h"

#include "TMath.h"

namespace {

int knotCount(int n)
{
    return n < 0 ? 0 : n;
}

} // namespace

TSpline1::TSpline1(const char* title, double* x, double* y, int n)
    : TSpline(title, -1, n > 0 ? x[0] : 0.0, n > 0 ? x[n - 1] : 0.0, knotCount(n), false),
      fX(x, x + knotCount(n)), fY(y, y + knotCount(n))
{}

void TSpline1::BuildCoeff() {}

void TSpline1::GetKnot(int, double&, double&) const {}

double TSpline1::Eval(double v) const
{
    const int n = fNp;
    if (n < 2) {
        return n == 1 ? fY[0] : 0.0;
    }
    long long k = TMath::BinarySearch(n, fX.data(), v);
    if (k < 0) {
        k = 0;
    }
    if (k >= n) {
        k = n - 1;
    }
    // The neighbour j is the other end of the segment used: to the right except at the last knot
    // (and for v exactly on an inner knot, where both sides give y[k]).
    const long long j = ((v > fX[k] && k != n - 1) || k == 0) ? k + 1 : k - 1;
    const double dx = fX[k] - fX[j];
    if (dx == 0.0) {
        return fY[k];
    }
    return fY[k] + (v - fX[k]) * (fY[k] - fY[j]) / dx;
}
