#pragma once

#include "Rtypes.h"

class TH1;

/// The painter of one-dimensional histograms into the current pad (see TH1::Paint for the
/// options). Host thread only.
class THistPainter {
public:
    /// y range of a drawing: from the stored minimum and maximum when set, else from the contents
    /// of bins 1 … n. Linear: ymin = 0 when all contents are ≥ 0 and within 5 % of the span from
    /// 0, else min − 5 % of the span; ymax = max + 5 % of (max − ymin). Logarithmic (pad coordinates
    /// log10): from the smallest positive content × 0.5 to the maximum × 2·0.9/0.95. A degenerate
    /// range opens to [0, 2·max], [2·min, 0] or [0, 1] (log: [0.001·max, max]). False, with an
    /// error unless "same", for a logarithmic drawing whose maximum is not positive: nothing is
    /// drawn.
    static Bool_t YRange(const TH1& h, Bool_t logy, Bool_t same, Double_t& ymin, Double_t& ymax);

    /// Paints h with option into gPad.
    static void Paint(TH1& h, Option_t* option);
};
