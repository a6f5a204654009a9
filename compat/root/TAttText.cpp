/*
 * Seeds text attributes from gStyle and sends them to the back end, turning a size relative to the
 * pad into pixels.
 */
#include "TAttText.h"

#include "TPad.h"
#include "TStyle.h"
#include "TVirtualX.h"

TAttText::TAttText()
    : fTextAngle(gStyle->GetTextAngle()), fTextSize(gStyle->GetTextSize()),
      fTextAlign(gStyle->GetTextAlign()), fTextColor(gStyle->GetTextColor()), fTextFont(gStyle->GetTextFont())
{}

Float_t TAttText::PixelSize() const
{
    // The last digit is the precision: font 43 gives 3 and keeps its size, while 42 gives 2 and is
    // scaled.
    if (fTextFont % 10 > 2) {
        return fTextSize;
    }
    const TPad* pad = gPad;
    if (!pad) {
        return 0;
    }
    const Float_t width = static_cast<Float_t>(pad->XtoPixel(pad->GetX2()));
    const Float_t height = static_cast<Float_t>(pad->YtoPixel(pad->GetY1()));
    // A size of 0.05 on a pad of 800 by 600 pixels gives 30.
    return width < height ? fTextSize * width : fTextSize * height;
}

void TAttText::Modify()
{
    const TPad* pad = gPad;
    if (!pad || pad->IsBatch()) {
        return;
    }
    TVirtualX* x = gVirtualX;
    x->SetTextAngle(fTextAngle);
    const Float_t size = PixelSize();
    // A change of either resends both; an unchanged pair is skipped.
    if (fTextFont != x->GetTextFont() || size != x->GetTextSize()) {
        x->SetTextFont(fTextFont);
        x->SetTextSize(size);
    }
    x->SetTextAlign(fTextAlign);
    x->SetTextColor(fTextColor);
}
