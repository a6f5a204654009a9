#pragma once

#include "Rtypes.h"

/// A pixel position handed to the graphics back end (y grows downwards). A plain value.
class TPoint {
public:
    SCoord_t fX;
    SCoord_t fY;

    TPoint() : fX(0), fY(0) {}
    TPoint(SCoord_t x, SCoord_t y) : fX(x), fY(y) {}

    SCoord_t GetX() const { return fX; }
    SCoord_t GetY() const { return fY; }
    void SetX(SCoord_t x) { fX = x; }
    void SetY(SCoord_t y) { fY = y; }
};
