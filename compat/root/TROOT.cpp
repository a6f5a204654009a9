/*
 * Builds and serves a table of colours indexed by colour number. Instance creates the object on
 * first use and the constructor fills the table; after that GetColor reads a slot, and AddColor
 * fills or replaces one, growing the table when needed. The table owns its colours, so a pointer
 * from GetColor is good only until that number is added again. A number without a colour below the
 * highest one is a null slot, such as the gap from 101 to 200 that InitializeColors leaves.
 */
#include "TROOT.h"

#include "TColor.h"

namespace {

struct ColorEntry {
    Int_t number;
    Float_t r, g, b;
};

// clang-format off
const ColorEntry kBaseColors[] = {
    {0, 1, 1, 1}, {1, 0, 0, 0}, {2, 1, 0, 0}, {3, 0, 1, 0}, {4, 0, 0, 1}, {5, 1, 1, 0}, {6, 1, 0, 1},
    {7, 0, 1, 1}, {8, 0.35f, 0.83f, 0.33f}, {9, 0.35f, 0.33f, 0.85f}, {10, 0.999f, 0.999f, 0.999f},
    {11, 0.754f, 0.715f, 0.676f},
    {12, 0.3f, 0.3f, 0.3f}, {13, 0.4f, 0.4f, 0.4f}, {14, 0.5f, 0.5f, 0.5f}, {15, 0.6f, 0.6f, 0.6f},
    {16, 0.7f, 0.7f, 0.7f}, {17, 0.8f, 0.8f, 0.8f}, {18, 0.9f, 0.9f, 0.9f}, {19, 0.95f, 0.95f, 0.95f},
    {20, 0.8f, 0.78f, 0.67f}, {21, 0.8f, 0.78f, 0.67f}, {22, 0.76f, 0.75f, 0.66f}, {23, 0.73f, 0.71f, 0.64f},
    {24, 0.7f, 0.65f, 0.59f}, {25, 0.72f, 0.64f, 0.61f}, {26, 0.68f, 0.6f, 0.55f}, {27, 0.61f, 0.56f, 0.51f},
    {28, 0.53f, 0.4f, 0.34f}, {29, 0.69f, 0.81f, 0.78f}, {30, 0.52f, 0.76f, 0.64f}, {31, 0.54f, 0.66f, 0.63f},
    {32, 0.51f, 0.62f, 0.55f}, {33, 0.68f, 0.74f, 0.78f}, {34, 0.48f, 0.56f, 0.6f}, {35, 0.46f, 0.54f, 0.57f},
    {36, 0.41f, 0.51f, 0.59f}, {37, 0.43f, 0.48f, 0.52f}, {38, 0.49f, 0.6f, 0.82f}, {39, 0.5f, 0.5f, 0.61f},
    {40, 0.67f, 0.65f, 0.75f}, {41, 0.83f, 0.81f, 0.53f}, {42, 0.87f, 0.73f, 0.53f}, {43, 0.74f, 0.62f, 0.51f},
    {44, 0.78f, 0.6f, 0.49f}, {45, 0.75f, 0.51f, 0.47f}, {46, 0.81f, 0.37f, 0.38f}, {47, 0.67f, 0.56f, 0.58f},
    {48, 0.65f, 0.47f, 0.48f}, {49, 0.58f, 0.41f, 0.44f}, {50, 0.83f, 0.35f, 0.33f},
};
// clang-format on

} // namespace

TROOT::TROOT() : TNamed("root", "The ROOT of EVERYTHING")
{
    // While Instance is still running this constructor its static is not yet set, so nothing
    // called from here may go through gROOT.
    InitializeColors();
}

TROOT::~TROOT() = default;

TROOT* TROOT::Instance()
{
    // Never destroyed: pads and back ends torn down at unload still look colours up.
    static TROOT* const instance = new TROOT;
    return instance;
}

TColor* TROOT::GetColor(Int_t color) const
{
    if (color < 0 || color >= static_cast<Int_t>(fColors.size())) {
        return nullptr;
    }
    return fColors[static_cast<std::size_t>(color)].get();
}

// Takes ownership of color, which must be a heap object not already in the table, with a number of
// zero or more. The colour it replaces is deleted.
void TROOT::AddColor(TColor* color)
{
    const std::size_t number = static_cast<std::size_t>(color->GetNumber());
    if (number >= fColors.size()) {
        fColors.resize(number + 1);
    }
    fColors[number].reset(color);
}

void TROOT::InitializeColors()
{
    // The base colours must come first: the shades below read entries 1 to 7 back through GetColor
    // without a null check.
    for (const ColorEntry& entry : kBaseColors) {
        AddColor(new TColor(entry.number, entry.r, entry.g, entry.b));
    }
    // A hue ramp at full saturation and half lightness, hue from 274.4° (violet) down to 0° (red).
    const Float_t maxHue = 280.0f;
    const Int_t rampSize = 50;
    for (Int_t i = 0; i < rampSize; ++i) {
        const Float_t hue = maxHue - static_cast<Float_t>(i + 1) * (maxHue / static_cast<Float_t>(rampSize));
        Float_t r = 0, g = 0, b = 0;
        TColor::HLStoRGB(hue, 0.5f, 1.0f, r, g, b);
        AddColor(new TColor(51 + i, r, g, b));
    }
    // Four shades (lightness × 0.6, 0.8, 1.2, 1.4) of the colours 1 to 7 as 201 to 228; pure
    // channels are softened first so that every shade stays distinct.
    for (Int_t i = 1; i < 8; ++i) {
        const TColor* base = GetColor(i);
        Float_t r = base->GetRed(), g = base->GetGreen(), b = base->GetBlue();
        // Black has no lightness to scale, so a grey of 0.6 stands in for it and gives shades at
        // 0.36, 0.48, 0.72 and 0.84.
        if (i == 1) {
            r = g = b = 0.6f;
        }
        // Red (1, 0, 0) becomes (0.9, 0.1, 0.1), whose lightness 0.5 gives shades at 0.3, 0.4, 0.6
        // and 0.7.
        const auto soften = [](Float_t& c) {
            if (c == 1.0f) {
                c = 0.9f;
            } else if (c == 0.0f) {
                c = 0.1f;
            }
        };
        soften(r);
        soften(g);
        soften(b);
        Float_t h = 0, l = 0, s = 0;
        TColor::RGBtoHLS(r, g, b, h, l, s);
        const Float_t factors[4] = {0.6f, 0.8f, 1.2f, 1.4f};
        for (Int_t k = 0; k < 4; ++k) {
            const Float_t light = l * factors[k] > 1.0f ? 1.0f : l * factors[k];
            TColor::HLStoRGB(h, light, s, r, g, b);
            // Colour i gets numbers 197 + 4i to 200 + 4i, so red (2) fills 205 to 208.
            AddColor(new TColor(200 + 4 * i - 3 + k, r, g, b));
        }
    }
}
