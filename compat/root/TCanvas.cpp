/*
 * Sets up the root pad with its size, style and unit range, and on destruction releases the pads
 * under it.
 */
#include "TCanvas.h"

#include "TStyle.h"
#include "TVirtualX.h"

TCanvas::TCanvas(const char* name, Int_t ww, Int_t wh, Int_t winid)
{
    SetName(name);
    SetTitle(name);
    fCanvas = this;
    // A request for 600 by 400 starts as 604 by 428, which GetGeometry may then overwrite.
    fCw = static_cast<UInt_t>(ww + 4);
    fCh = static_cast<UInt_t>(wh + 28);
    Int_t x = 0, y = 0;
    gVirtualX->GetGeometry(winid, x, y, fCw, fCh);
    SetFillColor(gStyle->GetPadColor());
    SetFillStyle(1001);
    fBorderSize = gStyle->GetPadBorderSize();
    fBorderMode = static_cast<Short_t>(gStyle->GetPadBorderMode());
    cd();
    Range(0, 0, 1, 1);
    SetBit(kMustCleanup);
}

TCanvas::~TCanvas()
{
    DeleteOwned();
    DetachCanvas(this);
    // Cleared only if this canvas is current, so another current pad stays selected.
    if (gPad == this) {
        gPad = nullptr;
    }
    fCanvas = nullptr;
}

TPad* TCanvas::cd(Int_t)
{
    gPad = this;
    return this;
}

void TCanvas::SetCanvasSize(UInt_t ww, UInt_t wh)
{
    // Stored before ResizePad, so that GetWw and GetWh already return the new size during it.
    fCw = ww;
    fCh = wh;
    ResizePad();
}
