#pragma once

#include "TNamed.h"

/// One colour of the colour table: its number and its red, green and blue (0 to 1), with the hue
/// (degrees), lightness and saturation derived from them.
///
/// Greyscale mode is one process-wide flag (a pad sets it from its canvas at every Paint); while
/// it is on, GetRed, GetGreen and GetBlue all return the grey value. Host thread only.
class TColor : public TNamed {
public:
    TColor(Int_t color, Float_t r, Float_t g, Float_t b, const char* name = "");

    const char* ClassName() const override { return "TColor"; }

    Int_t GetNumber() const { return fNumber; }
    Float_t GetRed() const { return IsGrayscale() ? GetGrayscale() : fRed; }
    Float_t GetGreen() const { return IsGrayscale() ? GetGrayscale() : fGreen; }
    Float_t GetBlue() const { return IsGrayscale() ? GetGrayscale() : fBlue; }
    Float_t GetHue() const { return fHue; }
    Float_t GetLight() const { return fLight; }
    Float_t GetSaturation() const { return fSaturation; }
    /// 0.299 r + 0.587 g + 0.114 b, in single precision.
    virtual Float_t GetGrayscale() const { return 0.299f * fRed + 0.587f * fGreen + 0.114f * fBlue; }

    static Bool_t IsGrayscale();
    static void SetGrayscale(Bool_t set = kTRUE);

    /// The colour n + 150: colour n with its lightness raised by 1.2 (at most 1), created in the
    /// colour table on first request. −1 when n is negative or not defined.
    static Int_t GetColorBright(Int_t n);
    /// The colour n + 100: colour n with its lightness lowered to 0.7 of it, created on first
    /// request. −1 when n is negative or not defined.
    static Int_t GetColorDark(Int_t n);

    /// Hue in degrees [0, 360), lightness and saturation in [0, 1] to red, green, blue in [0, 1].
    static void HLStoRGB(Float_t h, Float_t l, Float_t s, Float_t& r, Float_t& g, Float_t& b);
    /// The inverse of HLStoRGB; a grey has hue 0 and saturation 0.
    static void RGBtoHLS(Float_t r, Float_t g, Float_t b, Float_t& h, Float_t& l, Float_t& s);

private:
    Int_t fNumber;
    Float_t fRed;
    Float_t fGreen;
    Float_t fBlue;
    Float_t fHue = 0;
    Float_t fLight = 0;
    Float_t fSaturation = 0;
};
