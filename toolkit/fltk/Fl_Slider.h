#pragma once

#include <FL/Fl_Slider.H>

#include "toolkit/fltk/Fl_Valuator.h"

namespace fltk {

/// FLTK's slider with the value signal, a choice of linear or non-linear scale, and dragged values
/// rounded to a grain that one pixel of knob travel is worth.
///
/// `type()` is FLTK's (0 vertical, 1 horizontal, 2 and 3 fill, 4 and 5 nice); adding `kNonLinear` to
/// type 0 or 1 selects the non-linear scale: logarithmic when the range is positive, square root when
/// it starts at 0, signed square root (0 in the middle) when it spans 0. A range at or below 0 is
/// mirrored. Arrow keys notify on key press and again on key release, so that a consumer with
/// `FL_WHEN_RELEASE` commits when the key comes up. Host thread only.
class Fl_Slider : public ValuatorMixin<::Fl_Slider> {
public:
    /// Type bit that selects the non-linear scale.
    static constexpr uchar kNonLinear = 8;

    /// A vertical slider with `FL_DOWN_BOX`.
    Fl_Slider(int x, int y, int w, int h, const char* label = nullptr);
    /// A slider of the given type; nice sliders (4, 5) get `FL_FLAT_BOX`, the others `FL_DOWN_BOX`.
    Fl_Slider(uchar type, int x, int y, int w, int h, const char* label);

    /// Knob position of `value` as a fraction of the track, in [0, 1]; 0.5 when the range is empty.
    /// `w` is accepted for symmetry with position_value() and not used.
    double slider_position(double value, int w) const;
    /// Value for a knob whose leading edge is `X` pixels into a track `w` pixels long, the knob
    /// being `knob` pixels long. Returns the minimum when the knob fills the track. When a pixel is
    /// worth more than the step, the value is rounded to the nearest multiple of 1, 2 or 5 times a
    /// power of ten near one pixel's worth. The caller applies round() and clamp() afterwards.
    double position_value(int X, int w, int knob) const;

    int handle(int event) override;

protected:
    void draw() override;
    /// Draws background and knob on the given track (a scroll bar passes the part between its arrows).
    void draw(int X, int Y, int W, int H);
    /// The box clipped to the track, and the groove of nice sliders.
    void draw_bg(int X, int Y, int W, int H);
    /// The knob (or the fill), its gripper lines under "gtk+", the label and the focus frame.
    void draw_knob(int X, int Y, int W, int H);
    /// Mouse and keyboard handling on the track (X, Y, W, H). Returns 1 when the event was used.
    int handle(int event, int X, int Y, int W, int H);

private:
    bool horizontalType() const { return (type() & 1) != 0; }
    bool fillType() const { return type() == FL_VERT_FILL_SLIDER || type() == FL_HOR_FILL_SLIDER; }
    bool niceType() const { return type() == FL_VERT_NICE_SLIDER || type() == FL_HOR_NICE_SLIDER; }
    bool nonLinear() const { return (type() & kNonLinear) != 0; }
    /// Knob length of a non-fill slider on a track `ww` long, `across` wide.
    int knobLength(int ww, int across) const;

    // Where the press grabbed the knob, in pixels from its leading edge; one drag runs at a time.
    static int offcenter_;
};

} // namespace fltk
