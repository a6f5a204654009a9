#pragma once

#include "TAttFill.h"
#include "TAttLine.h"
#include "TObject.h"

/// The box a histogram is drawn in, owned by its pad. Paints a filled box, a one-pixel bevel and
/// an outline in the line colour. Host thread only.
class TFrame : public TObject, public TAttLine, public TAttFill {
public:
    TFrame(Double_t x1, Double_t y1, Double_t x2, Double_t y2);

    const char* ClassName() const override { return "TFrame"; }

    /// The fill (TAttLine, TAttFill, a box), the bevel unless the border mode is 0, then a hollow
    /// box ("s"), into the current pad.
    void Paint(Option_t* option = "") override;

    void SetX1(Double_t x) { fX1 = x; }
    void SetY1(Double_t y) { fY1 = y; }
    void SetX2(Double_t x) { fX2 = x; }
    void SetY2(Double_t y) { fY2 = y; }
    Double_t GetX1() const { return fX1; }
    Double_t GetY1() const { return fY1; }
    Double_t GetX2() const { return fX2; }
    Double_t GetY2() const { return fY2; }
    void SetBorderSize(Short_t size) { fBorderSize = size; }
    void SetBorderMode(Short_t mode) { fBorderMode = mode; }
    Short_t GetBorderSize() const { return fBorderSize; }
    Short_t GetBorderMode() const { return fBorderMode; }

private:
    Double_t fX1, fY1, fX2, fY2;
    Short_t fBorderSize = 1;
    Short_t fBorderMode = 1;
};
