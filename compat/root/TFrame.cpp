/*
 * Paints the frame in layers, fill first and outline last, so the outline stays visible.
 */
#include "TFrame.h"

#include "TPad.h"

TFrame::TFrame(Double_t x1, Double_t y1, Double_t x2, Double_t y2) : fX1(x1), fY1(y1), fX2(x2), fY2(y2) {}

void TFrame::Paint(Option_t*)
{
    TPad* const pad = gPad;
    if (!pad) {
        return;
    }
    TAttLine::Modify();
    TAttFill::Modify();
    pad->PaintBox(fX1, fY1, fX2, fY2);
    // PaintBevel works in pixels, hence the conversions; a size of 0 or less becomes 2.
    if (fBorderMode != 0) {
        pad->PaintBevel(pad->XtoPixel(fX1), pad->YtoPixel(fY1), pad->XtoPixel(fX2), pad->YtoPixel(fY2),
                        fBorderSize > 0 ? fBorderSize : 2, fBorderMode, GetFillColor());
    }
    pad->PaintBox(fX1, fY1, fX2, fY2, "s");
}
