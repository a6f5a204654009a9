#pragma once

#include "toolkit/widgets/OrvRadioPairRow.h"

/// The control of the histogram display's vertical axis: caption "Left axis scaling:", then
/// "Linear" (value 0, on after construction) and "Logarithmic" (value 1). Values are those of the
/// histogram display's axis scale. Host thread only.
class OrvHistogramAxisScaling : public orv::detail::OrvRadioPairRow {
public:
    /// Value of "Linear".
    static constexpr int kLinear = 0;
    /// Value of "Logarithmic".
    static constexpr int kLogarithmic = 1;

    /// The row at (x, y), laid out at the packing group's next resize; `w` and `h` are the pack's.
    /// Needs an open display (labels are measured).
    OrvHistogramAxisScaling(int x, int y, int w, int h);

    /// 1 when "Logarithmic" is on, else 0 (also when neither is on).
    int value() const { return OrvRadioPairRow::value(); }
    /// Switches "Linear" on for 0, "Logarithmic" for 1, neither for other values. Emits nothing.
    void value(int v) { OrvRadioPairRow::value(v); }
};
