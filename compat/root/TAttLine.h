#pragma once

#include "Rtypes.h"

/// Line colour, style and width; defaults from gStyle. Same thread contract as its owner.
class TAttLine {
public:
    TAttLine();
    TAttLine(Color_t color, Style_t style, Width_t width)
        : fLineColor(color), fLineStyle(style), fLineWidth(width)
    {}
    virtual ~TAttLine() = default;

    virtual Color_t GetLineColor() const { return fLineColor; }
    virtual Style_t GetLineStyle() const { return fLineStyle; }
    virtual Width_t GetLineWidth() const { return fLineWidth; }
    virtual void SetLineColor(Color_t color) { fLineColor = color; }
    virtual void SetLineStyle(Style_t style) { fLineStyle = style; }
    virtual void SetLineWidth(Width_t width) { fLineWidth = width; }

    /// Sends the attributes to gVirtualX, unless there is no current pad or it is batch:
    /// SetLineColor, then SetLineStyle (a style outside 1…29 as 1), then SetLineWidth(|w % 100|).
    virtual void Modify();

protected:
    Color_t fLineColor;
    Style_t fLineStyle;
    Width_t fLineWidth;
};
