#pragma once

#include "TPad.h"

/// The canvas every pad of the program hangs under. The embedded form owns no window: its pixel
/// size is what SetCanvasSize last set, and it is never batch, whatever gROOT says.
///
/// Host thread only.
class TCanvas : public TPad {
public:
    /// An embedded canvas of ww + 4 by wh + 28 pixels (the window frame a canvas reserves), as the
    /// back end's GetGeometry for winid leaves them; the batch back end reports 0 × 0. The canvas
    /// becomes the current pad; nothing is painted (it has no window to show).
    TCanvas(const char* name, Int_t ww, Int_t wh, Int_t winid);
    /// Pads still under the canvas lose it and become zombies (they paint and convert nothing).
    ~TCanvas() override;

    const char* ClassName() const override { return "TCanvas"; }

    TPad* cd(Int_t subpadnumber = 0) override;
    void SetCanvasSize(UInt_t ww, UInt_t wh) override;
    UInt_t GetWw() const override { return fCw; }
    UInt_t GetWh() const override { return fCh; }
    Bool_t IsBatch() const override { return fBatch; }
    void SetBatch(Bool_t batch = kTRUE) { fBatch = batch; }
    Bool_t IsGrayscale() const { return fGrayscale; }
    void SetGrayscale(Bool_t set = kTRUE) { fGrayscale = set; }
    /// Nothing to do: the widgets that show the pads repaint them themselves.
    void Update() override {}

private:
    UInt_t fCw = 0;
    UInt_t fCh = 0;
    Bool_t fBatch = kFALSE;
    Bool_t fGrayscale = kFALSE;
};
