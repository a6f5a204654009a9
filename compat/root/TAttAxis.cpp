/*
 * Copies the axis defaults out of gStyle at construction, so a later style change leaves existing
 * axes alone.
 */
#include "TAttAxis.h"

#include "TStyle.h"

TAttAxis::TAttAxis()
    : fNdivisions(gStyle->GetNdivisions()), fAxisColor(gStyle->GetAxisColor()),
      fLabelColor(gStyle->GetLabelColor()), fLabelFont(gStyle->GetLabelFont()),
      fLabelOffset(gStyle->GetLabelOffset()), fLabelSize(gStyle->GetLabelSize()),
      fTickLength(gStyle->GetTickLength())
{}
