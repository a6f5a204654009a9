/*
 * Fills the margins and frame attributes from gStyle once, at construction; a later style change
 * does not reach these fields.
 */
#include "TAttPad.h"

#include "TStyle.h"

// The initialisers follow the declaration order of the fields, which is the order they run in.
TAttPad::TAttPad()
    : fLeftMargin(gStyle->GetPadLeftMargin()), fRightMargin(gStyle->GetPadRightMargin()),
      fBottomMargin(gStyle->GetPadBottomMargin()), fTopMargin(gStyle->GetPadTopMargin()),
      fFrameFillColor(gStyle->GetFrameFillColor()), fFrameFillStyle(gStyle->GetFrameFillStyle()),
      fFrameLineColor(gStyle->GetFrameLineColor()), fFrameLineStyle(gStyle->GetFrameLineStyle()),
      fFrameLineWidth(gStyle->GetFrameLineWidth()), fFrameBorderSize(gStyle->GetFrameBorderSize()),
      fFrameBorderMode(gStyle->GetFrameBorderMode())
{}
