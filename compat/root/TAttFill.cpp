/*
 * Takes the fill defaults from gStyle at construction and pushes the current values to gVirtualX
 * on Modify.
 */
#include "TAttFill.h"

#include "TPad.h"
#include "TStyle.h"
#include "TVirtualX.h"

TAttFill::TAttFill() : fFillColor(gStyle->GetFillColor()), fFillStyle(gStyle->GetFillStyle()) {}

void TAttFill::Modify()
{
    const TPad* pad = gPad;
    if (!pad || pad->IsBatch()) {
        return;
    }
    gVirtualX->SetFillColor(fFillColor);
    gVirtualX->SetFillStyle(fFillStyle);
}
