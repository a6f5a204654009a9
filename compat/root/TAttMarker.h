#pragma once

#include "Rtypes.h"

/// Marker colour, style and size; defaults from gStyle. Same thread contract as its owner.
class TAttMarker {
public:
    TAttMarker();
    TAttMarker(Color_t color, Style_t style, Size_t size)
        : fMarkerColor(color), fMarkerStyle(style), fMarkerSize(size)
    {}
    virtual ~TAttMarker() = default;

    virtual Color_t GetMarkerColor() const { return fMarkerColor; }
    virtual Style_t GetMarkerStyle() const { return fMarkerStyle; }
    virtual Size_t GetMarkerSize() const { return fMarkerSize; }
    virtual void SetMarkerColor(Color_t color = 1) { fMarkerColor = color; }
    virtual void SetMarkerStyle(Style_t style = 1) { fMarkerStyle = style; }
    virtual void SetMarkerSize(Size_t size = 1) { fMarkerSize = size; }

    /// Sends SetMarkerColor, SetMarkerSize, then SetMarkerStyle to gVirtualX, unless there is no
    /// current pad or it is batch. The size arrives before the style, so a back end that builds
    /// the marker's shape in SetMarkerStyle sees the new size when it does.
    virtual void Modify();

protected:
    Color_t fMarkerColor;
    Style_t fMarkerStyle;
    Size_t fMarkerSize;
};
