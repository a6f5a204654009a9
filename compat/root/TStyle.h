#pragma once

#include "TNamed.h"

/// The drawing defaults new objects take: one table of values, named "Default" and holding ROOT's
/// default style (grey pads with a raised border of 2 pixels, frames filled in the pad colour,
/// histograms outlined in black and unfilled, axes with 510 divisions).
///
/// Host thread only; set values before creating the objects that should take them.
class TStyle : public TNamed {
public:
    TStyle();

    const char* ClassName() const override { return "TStyle"; }

    Color_t GetPadColor() const { return fPadColor; }
    Width_t GetPadBorderSize() const { return fPadBorderSize; }
    Int_t GetPadBorderMode() const { return fPadBorderMode; }
    Float_t GetPadTopMargin() const { return fPadMargin; }
    Float_t GetPadBottomMargin() const { return fPadMargin; }
    Float_t GetPadLeftMargin() const { return fPadMargin; }
    Float_t GetPadRightMargin() const { return fPadMargin; }
    void SetPadColor(Color_t color) { fPadColor = color; }
    void SetPadBorderSize(Width_t size) { fPadBorderSize = size; }
    void SetPadBorderMode(Int_t mode) { fPadBorderMode = mode; }

    Color_t GetFrameFillColor() const { return fFrameFillColor; }
    Style_t GetFrameFillStyle() const { return fFrameFillStyle; }
    Color_t GetFrameLineColor() const { return fFrameLineColor; }
    Style_t GetFrameLineStyle() const { return fFrameLineStyle; }
    Width_t GetFrameLineWidth() const { return fFrameLineWidth; }
    Width_t GetFrameBorderSize() const { return fFrameBorderSize; }
    Int_t GetFrameBorderMode() const { return fFrameBorderMode; }
    void SetFrameFillColor(Color_t color) { fFrameFillColor = color; }
    void SetFrameBorderMode(Int_t mode) { fFrameBorderMode = mode; }

    Color_t GetHistLineColor() const { return fHistLineColor; }
    Style_t GetHistLineStyle() const { return fHistLineStyle; }
    Width_t GetHistLineWidth() const { return fHistLineWidth; }
    Color_t GetHistFillColor() const { return fHistFillColor; }
    Style_t GetHistFillStyle() const { return fHistFillStyle; }
    /// Head room above the tallest bin, as a fraction of the drawn y range.
    Double_t GetHistTopMargin() const { return fHistTopMargin; }
    Int_t GetOptStat() const { return fOptStat; }
    Int_t GetOptTitle() const { return fOptTitle; }
    Int_t GetOptDate() const { return fOptDate; }

    Color_t GetLineColor() const { return 1; }
    Style_t GetLineStyle() const { return 1; }
    Width_t GetLineWidth() const { return 1; }
    Color_t GetFillColor() const { return 1; }
    Style_t GetFillStyle() const { return 1001; }
    Color_t GetMarkerColor() const { return 1; }
    Style_t GetMarkerStyle() const { return 1; }
    Size_t GetMarkerSize() const { return 1.0f; }
    Short_t GetTextAlign() const { return 11; }
    Float_t GetTextAngle() const { return 0.0f; }
    Color_t GetTextColor() const { return 1; }
    Font_t GetTextFont() const { return 62; }
    Float_t GetTextSize() const { return 0.05f; }

    Int_t GetNdivisions() const { return 510; }
    Color_t GetAxisColor() const { return 1; }
    Color_t GetLabelColor() const { return 1; }
    Font_t GetLabelFont() const { return 62; }
    Float_t GetLabelOffset() const { return 0.005f; }
    Float_t GetLabelSize() const { return 0.04f; }
    Float_t GetTickLength() const { return 0.03f; }

    /// The current style, built on first use.
    static TStyle* Current();

private:
    Color_t fPadColor = 19;
    Width_t fPadBorderSize = 2;
    Int_t fPadBorderMode = 1;
    Float_t fPadMargin = 0.1f;
    Color_t fFrameFillColor = 0; // 0: the pad's own colour
    Style_t fFrameFillStyle = 1001;
    Color_t fFrameLineColor = 1;
    Style_t fFrameLineStyle = 1;
    Width_t fFrameLineWidth = 1;
    Width_t fFrameBorderSize = 1;
    Int_t fFrameBorderMode = 1;
    Color_t fHistLineColor = 1;
    Style_t fHistLineStyle = 1;
    Width_t fHistLineWidth = 1;
    Color_t fHistFillColor = 0;
    Style_t fHistFillStyle = 1001;
    Double_t fHistTopMargin = 0.05;
    Int_t fOptStat = 1;
    Int_t fOptTitle = 1;
    Int_t fOptDate = 0;
};

/// The current style, built on first use (safe from static initialisers).
#define gStyle (TStyle::Current())
