#pragma once

#include <utility>
#include <vector>

#include <vigra/rgbvalue.hxx>
#include <vigra/utilities.hxx>

#include "image/RGBEValue.h"

class TH1D;

namespace orv {

/// Largest channel value the colour stage puts out: the top of the 0 to 65535 scale.
constexpr float kColourStageMax = 65535.0f;
/// A pixel whose largest channel lies below this is stored as RGBE black (0, 0, 0, 0).
constexpr double kRGBEBlackThreshold = 1e-32;

/// The colour of one pixel from its tone-mapped log2 luminance v and its linear source colour rgb
/// (0 to 65535 scale), through the tone-curve lookup table curve and the saturation s:
/// 1. t = the cell FindBin(v) of curve (under- and overflow cells give the curve's end values);
///    y = t rounded to float.
/// 2. Y = ((2^y − 0.00390625) / 0.99609375) × 65535 in double, rounded to float once: y = −8 is 0,
///    y = 0 is 65535.
/// 3. L = (0.3333 R + 0.3334 G) + 0.3333 B in double, rounded to float once.
/// 4. s exactly 1: C′ = C × (Y / L), the ratio in float and the product in double. Otherwise
///    C′ = pow(C / L, s rounded to float) × Y, the ratio in float and the rest in double. Each C′
///    is rounded to float once.
/// 5. C′ above 65535 becomes 65535; nothing else is clamped, so negative values and NaN pass.
///
/// A black source pixel (L = 0) comes out NaN in every channel, except for s = 0, where
/// pow(NaN, 0) = 1 makes every channel Y. Writers of the result decide what NaN becomes.
///
/// Only reads curve (FindBin and the cells): safe on any number of threads while no one writes the
/// table.
vigra::RGBValue<float> colourPixel(float v, const vigra::RGBValue<float>& rgb, double s, const TH1D& curve);

/// Steps 1 and 2 of colourPixel() for every cell of a tone curve, done once: the output luminance Y of
/// each cell, computed from the cell exactly as for a pixel that falls in it. Reads curve when built;
/// the curve must outlive it and not change while it is used. Read-only afterwards: safe on any number
/// of threads.
class ColourCurve {
public:
    explicit ColourCurve(const TH1D& curve);
    /// Y of the cell FindBin(v).
    float luminance(float v) const;

private:
    const TH1D* curve;
    std::vector<float> cells;
};

/// colourPixel() through a prepared curve: the same result.
vigra::RGBValue<float> colourPixel(float v, const vigra::RGBValue<float>& rgb, double s,
                                   const ColourCurve& curve);

/// The RGBE encoding of one colour-stage pixel (shared exponent, rounded and clamped mantissas):
/// 1. m = the largest channel, compared in float. A NaN channel takes no part in the comparison;
///    a pixel with no channel that is a number has no m.
/// 2. No m, or m below 1e-32: (0, 0, 0, 0).
/// 3. Otherwise (mantissa, e) = frexp(m) and f = mantissa × 256 / m in double, rounded to float.
///    Each channel's p = C × f in float; its byte is 0 below 0 (and for NaN), 255 above 255, else
///    int(p + 0.5) taken in double. A colour byte that came out 0 is stored as 1, so only black has
///    zero colour bytes. The exponent byte is e + 128 modulo 256.
/// A plain function of its argument; safe on any thread.
RGBEValue encodeRGBE(const vigra::RGBValue<float>& rgb);

/// The colour stage into a float RGB image (the preview blocks and the render tiles): dest gets
/// colourPixel() of every pixel of src with the luminance at the same place of lum.
///
/// Required interface: 2-D vigra iterators (`.x`, `.y`, `-`), `srcAccessor(sx)` convertible to
/// RGBValue<float>, `lumAccessor(lx)` to float, `destAccessor.set(RGBValue<float>, dx)`.
/// Preconditions: lum and dest cover src's size (not checked: only upper-left iterators are given).
/// Reads s and curve only; the same curve may serve any number of threads at once, each writing its
/// own pixels.
template <class SrcIterator, class SrcAccessor, class LumIterator, class LumAccessor, class DestIterator,
          class DestAccessor>
void colourStage(vigra::triple<SrcIterator, SrcIterator, SrcAccessor> src,
                 std::pair<LumIterator, LumAccessor> lum, std::pair<DestIterator, DestAccessor> dest,
                 double s, const TH1D& curve)
{
    const int w = src.second.x - src.first.x;
    const int h = src.second.y - src.first.y;
    const ColourCurve prepared(curve);
    SrcIterator sy = src.first;
    LumIterator ly = lum.first;
    DestIterator dy = dest.first;
    for (int y = 0; y < h; ++y, ++sy.y, ++ly.y, ++dy.y) {
        SrcIterator sx = sy;
        LumIterator lx = ly;
        DestIterator dx = dy;
        for (int x = 0; x < w; ++x, ++sx.x, ++lx.x, ++dx.x) {
            const vigra::RGBValue<float> rgb = src.third(sx);
            const float v = lum.second(lx);
            dest.second.set(colourPixel(v, rgb, s, prepared), dx);
        }
    }
}

} // namespace orv
