#include "operators/colourStage.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "TH1.h"

namespace orv {

namespace {

// The lower end of the output scale: 2^−8, which Y maps to 0, and the span from it to 2^0.
constexpr double kLuminanceFloor = 0.00390625;
constexpr double kLuminanceSpan = 0.99609375;
constexpr double kScale = 65535.0;

// Nearly equal thirds that sum to 1; the middle one takes the spare ten-thousandth.
constexpr double kWeightR = 0.3333;
constexpr double kWeightG = 0.3334;
constexpr double kWeightB = 0.3333;

float clampTop(float c)
{
    // Written as a comparison so that NaN passes unchanged.
    return c > kColourStageMax ? kColourStageMax : c;
}

std::uint8_t mantissaByte(float c, float f)
{
    const float product = c * f;
    const double p = double(product);
    if (!(p >= 0.0)) {
        // Below 0, or NaN: converting NaN to an integer is undefined.
        return 0;
    }
    if (p > 255.0) {
        return 255;
    }
    return static_cast<std::uint8_t>(static_cast<int>(p + 0.5));
}

/// Step 1 and 2 for one cell value t.
float outputLuminance(double t)
{
    const float y = static_cast<float>(t);
    const double twoToY = std::pow(2.0, double(y));
    return static_cast<float>((twoToY - kLuminanceFloor) / kLuminanceSpan * kScale);
}

/// Steps 3 to 5, from the output luminance.
vigra::RGBValue<float> colourFromLuminance(float luminanceOut, const vigra::RGBValue<float>& rgb, double s)
{
    const double r = double(rgb.red());
    const double g = double(rgb.green());
    const double b = double(rgb.blue());
    const float luminanceIn = static_cast<float>((kWeightR * r + kWeightG * g) + kWeightB * b);

    vigra::RGBValue<float> out;
    if (s == 1.0) {
        const float k = luminanceOut / luminanceIn;
        for (int i = 0; i < 3; ++i) {
            const double c = double(rgb[i]) * double(k);
            out[i] = clampTop(static_cast<float>(c));
        }
    } else {
        const float exponent = static_cast<float>(s);
        for (int i = 0; i < 3; ++i) {
            const float q = rgb[i] / luminanceIn;
            const double c = std::pow(double(q), double(exponent)) * double(luminanceOut);
            out[i] = clampTop(static_cast<float>(c));
        }
    }
    return out;
}

} // namespace

vigra::RGBValue<float> colourPixel(float v, const vigra::RGBValue<float>& rgb, double s, const TH1D& curve)
{
    const int bin = curve.FindBin(double(v), 0, 0);
    return colourFromLuminance(outputLuminance(curve.GetArray()[bin]), rgb, s);
}

ColourCurve::ColourCurve(const TH1D& curve) : curve(&curve)
{
    // FindBin gives 0 (below the axis) to nbins + 1 (at or above its end).
    const int count = curve.GetXaxis()->GetNbins() + 2;
    cells.resize(std::size_t(count));
    const double* t = curve.GetArray();
    for (int bin = 0; bin < count; ++bin) {
        cells[std::size_t(bin)] = outputLuminance(t[bin]);
    }
}

float ColourCurve::luminance(float v) const
{
    return cells[std::size_t(curve->GetXaxis()->FindBin(double(v)))];
}

vigra::RGBValue<float> colourPixel(float v, const vigra::RGBValue<float>& rgb, double s,
                                   const ColourCurve& curve)
{
    return colourFromLuminance(curve.luminance(v), rgb, s);
}

RGBEValue encodeRGBE(const vigra::RGBValue<float>& rgb)
{
    // fmax skips a NaN operand, so a NaN channel does not decide the exponent.
    const float largest = std::fmax(std::fmax(rgb.red(), rgb.green()), rgb.blue());
    const double m = double(largest);
    RGBEValue out;
    if (!(m >= kRGBEBlackThreshold)) {
        return out;
    }
    int e = 0;
    const double mantissa = std::frexp(m, &e);
    const float f = static_cast<float>(mantissa * 256.0 / m);
    out.r = mantissaByte(rgb.red(), f);
    out.g = mantissaByte(rgb.green(), f);
    out.b = mantissaByte(rgb.blue(), f);
    for (std::uint8_t* c : {&out.r, &out.g, &out.b}) {
        if (*c == 0) {
            *c = 1;
        }
    }
    out.e = static_cast<std::uint8_t>(((e + 128) % 256 + 256) % 256);
    return out;
}

} // namespace orv
