/*
 * Converts both end points to pad coordinates and paints the clipped segment.
 */
#include "TLine.h"

#include "TPad.h"

void TLine::Paint(Option_t*)
{
    TPad* const pad = gPad;
    if (!pad) {
        return;
    }
    TAttLine::Modify();
    pad->PaintLine(pad->XtoPad(fX1), pad->YtoPad(fY1), pad->XtoPad(fX2), pad->YtoPad(fY2));
}
