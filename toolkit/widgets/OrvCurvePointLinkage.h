#pragma once

#include "toolkit/widgets/OrvRadioPairRow.h"

/// The control of how a curve's points are linked: caption "Curve point linkage:", then "Spline"
/// (value 1, on after construction) and "Line" (value 0). Values are those of the curve editor's
/// point linkage type. Host thread only.
class OrvCurvePointLinkage : public orv::detail::OrvRadioPairRow {
public:
    /// Value of "Line": straight segments.
    static constexpr int kLine = 0;
    /// Value of "Spline": a cubic spline through the points.
    static constexpr int kSpline = 1;

    /// The row at (x, y), laid out at the packing group's next resize; `w` and `h` are the pack's.
    /// Needs an open display (labels are measured).
    OrvCurvePointLinkage(int x, int y, int w, int h);

    /// 0 when "Line" is on, else 1 (also when neither is on).
    int value() const { return OrvRadioPairRow::value(); }
    /// Switches "Line" on for 0, "Spline" for 1, neither for other values. Emits nothing.
    void value(int v) { OrvRadioPairRow::value(v); }
};
