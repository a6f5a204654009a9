/*
 * Draws a curve by sampling it into a histogram, and supplies a cubic spline through given knots
 * as such a curve. Draw only lists the object in the current pad; Paint later calls Eval at each
 * bin centre and lets the histogram do the drawing. TSpline3 copies its knots and solves for all
 * segment coefficients once, in its constructor, so Eval just finds the segment with FindX and
 * evaluates one cubic.
 */
#include "TSpline.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "TH1.h"
#include "TPad.h"

namespace {

std::string lowerCase(Option_t* option)
{
    // A null option counts as empty.
    std::string text = option ? option : "";
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

TSpline::TSpline(const char* title, Double_t delta, Double_t xmin, Double_t xmax, Int_t np, Bool_t step)
    : TNamed("Spline", title), TAttFill(0, 1), fDelta(delta), fXmin(xmin), fXmax(xmax), fNp(np), fKstep(step)
{}

TSpline::~TSpline()
{
    delete fHistogram;
}

void TSpline::Draw(Option_t* option)
{
    const std::string text = lowerCase(option);
    TPad* const pad = gPad;
    if (pad && text.find("same") == std::string::npos) {
        pad->Clear();
    }
    AppendPad(option);
}

void TSpline::Paint(Option_t* option)
{
    TPad* const pad = gPad;
    if (!pad) {
        return;
    }
    std::string text = lowerCase(option);
    const bool same = text.find("same") != std::string::npos;
    // The user range is in pad coordinates, so on a logarithmic axis it is turned back into
    // values: 0 to 2 becomes 1 to 100, comparable with fXmin and fXmax.
    const Double_t pmin = pad->PadtoX(pad->GetUxmin());
    const Double_t pmax = pad->PadtoX(pad->GetUxmax());
    Double_t xmin = fXmin, xmax = fXmax;
    if (same) {
        if (xmax < pmin || xmin > pmax) {
            return;
        }
        // Only the visible part is sampled, so a spline on 0 to 10 over a pad showing 2 to 5
        // spends all its samples between 2 and 5.
        xmin = std::max(xmin, pmin);
        xmax = std::min(xmax, pmax);
    } else {
        // When the pad is painting its list, Clear leaves the primitives alone, so this object and
        // the list being walked survive the call.
        pad->Clear();
    }
    const Int_t samples = fNpx > 0 ? fNpx : 1;
    // The histogram is kept between paints and rebuilt only when the sample count changes;
    // otherwise moving its limits is enough, as every bin is refilled below.
    if (fHistogram && fHistogram->GetNbinsX() != samples) {
        delete fHistogram;
        fHistogram = nullptr;
    }
    if (fHistogram) {
        fHistogram->GetXaxis()->SetLimits(xmin, xmax);
    } else {
        fHistogram = new TH1D("Spline", GetTitle(), samples, xmin, xmax);
    }
    for (Int_t i = 1; i <= samples; ++i) {
        // Samples are kept in single precision, as a float histogram keeps them.
        fHistogram->SetBinContent(
            i, static_cast<Double_t>(static_cast<Float_t>(Eval(fHistogram->GetBinCenter(i)))));
    }
    // Attributes are copied at every paint, so a change made to the spline after Draw shows the
    // next time the pad is painted.
    fHistogram->SetBit(TH1::kNoStats);
    fHistogram->SetLineColor(GetLineColor());
    fHistogram->SetLineStyle(GetLineStyle());
    fHistogram->SetLineWidth(GetLineWidth());
    fHistogram->SetFillColor(GetFillColor());
    fHistogram->SetFillStyle(GetFillStyle());
    fHistogram->SetMarkerColor(GetMarkerColor());
    fHistogram->SetMarkerStyle(GetMarkerStyle());
    fHistogram->SetMarkerSize(GetMarkerSize());
    fHistogram->SetMinimum(fMinimum);
    fHistogram->SetMaximum(fMaximum);
    // 'p' would ask for the knots, which are not drawn.
    text.erase(std::remove(text.begin(), text.end(), 'p'), text.end());
    // An option of just "p" is empty by now and paints like no option at all.
    if (text.empty()) {
        fHistogram->Paint("lf");
    } else if (text == "same") {
        fHistogram->Paint("lfsame");
    } else {
        fHistogram->Paint(text.c_str());
    }
}

// The x values must be strictly increasing: BuildCoeff divides by their differences and FindX
// searches them by bisection. With n of zero or less the arrays are not read and Eval returns 0.
// "b1" and "e1" make valbeg and valend first derivatives at the ends; without them they are second
// derivatives.
TSpline3::TSpline3(const char* title, Double_t x[], Double_t y[], Int_t n, const char* opt, Double_t valbeg,
                   Double_t valend)
    : TSpline(title, -1, n > 0 ? x[0] : 0, n > 0 ? x[n - 1] : 0, n > 0 ? n : 0, kFALSE), fValBeg(valbeg),
      fValEnd(valend)
{
    SetName("Spline3");
    const std::string options = lowerCase(opt);
    if (options.find("b1") != std::string::npos) {
        fBegCond = 1;
    }
    if (options.find("e1") != std::string::npos) {
        fEndCond = 1;
    }
    for (Int_t i = 0; i < fNp; ++i) {
        fPoly.push_back({x[i], y[i], 0, 0, 0});
    }
    BuildCoeff();
}

void TSpline3::BuildCoeff()
{
    const std::size_t n = fPoly.size();
    // A single knot keeps zero coefficients, so Eval gives its y everywhere.
    if (n < 2) {
        return;
    }
    const std::size_t m = n - 1;
    std::vector<Double_t> h(m), slope(m);
    for (std::size_t i = 0; i < m; ++i) {
        h[i] = fPoly[i + 1].x - fPoly[i].x;
        slope[i] = (fPoly[i + 1].y - fPoly[i].y) / h[i];
    }
    // Tridiagonal system for the knot slopes s: continuity of the second derivative at every
    // interior knot plus one equation per end condition.
    std::vector<Double_t> lower(n, 0), diag(n, 0), upper(n, 0), rhs(n, 0);
    if (fBegCond == 1) {
        diag[0] = 1;
        rhs[0] = fValBeg;
    } else {
        // This row sets the second derivative at the first knot to fValBeg, written in terms of
        // the first two slopes.
        diag[0] = 2;
        upper[0] = 1;
        rhs[0] = 3 * slope[0] - fValBeg * h[0] / 2;
    }
    for (std::size_t i = 1; i < m; ++i) {
        lower[i] = h[i];
        diag[i] = 2 * (h[i - 1] + h[i]);
        upper[i] = h[i - 1];
        rhs[i] = 3 * (h[i] * slope[i - 1] + h[i - 1] * slope[i]);
    }
    if (fEndCond == 1) {
        diag[m] = 1;
        rhs[m] = fValEnd;
    } else {
        lower[m] = 1;
        diag[m] = 2;
        rhs[m] = 3 * slope[m - 1] + fValEnd * h[m - 1] / 2;
    }
    // Forward elimination without pivoting: for increasing x each interior diagonal exceeds the
    // sum of its neighbours, so no pivot reaches zero.
    for (std::size_t i = 1; i < n; ++i) {
        const Double_t w = lower[i] / diag[i - 1];
        diag[i] -= w * upper[i - 1];
        rhs[i] -= w * rhs[i - 1];
    }
    std::vector<Double_t> s(n);
    s[m] = rhs[m] / diag[m];
    for (std::size_t i = m; i-- > 0;) {
        s[i] = (rhs[i] - upper[i] * s[i + 1]) / diag[i];
    }
    // Turns slopes into cubics in the distance from the left knot. For knots (0, 0), (1, 1), (2,
    // 0) with zero end second derivatives, the slopes are 1.5, 0 and −1.5; the first segment gets
    // b = 1.5, c = 0, d = −0.5, which reaches 1 at x = 1.
    for (std::size_t i = 0; i < m; ++i) {
        const Double_t third = s[i] + s[i + 1] - 2 * slope[i];
        fPoly[i].b = s[i];
        fPoly[i].c = (slope[i] - s[i] - third) / h[i];
        fPoly[i].d = third / (h[i] * h[i]);
    }
    // The last knot has no segment: its slope, and half its second derivative from the segment
    // before it.
    fPoly[m].b = s[m];
    fPoly[m].c = fPoly[m - 1].c + 3 * fPoly[m - 1].d * h[m - 1];
    fPoly[m].d = 0;
}

void TSpline3::GetKnot(Int_t i, Double_t& x, Double_t& y) const
{
    // An index out of range leaves the outputs untouched, so callers should initialise them.
    if (i < 0 || i >= fNp) {
        return;
    }
    x = fPoly[static_cast<std::size_t>(i)].x;
    y = fPoly[static_cast<std::size_t>(i)].y;
}

void TSpline3::GetCoeff(Int_t i, Double_t& x, Double_t& y, Double_t& b, Double_t& c, Double_t& d) const
{
    if (i < 0 || i >= fNp) {
        return;
    }
    const Knot& knot = fPoly[static_cast<std::size_t>(i)];
    x = knot.x;
    y = knot.y;
    b = knot.b;
    c = knot.c;
    d = knot.d;
}

Int_t TSpline3::FindX(Double_t x) const
{
    // Written as a negation so that NaN also ends here instead of entering the search.
    if (fNp < 2 || !(x > fXmin)) {
        return 0;
    }
    if (x >= fXmax) {
        return fNp - 1;
    }
    Int_t low = 0, high = fNp - 1;
    // Keeps x at or above knot low and below knot high. With knots 0, 1, 2, 3 and x = 1.5, the
    // pair goes from (0, 3) to (1, 3) to (1, 2), giving 1.
    while (high - low > 1) {
        const Int_t middle = (low + high) / 2;
        if (x >= fPoly[static_cast<std::size_t>(middle)].x) {
            low = middle;
        } else {
            high = middle;
        }
    }
    return low;
}

Double_t TSpline3::Eval(Double_t x) const
{
    if (fPoly.empty()) {
        return 0;
    }
    Int_t k = FindX(x);
    // Beyond the last knot the final segment's cubic is extended, as the first one is below fXmin.
    // At exactly fXmax the last knot is kept, and dx = 0 returns its y.
    if (k == fNp - 1 && fNp >= 2 && x > fXmax) {
        k = fNp - 2;
    }
    const Knot& knot = fPoly[static_cast<std::size_t>(k)];
    const Double_t dx = x - knot.x;
    return knot.y + dx * (knot.b + dx * (knot.c + dx * knot.d));
}
