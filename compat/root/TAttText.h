#pragma once

#include "Rtypes.h"

/// Text alignment (10 × horizontal + vertical: 1 left/bottom, 2 centre, 3 right/top), angle
/// (degrees), colour, font (10 × face + precision) and size (a fraction of the pad's smaller
/// side, or pixels when the precision is 3); defaults from gStyle. Same thread contract as its
/// owner.
class TAttText {
public:
    TAttText();
    TAttText(Int_t align, Float_t angle, Color_t color, Style_t font, Float_t size)
        : fTextAngle(angle), fTextSize(size), fTextAlign(static_cast<Short_t>(align)), fTextColor(color),
          fTextFont(font)
    {}
    virtual ~TAttText() = default;

    virtual Short_t GetTextAlign() const { return fTextAlign; }
    virtual Float_t GetTextAngle() const { return fTextAngle; }
    virtual Color_t GetTextColor() const { return fTextColor; }
    virtual Font_t GetTextFont() const { return fTextFont; }
    virtual Float_t GetTextSize() const { return fTextSize; }
    virtual void SetTextAlign(Short_t align = 11) { fTextAlign = align; }
    virtual void SetTextAngle(Float_t angle = 0) { fTextAngle = angle; }
    virtual void SetTextColor(Color_t color = 1) { fTextColor = color; }
    virtual void SetTextFont(Font_t font = 62) { fTextFont = font; }
    virtual void SetTextSize(Float_t size = 1) { fTextSize = size; }

    /// The text size in pixels for the current pad: fTextSize × the pad's smaller side in
    /// pixels, or fTextSize itself for fonts of precision 3.
    Float_t PixelSize() const;

    /// Sends the attributes to gVirtualX, unless there is no current pad or it is batch: the
    /// angle (SetTextAngle, which a back end need not override), then SetTextFont(Font_t) and
    /// SetTextSize(pixels) when either differs from the back end's, then SetTextAlign and
    /// SetTextColor. No X11 font names are negotiated.
    virtual void Modify();

protected:
    Float_t fTextAngle;
    Float_t fTextSize;
    Short_t fTextAlign;
    Color_t fTextColor;
    Font_t fTextFont;
};
