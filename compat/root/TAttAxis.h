#pragma once

#include "Rtypes.h"

/// An axis's divisions (ndiv = n1 + 100 n2 + 10000 n3 primary, secondary, tertiary), colours, label
/// font, offset and size (fractions of the pad) and tick length; defaults from gStyle.
class TAttAxis {
public:
    TAttAxis();
    virtual ~TAttAxis() = default;

    virtual Int_t GetNdivisions() const { return fNdivisions; }
    virtual Color_t GetAxisColor() const { return fAxisColor; }
    virtual Color_t GetLabelColor() const { return fLabelColor; }
    virtual Style_t GetLabelFont() const { return fLabelFont; }
    virtual Float_t GetLabelOffset() const { return fLabelOffset; }
    virtual Float_t GetLabelSize() const { return fLabelSize; }
    virtual Float_t GetTickLength() const { return fTickLength; }
    virtual void SetNdivisions(Int_t n = 510) { fNdivisions = n; }
    virtual void SetAxisColor(Color_t color = 1) { fAxisColor = color; }
    virtual void SetLabelColor(Color_t color = 1) { fLabelColor = color; }
    virtual void SetLabelFont(Style_t font = 62) { fLabelFont = font; }
    virtual void SetLabelOffset(Float_t offset = 0.005f) { fLabelOffset = offset; }
    virtual void SetLabelSize(Float_t size = 0.04f) { fLabelSize = size; }
    virtual void SetTickLength(Float_t length = 0.03f) { fTickLength = length; }

protected:
    Int_t fNdivisions;
    Color_t fAxisColor;
    Color_t fLabelColor;
    Style_t fLabelFont;
    Float_t fLabelOffset;
    Float_t fLabelSize;
    Float_t fTickLength;
};
