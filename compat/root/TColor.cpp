/*
 * Converts between RGB and hue, lightness and saturation, and makes the brighter and darker
 * companions of table colours. A companion request looks up the base in gROOT, scales its
 * lightness, converts back to RGB and adds the result to the table, where later requests find it.
 * The greyscale flag is shared by all colours.
 */
#include "TColor.h"

#include <algorithm>

#include "TROOT.h"

namespace {

bool grayscaleMode = false;

// Gives one RGB channel for a hue: it climbs from low to high over 0 to 60 degrees, stays high
// until 180, falls back by 240 and is low beyond. Hue 30 lies halfway up.
Float_t hueToChannel(Float_t low, Float_t high, Float_t hue)
{
    // One turn is enough: shifting a hue in [0, 360) by 120 either way stays between -120 and 480.
    if (hue > 360.0f) {
        hue -= 360.0f;
    }
    if (hue < 0.0f) {
        hue += 360.0f;
    }
    if (hue < 60.0f) {
        return low + (high - low) * hue / 60.0f;
    }
    if (hue < 180.0f) {
        return high;
    }
    if (hue < 240.0f) {
        return low + (high - low) * (240.0f - hue) / 60.0f;
    }
    return low;
}

// The colour `offset` above n with n's lightness scaled by factor and kept within [0, 1]: the
// pale greys (19 is 0.95) would otherwise leave the colour range.
Int_t companion(Int_t n, Int_t offset, Float_t factor)
{
    if (n < 0) {
        return -1;
    }
    const TColor* base = gROOT->GetColor(n);
    if (!base) {
        return -1;
    }
    const Int_t number = n + offset;
    // A colour already under this number is kept and its number returned, whatever its lightness.
    if (!gROOT->GetColor(number)) {
        const Float_t light = std::min(1.0f, std::max(0.0f, base->GetLight() * factor));
        Float_t r = 0, g = 0, b = 0;
        // Hue, lightness and saturation ignore greyscale mode, so a companion first made in that
        // mode still gets its true colour.
        TColor::HLStoRGB(base->GetHue(), light, base->GetSaturation(), r, g, b);
        gROOT->AddColor(new TColor(number, r, g, b));
    }
    return number;
}

} // namespace

TColor::TColor(Int_t color, Float_t r, Float_t g, Float_t b, const char* name)
    : TNamed(name, ""), fNumber(color), fRed(r), fGreen(g), fBlue(b)
{
    RGBtoHLS(r, g, b, fHue, fLight, fSaturation);
}

Bool_t TColor::IsGrayscale()
{
    return grayscaleMode;
}

void TColor::SetGrayscale(Bool_t set)
{
    grayscaleMode = set;
}

Int_t TColor::GetColorBright(Int_t n)
{
    return companion(n, 150, 1.2f);
}

Int_t TColor::GetColorDark(Int_t n)
{
    return companion(n, 100, 0.7f);
}

void TColor::HLStoRGB(Float_t h, Float_t l, Float_t s, Float_t& r, Float_t& g, Float_t& b)
{
    const Float_t high = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const Float_t low = 2.0f * l - high;
    if (s == 0.0f) {
        r = g = b = l;
        return;
    }
    r = hueToChannel(low, high, h + 120.0f);
    g = hueToChannel(low, high, h);
    b = hueToChannel(low, high, h - 120.0f);
}

void TColor::RGBtoHLS(Float_t r, Float_t g, Float_t b, Float_t& h, Float_t& l, Float_t& s)
{
    const Float_t maxc = std::max(r, std::max(g, b));
    const Float_t minc = std::min(r, std::min(g, b));
    l = (maxc + minc) / 2.0f;
    // Greys leave here, as the zero span would be a divisor below.
    if (maxc == minc) {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    const Float_t span = maxc - minc;
    s = l <= 0.5f ? span / (maxc + minc) : span / (2.0f - maxc - minc);
    if (r == maxc) {
        h = (g - b) / span;
    } else if (g == maxc) {
        h = 2.0f + (b - r) / span;
    } else {
        h = 4.0f + (r - g) / span;
    }
    h *= 60.0f;
    // Red with more blue than green comes out negative: (1, 0, 0.5) gives -0.5 * 60 = -30, stored
    // as 330.
    if (h < 0.0f) {
        h += 360.0f;
    }
}
