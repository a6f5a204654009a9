#pragma once

#include "Rtypes.h"

/// Fill colour and style (0 hollow, 1001 solid, 3xxx hatches, 4000–4100 transparent); defaults
/// from gStyle. Same thread contract as its owner.
class TAttFill {
public:
    TAttFill();
    TAttFill(Color_t color, Style_t style) : fFillColor(color), fFillStyle(style) {}
    virtual ~TAttFill() = default;

    virtual Color_t GetFillColor() const { return fFillColor; }
    virtual Style_t GetFillStyle() const { return fFillStyle; }
    virtual void SetFillColor(Color_t color) { fFillColor = color; }
    virtual void SetFillStyle(Style_t style) { fFillStyle = style; }
    /// True for the transparent styles 4000 to 4100.
    Bool_t IsTransparent() const { return fFillStyle >= 4000 && fFillStyle <= 4100; }

    /// Sends SetFillColor, then SetFillStyle to gVirtualX, unless there is no current pad or it
    /// is batch.
    virtual void Modify();

protected:
    Color_t fFillColor;
    Style_t fFillStyle;
};
