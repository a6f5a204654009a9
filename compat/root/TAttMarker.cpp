/*
 * Seeds marker attributes from gStyle and hands them to gVirtualX on Modify.
 */
#include "TAttMarker.h"

#include "TPad.h"
#include "TStyle.h"
#include "TVirtualX.h"

TAttMarker::TAttMarker()
    : fMarkerColor(gStyle->GetMarkerColor()), fMarkerStyle(gStyle->GetMarkerStyle()),
      fMarkerSize(gStyle->GetMarkerSize())
{}

void TAttMarker::Modify()
{
    const TPad* pad = gPad;
    // The null test comes first, since IsBatch is called through the pad.
    if (!pad || pad->IsBatch()) {
        return;
    }
    gVirtualX->SetMarkerColor(fMarkerColor);
    gVirtualX->SetMarkerSize(fMarkerSize);
    gVirtualX->SetMarkerStyle(fMarkerStyle);
}
