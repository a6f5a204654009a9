#pragma once

#include <FL/Enumerations.H>
#include <sigc++/sigc++.h>

#include "lcms.h"

/// The picture type that the view `VIEW` shows; specialised by each view before its class.
template <class VIEW>
struct OrvImageBaseTraits;

namespace orv::detail {

/// The 16-bit display level of the channel value `v` in the display range [lo, hi]: 0 when v ≤ lo,
/// 65535 when v ≥ hi, otherwise trunc((v − lo) / (hi − lo) × 65535.0). A value that is not a number
/// gives 0 (it would otherwise reach an undefined float-to-integer conversion).
cmsUInt16Number displayLevel(double v, double lo, double hi);

/// The three display bytes of the 16-bit levels `q`, written to out[0..2]: the high bytes of the
/// transformed pixel when `transform` is not null (one transform call for the one pixel); else,
/// with `gammaTables` (three tables of at least 256 entries), the high byte of entry q_c >> 8 of
/// table c; else q_c >> 8. A null or too short table c gives q_c >> 8 for that channel. Neither pointer is
/// owned. Host thread only (the transform keeps a cache).
void displayBytes(const cmsUInt16Number q[3], lcms1::Transform* transform, GAMMATABLE* const* gammaTables,
                  uchar* out);

} // namespace orv::detail

/// The mix-in of the two picture views that turns linear light values on the 0-65535 scale into
/// display bytes: the display range, the display colour transform and the picture. `VIEW` is the
/// view class; it connects `sig_line` to its own `image_cb` and feeds the signal to
/// `fltk::fl_draw_image`. Not polymorphic.
///
/// Thread contract: host thread only, like the view it belongs to.
template <class VIEW>
class OrvImageBase {
public:
    using Picture = typename OrvImageBaseTraits<VIEW>::Picture;

    OrvImageBase() = default;
    OrvImageBase(const OrvImageBase&) = delete;
    OrvImageBase& operator=(const OrvImageBase&) = delete;

    /// Lower and upper end of the display range, linear light on the 0-65535 scale.
    double lo = 1.0;
    double hi = 65535.0;
    /// The display colour transform (16-bit RGB in and out), or null for none. Not owned: the owner
    /// creates, installs and frees it, and keeps it alive while the view may draw.
    lcms1::Transform* transform = nullptr;
    /// Three gamma tables of at least 256 entries used when no transform is installed, or null.
    /// Not owned.
    GAMMATABLE** gammaTables = nullptr;
    /// The picture, or null for none. Not owned.
    Picture* image = nullptr;
    /// The row source of the drawing: (x, y, n, out) asks for n RGB byte triples of row y from x.
    sigc::signal<void, int, int, int, uchar*> sig_line;

protected:
    /// Converts one linear RGB pixel into the three display bytes at `out`.
    void displayPixel(double r, double g, double b, uchar* out) const
    {
        const cmsUInt16Number q[3] = {orv::detail::displayLevel(r, lo, hi),
                                      orv::detail::displayLevel(g, lo, hi),
                                      orv::detail::displayLevel(b, lo, hi)};
        orv::detail::displayBytes(q, transform, gammaTables, out);
    }
};
