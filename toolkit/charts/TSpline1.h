#pragma once

#include <vector>

#include "TSpline.h"

/// A ROOT spline whose value is the straight line between neighbouring knots, continued along the
/// first and the last segment beyond the ends. The curve editor uses it for curves linked by lines;
/// being a `TSpline` it is evaluated through the same virtual `Eval` and drawn by ROOT like the cubic
/// spline.
///
/// Knots are expected to number at least two, with strictly ascending x. Outside that: no knot
/// evaluates to 0, a single knot to its y everywhere, and a segment of zero width (equal abscissae)
/// to the y of the knot `Eval` lands on, so no value is read past the arrays and nothing is divided
/// by zero.
///
/// `GetKnot` reports nothing, so ROOT draws no knot markers (the curve editor draws its own).
///
/// Thread contract: `Eval` and `GetKnot` are read-only and safe on any number of threads while no
/// one changes the spline; construction, destruction and drawing are host thread only.
class TSpline1 : public TSpline {
public:
    /// Copies the n knots (x[i], y[i]); the caller keeps its arrays. Named "Spline", titled title,
    /// knot spacing −1 (not equidistant), x range [x[0], x[n − 1]] ([0, 0] for n < 1), 100 drawing
    /// points. n below 0 counts as 0.
    TSpline1(const char* title, double* x, double* y, int n);

    const char* ClassName() const override { return "TSpline1"; }

    /// Does nothing: straight segments have no coefficients.
    void BuildCoeff() override;
    /// Does nothing: x and y keep the caller's values.
    void GetKnot(int i, double& x, double& y) const override;
    /// The straight-line interpolation at v between the two knots around it; left of the first
    /// knot along the first segment, right of the last along the last segment. Exactly y[k] at a
    /// knot k. NaN gives NaN.
    double Eval(double v) const override;

private:
    std::vector<double> fX; ///< abscissae, ascending
    std::vector<double> fY;
};
