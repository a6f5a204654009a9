#pragma once

#include <vector>

#include "TAttFill.h"
#include "TAttLine.h"
#include "TAttMarker.h"
#include "TNamed.h"

class TH1D;

/// An interpolating curve through knots, evaluated by Eval and drawn by sampling it into a
/// histogram of fNpx bins over its x range (clipped to the pad's with "same").
///
/// The drawing is clamped to the y range set by SetMinimum and SetMaximum, so the curve stays
/// inside a pad whose y range they match; unset (−1111), the painter takes the sampled values
/// plus 5 % margins.
///
/// Thread contract: Eval and GetKnot are read-only and safe on any number of threads while no
/// one changes the spline; drawing is host thread only.
class TSpline : public TNamed, public TAttLine, public TAttFill, public TAttMarker {
public:
    /// Named "Spline", titled title, hollow fill (colour 0, style 1), 100 drawing points, no
    /// histogram yet. delta is the knot spacing (−1: not equidistant), step the equidistance flag.
    TSpline(const char* title, Double_t delta, Double_t xmin, Double_t xmax, Int_t np, Bool_t step);
    /// Deletes the drawing histogram.
    ~TSpline() override;
    TSpline(const TSpline&) = delete;
    TSpline& operator=(const TSpline&) = delete;

    const char* ClassName() const override { return "TSpline"; }

    virtual void BuildCoeff() = 0;
    virtual void GetKnot(Int_t i, Double_t& x, Double_t& y) const = 0;
    virtual Double_t Eval(Double_t x) const = 0;

    /// Clears the current pad unless option contains "same", then appends the spline.
    void Draw(Option_t* option = "") override;
    /// Samples the curve at the centres of fNpx bins over [max(xmin, pad x min), min(xmax, pad x
    /// max)] (single-precision samples) and paints them as a line ("lfsame" for "same"; "lf"
    /// for no option). With "same" a curve wholly outside the pad's x range draws nothing;
    /// without it the pad is cleared first.
    void Paint(Option_t* option = "") override;

    /// Number of samples for drawing; takes effect at the next Paint.
    virtual void SetNpx(Int_t n) { fNpx = n; }
    Int_t GetNpx() const { return fNpx; }
    Int_t GetNp() const { return fNp; }
    Double_t GetXmin() const { return fXmin; }
    Double_t GetXmax() const { return fXmax; }
    Double_t GetDelta() const { return fDelta; }
    /// The y range the drawing is clamped to (−1111: none).
    void SetMinimum(Double_t minimum = -1111) { fMinimum = minimum; }
    void SetMaximum(Double_t maximum = -1111) { fMaximum = maximum; }
    Double_t GetMinimum() const { return fMinimum; }
    Double_t GetMaximum() const { return fMaximum; }
    /// The drawing histogram (null before the first Paint).
    TH1D* GetHistogram() const { return fHistogram; }

protected:
    Double_t fDelta;
    Double_t fXmin;
    Double_t fXmax;
    Int_t fNp;
    Bool_t fKstep;
    TH1D* fHistogram = nullptr;
    TObject* fGraph = nullptr; ///< never built: the knots are not drawn
    Int_t fNpx = 100;
    Double_t fMinimum = -1111;
    Double_t fMaximum = -1111;
};

/// A cubic spline through n knots with strictly ascending x, with boundary conditions from opt:
/// "b1"/"e1" give the first derivative at the begin/end (valbeg/valend), "b2"/"e2" the second
/// derivative; a missing condition is a second derivative of 0, so "b2e2" with 0, 0 (and no
/// option) is the natural spline.
///
/// Eval: the cubic of the segment [x_k, x_k+1] holding x; exactly y_k at a knot. Beyond either end
/// the end segment's cubic is continued (the left and the right end follow the same rule), so the
/// curve extends smoothly instead of by leftover coefficients.
class TSpline3 : public TSpline {
public:
    TSpline3(const char* title, Double_t x[], Double_t y[], Int_t n, const char* opt = nullptr,
             Double_t valbeg = 0, Double_t valend = 0);

    const char* ClassName() const override { return "TSpline3"; }

    /// Solves for the knot slopes and fills each segment's coefficients.
    void BuildCoeff() override;
    /// Knot i's x and y; other i leave them unchanged.
    void GetKnot(Int_t i, Double_t& x, Double_t& y) const override;
    Double_t Eval(Double_t x) const override;
    /// The knot starting the segment of x: 0 at or left of the first knot, n − 1 at or right of
    /// the last, else the last knot k with x_k ≤ x. NaN gives 0.
    Int_t FindX(Double_t x) const;
    /// Knot i and its segment's coefficients: y(x_i + t) = y + t·(b + t·(c + t·d)).
    void GetCoeff(Int_t i, Double_t& x, Double_t& y, Double_t& b, Double_t& c, Double_t& d) const;

private:
    struct Knot {
        Double_t x, y, b, c, d;
    };
    std::vector<Knot> fPoly;
    Double_t fValBeg;
    Double_t fValEnd;
    Int_t fBegCond = 2;
    Int_t fEndCond = 2;
};
