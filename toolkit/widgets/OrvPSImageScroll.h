#pragma once

#include <vigra/basicimage.hxx>
#include <vigra/rgbvalue.hxx>

#include "toolkit/widgets/OrvCanvasScroll.h"
#include "toolkit/widgets/OrvImageBase.h"

class OrvPSImageScroll;

template <>
struct OrvImageBaseTraits<OrvPSImageScroll> {
    /// The owner's float RGB display buffer.
    using Picture = vigra::BasicImage<vigra::RGBValue<float>>;
};

/// The preview: the owner's float RGB display buffer (linear light on the 0-65535 scale) drawn at
/// its own size, centred on the scrolling canvas's `imageArea` and cut to it, through the display
/// range and the display colour transform. The owner owns, fills and resizes the buffer.
///
/// Thread contract: host thread only.
class OrvPSImageScroll : public OrvCanvasScroll, public OrvImageBase<OrvPSImageScroll> {
public:
    /// The picture; this name hides the widget's own image() accessor, which the view does not use.
    using OrvImageBase<OrvPSImageScroll>::image;

    /// The canvas (closed), display range 1 to 65535, no transform, no gamma tables, no picture,
    /// `sig_line` connected to image_cb().
    OrvPSImageScroll(int x, int y, int w, int h, const char* label = nullptr);
    ~OrvPSImageScroll() override;

    /// Writes the display bytes of pixels x … x+n−1 of row y of the buffer as n RGB triples to out.
    /// Preconditions: 0 ≤ x, x + n ≤ width, 0 ≤ y < height. Throws vigra::PreconditionViolation for
    /// an empty buffer.
    void image_cb(int x, int y, int n, uchar* out);

protected:
    /// The group (box and scroll bars), then the buffer, when there is one with pixels.
    void draw() override;
};
