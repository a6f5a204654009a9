#pragma once

#include "TAttMarker.h"
#include "TObject.h"

/// A marker at a point in user coordinates. Copyable (a copy is listed in no pad). Host thread
/// only.
class TMarker : public TObject, public TAttMarker {
public:
    TMarker() = default;
    /// A marker of style marker; colour and size from gStyle.
    TMarker(Double_t x, Double_t y, Int_t marker) : fX(x), fY(y)
    {
        fMarkerStyle = static_cast<Style_t>(marker);
    }

    const char* ClassName() const override { return "TMarker"; }

    /// TAttMarker::Modify, then one DrawPolyMarker at the marker's pixel when it lies inside the
    /// pad's world range (its edges included).
    void Paint(Option_t* option = "") override;

    Double_t GetX() const { return fX; }
    Double_t GetY() const { return fY; }
    virtual void SetX(Double_t x) { fX = x; }
    virtual void SetY(Double_t y) { fY = y; }

private:
    Double_t fX = 0;
    Double_t fY = 0;
};
