/*
 * Paints one marker; the count of −1 makes PaintPolyMarker clip to the whole pad, not the axis
 * range.
 */
#include "TMarker.h"

#include "TPad.h"

void TMarker::Paint(Option_t*)
{
    TPad* const pad = gPad;
    if (!pad) {
        return;
    }
    const Double_t x = pad->XtoPad(fX);
    const Double_t y = pad->YtoPad(fY);
    TAttMarker::Modify();
    pad->PaintPolyMarker(-1, &x, &y);
}
