/*
 * Seeds line attributes from gStyle and hands them to the back end within the ranges it expects.
 */
#include "TAttLine.h"

#include "TMath.h"
#include "TPad.h"
#include "TStyle.h"
#include "TVirtualX.h"

TAttLine::TAttLine()
    : fLineColor(gStyle->GetLineColor()), fLineStyle(gStyle->GetLineStyle()),
      fLineWidth(gStyle->GetLineWidth())
{}

void TAttLine::Modify()
{
    const TPad* pad = gPad;
    if (!pad || pad->IsBatch()) {
        return;
    }
    gVirtualX->SetLineColor(fLineColor);
    gVirtualX->SetLineStyle(fLineStyle > 0 && fLineStyle < 30 ? fLineStyle : Style_t(1));
    // The remainder drops the hundreds: 302 gives 2, and -203 gives 3.
    gVirtualX->SetLineWidth(static_cast<Width_t>(TMath::Abs(fLineWidth % 100)));
}
