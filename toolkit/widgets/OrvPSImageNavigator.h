#pragma once

#include "image/Image.h"
#include "image/RGBEValue.h"
#include "toolkit/widgets/OrvCanvasNavigator.h"
#include "toolkit/widgets/OrvImageBase.h"

class OrvPSImageNavigator;

template <>
struct OrvImageBaseTraits<OrvPSImageNavigator> {
    /// The owner's navigator image (RGBE).
    using Picture = orv::Image;
};

/// The overview: the owner's RGBE navigator image as a nearest-sample thumbnail fitted into the
/// navigator's `contentArea`, through the display range and the display colour transform, with the
/// selection box over it.
///
/// Thread contract: host thread only.
class OrvPSImageNavigator : public OrvCanvasNavigator, public OrvImageBase<OrvPSImageNavigator> {
public:
    /// The picture; this name hides the widget's own image() accessor, which the view does not use.
    using OrvImageBase<OrvPSImageNavigator>::image;

    /// The navigator, display range 1 to 65535, no transform, no gamma tables, no picture,
    /// `sig_line` connected to image_cb().
    OrvPSImageNavigator(int x, int y, int w, int h, const char* label = nullptr);
    ~OrvPSImageNavigator() override;

    /// Writes the display bytes of samples x … x+n−1 of row y of the upright thumbnail of
    /// `contentArea`'s size as n RGB triples to out. Each RGBE pixel is decoded to m × 2^(e − 136)
    /// per channel in single precision (e = 0: black).
    /// Preconditions: a picture with pixels; 0 ≤ x, x + n ≤ contentArea.w, 0 ≤ y < contentArea.h.
    void image_cb(int x, int y, int n, uchar* out);

    /// The linear RGB value of an RGBE pixel: every mantissa byte times 2^(e − 136), in single
    /// precision; (0, 0, 0) for e = 0. Results go to out[0..2].
    static void decode(const RGBEValue& pixel, float out[3]);

protected:
    /// Erases the selection box, draws box and label, then the thumbnail and the selection box, when
    /// there is a picture with pixels.
    void draw() override;
};
