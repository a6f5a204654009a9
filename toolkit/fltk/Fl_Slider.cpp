/*
 * Turns a value into a knob position and back, paints the track and knob, and feeds mouse and
 * keyboard input into the valuator. The two conversions, slider_position() and position_value(),
 * mirror each other on every scale, so a drawn knob and a dragged one agree. A press stores the
 * grip in the static offcenter_, which later drags subtract from the pointer, so a drag relies on
 * the press before it. New values pass through round() or increment(), then clamp(), then
 * handle_drag(); handle_release() closes the gesture.
 */
#include "toolkit/fltk/Fl_Slider.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace fltk {

namespace {

// log10(5) and log10(2) rounded to five places: a fractional distance above them to the next power of
// ten picks a grain of a fifth or a half of that power.
constexpr double kLog10Of5 = 0.69897;
constexpr double kLog10Of2 = 0.30103;

// Multiplies by ten n times instead of calling a power function, which keeps the result exact up
// to 10^22 in a double. With n of 0 the loop is skipped and the result is 1.
double integerPowerOfTen(int n)
{
    double p = 1.0;
    for (int i = 0; i < n; ++i) {
        p *= 10.0;
    }
    return p;
}

} // namespace

int Fl_Slider::offcenter_ = 0;

Fl_Slider::Fl_Slider(int x, int y, int w, int h, const char* label)
    : ValuatorMixin<::Fl_Slider>(x, y, w, h, label)
{}

Fl_Slider::Fl_Slider(uchar type, int x, int y, int w, int h, const char* label)
    : ValuatorMixin<::Fl_Slider>(type, x, y, w, h, label)
{}

// Works on an ascending, non-negative-first form of the range and undoes the changes through
// `reversed`. On a linear range of -10 to 0, the value -2 becomes 2 in 0 to 10, giving 0.2, and
// the flip makes it 0.8.
double Fl_Slider::slider_position(double value, int /*w*/) const
{
    // An empty range would divide by zero below.
    if (minimum() == maximum()) {
        return 0.5;
    }
    double lo = std::min(minimum(), maximum());
    double hi = std::max(minimum(), maximum());
    bool reversed = minimum() > maximum();
    double v = value;
    if (hi <= 0.0) {
        const double mirroredLo = -hi;
        hi = -lo;
        lo = mirroredLo;
        v = -v;
        reversed = !reversed;
    }
    // Each half of a range spanning 0 gets its own square root: with -100 to 100, the value 25
    // gives (1 + 0.5) / 2 = 0.75 and -25 gives 0.25. The logarithm is taken only when both ends
    // are positive.
    double r = 0.0;
    if (!nonLinear()) {
        r = (v - lo) / (hi - lo);
    } else if (lo > 0.0) {
        r = v <= lo ? 0.0 : (std::log(v) - std::log(lo)) / (std::log(hi) - std::log(lo));
    } else if (lo == 0.0) {
        r = v <= 0.0 ? 0.0 : std::sqrt(v / hi);
    } else if (v < 0.0) {
        r = (1.0 - std::sqrt(v / lo)) / 2.0;
    } else {
        r = (1.0 + std::sqrt(v / hi)) / 2.0;
    }
    if (reversed) {
        r = 1.0 - r;
    }
    // The value may lie outside the range, while callers need a position on the track.
    return std::clamp(r, 0.0, 1.0);
}

// Inverts slider_position() for a pixel offset, then rounds to a grain that depends on how much
// one pixel is worth at that spot.
double Fl_Slider::position_value(int X, int w, int knob) const
{
    const int n = w - knob;
    if (n <= 0) {
        return minimum();
    }
    double lo = minimum();
    double hi = maximum();
    if (minimum() > maximum()) {
        X = n - X;
        std::swap(lo, hi);
    }
    // The two ends return before any rounding, so they stay reachable even when they are not
    // multiples of the grain.
    double p = double(X) / double(n);
    if (p <= 0.0) {
        return lo;
    }
    if (p >= 1.0) {
        return hi;
    }
    bool mirrored = false;
    if (hi <= 0.0) {
        mirrored = true;
        const double mirroredLo = -hi;
        hi = -lo;
        lo = mirroredLo;
        // Mirroring the range reverses its direction, so the fraction is flipped too; the sign is
        // restored on return.
        p = 1.0 - p;
    }
    double v = 0.0;
    double dv = 0.0; // change of the value per unit of p
    if (!nonLinear()) {
        v = lo + p * (hi - lo);
        dv = hi - lo;
    } else if (lo > 0.0) {
        const double L = std::log(hi) - std::log(lo);
        v = std::exp(std::log(lo) + p * L);
        dv = L * v;
    } else if (lo == 0.0) {
        v = (p * p) * hi;
        dv = (2.0 * p) * hi;
    } else {
        // Maps p to -1..1 around the middle. With -100 to 100 and p = 0.75, t is 0.5 and the value
        // 25, matching slider_position().
        const double t = 2.0 * p - 1.0;
        const double s = t >= 0.0 ? hi : lo;
        v = (t * t) * s;
        dv = (4.0 * t) * s;
    }
    const double d = dv / double(n); // value per pixel
    const double s = step();
    // A step of 0 means no rounding, and a pixel worth no more than the step leaves the job to
    // round().
    if (s != 0.0 && d > s) {
        const double e = std::log10(d);
        const int c = int(std::ceil(e));
        const double f = double(c) - e;
        // Picks the grain at or just above a pixel's worth. For 0 to 1000 over 300 pixels d is
        // 3.33, so c = 1, f = 0.48 and k = 2: the grain is 5, and 437 becomes 435.
        const int k = f > kLog10Of5 ? 5 : (f > kLog10Of2 ? 2 : 1);
        // The power of ten is formed exactly as an integer; below 1 it divides, so that grains such as
        // 0.1 give decimal values without a binary error on top.
        if (c >= 0) {
            const double g = integerPowerOfTen(c) / double(k);
            v = std::floor(v / g + 0.5) * g;
        } else {
            // Here q is the number of grains per unit: d = 0.03 gives c = -1, k = 2 and q = 20, a
            // grain of 0.05.
            const double q = integerPowerOfTen(-c) * double(k);
            v = std::floor(v * q + 0.5) / q;
        }
    }
    return mirrored ? -v : v;
}

// The knob takes its share of the track but never less than just over half the track's width, so
// it can still be grabbed. A share of 0.08 on a track 100 long and 20 across gives 8, raised to
// 11. On a very short track the result can exceed ww.
int Fl_Slider::knobLength(int ww, int across) const
{
    int S = int(double(slider_size()) * double(ww) + 0.5);
    int T = across / 2 + 1;
    if (niceType()) {
        T += 4;
    }
    return std::max(S, T);
}

void Fl_Slider::draw()
{
    if (damage() & FL_DAMAGE_ALL) {
        draw_box();
    }
    draw(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()), h() - Fl::box_dh(box()));
}

void Fl_Slider::draw(int X, int Y, int W, int H)
{
    draw_bg(X, Y, W, H);
    draw_knob(X, Y, W, H);
}

void Fl_Slider::draw_bg(int X, int Y, int W, int H)
{
    // The whole widget's box is drawn but clipped to the track, which erases the old knob and
    // leaves everything outside the track untouched.
    fl_push_clip(X, Y, W, H);
    draw_box();
    fl_pop_clip();
    const Fl_Color groove = active_r() ? FL_FOREGROUND_COLOR : FL_INACTIVE_COLOR;
    if (type() == FL_VERT_NICE_SLIDER) {
        draw_box(FL_THIN_DOWN_BOX, X + W / 2 - 2, Y, 4, H, groove);
    } else if (type() == FL_HOR_NICE_SLIDER) {
        draw_box(FL_THIN_DOWN_BOX, X, Y + H / 2 - 2, W, 4, groove);
    }
}

void Fl_Slider::draw_knob(int X, int Y, int W, int H)
{
    const bool horizontal = horizontalType();
    const int ww = horizontal ? W : H;
    const double pos = slider_position(value(), ww);
    int S = 0;
    int xx = 0;
    if (fillType()) {
        S = int(double(ww) * pos + 0.5);
        // A reversed range fills from the far end: with 100 to 0 on 200 pixels, the value 25 sits
        // at 0.75, so the fill starts at 150 and is 50 long.
        if (minimum() > maximum()) {
            xx = S;
            S = ww - S;
        }
    } else {
        S = knobLength(ww, horizontal ? H : W);
        xx = int(double(ww - S) * pos + 0.5);
    }
    int kx = X, ky = Y, kw = W, kh = H;
    if (horizontal) {
        kx = X + xx;
        kw = S;
    } else {
        ky = Y + xx;
        kh = S;
    }

    Fl_Boxtype knobBox = slider();
    if (!knobBox) {
        // FLTK numbers a down box one above its up box, so clearing the lowest bit turns a sunken
        // frame into a raised knob. A flat box ends up as 0 and takes the fallback.
        knobBox = Fl_Boxtype(box() & ~1);
        if (!knobBox) {
            knobBox = FL_UP_BOX;
        }
    }
    if (type() == FL_VERT_NICE_SLIDER) {
        draw_box(knobBox, kx, ky, kw, kh, FL_GRAY);
        // Leaves a centred band 4 pixels thick, or 5 when the knob's length is odd.
        const int d = (kh - 4) / 2;
        draw_box(FL_THIN_DOWN_BOX, kx + 2, ky + d, kw - 4, kh - 2 * d, selection_color());
    } else if (type() == FL_HOR_NICE_SLIDER) {
        draw_box(knobBox, kx, ky, kw, kh, FL_GRAY);
        const int d = (kw - 4) / 2;
        draw_box(FL_THIN_DOWN_BOX, kx + d, ky + 2, kw - 2 * d, kh - 4, selection_color());
    } else {
        // A fill at position 0 has no length and draws nothing.
        if (kw > 0 && kh > 0) {
            draw_box(knobBox, kx, ky, kw, kh, selection_color());
        }
        const char* scheme = Fl::scheme();
        if (!fillType() && scheme && std::strcmp(scheme, "gtk+") == 0) {
            const Fl_Color dark = fl_color_average(selection_color(), FL_BLACK, 0.67f);
            const Fl_Color light = fl_color_average(selection_color(), FL_WHITE, 0.67f);
            // Three short diagonals across the knob's middle, then the same one pixel on in the
            // lighter shade: a ridged grip.
            if (W > H && kw > kh + 8) {
                const int len = kh - 8;
                const int gx = kx + (kw - kh - 4) / 2;
                const int gy = ky + 3;
                for (int shade = 0; shade < 2; ++shade) {
                    fl_color(shade == 0 ? dark : light);
                    for (int i = 0; i < 3; ++i) {
                        const int lx = gx + shade + 6 * i;
                        fl_line(lx, gy + len, lx + len, gy);
                    }
                }
            } else if (H > W && kh > kw + 8) {
                const int len = kw - 8;
                const int gx = kx + 4;
                const int gy = ky + (kh - kw - 4) / 2;
                for (int shade = 0; shade < 2; ++shade) {
                    fl_color(shade == 0 ? dark : light);
                    for (int i = 0; i < 3; ++i) {
                        const int ly = gy + shade + 6 * i;
                        fl_line(gx, ly + len, gx + len, ly);
                    }
                }
            }
        }
    }
    draw_label(kx, ky, kw, kh);
    if (Fl::focus() == this) {
        if (fillType()) {
            draw_focus();
        } else {
            draw_focus(knobBox, kx, ky, kw, kh);
        }
    }
}

// Takes the focus before the track handler runs, because that handler may call back into user
// code.
int Fl_Slider::handle(int event)
{
    if (event == FL_PUSH && Fl::visible_focus()) {
        Fl::focus(this);
        redraw();
    }
    return handle(event, x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
                  h() - Fl::box_dh(box()));
}

int Fl_Slider::handle(int event, int X, int Y, int W, int H)
{
    const bool horizontal = horizontalType();
    const int ww = horizontal ? W : H;
    const double pos = slider_position(value(), ww);
    const int mx = horizontal ? Fl::event_x() - X : Fl::event_y() - Y;
    switch (event) {
    case FL_PUSH:
        handle_push();
        [[fallthrough]];
    case FL_DRAG: {
        int S = 0;
        if (fillType()) {
            if (event == FL_PUSH) {
                const int xx = int(double(ww) * pos + 0.5);
                // The distance from the fill's edge. Beyond 10 pixels the grip is dropped and the
                // edge jumps to the pointer.
                offcenter_ = mx - xx;
                if (offcenter_ >= -10 && offcenter_ <= 10) {
                    return 1; // the press holds the fill's edge where it is
                }
                offcenter_ = 0;
            }
        } else {
            S = knobLength(ww, horizontal ? H : W);
            if (event == FL_PUSH) {
                const int xx = int(double(ww - S) * pos + 0.5);
                offcenter_ = mx - xx;
                // A press before the knob brings its leading edge to the pointer, one after it the
                // trailing edge. With a 20-pixel knob at 90, a press at 150 sets the grip to 20
                // and moves the knob to 130.
                if (offcenter_ < 0) {
                    offcenter_ = 0;
                } else if (offcenter_ <= S) {
                    return 1; // a press on the knob holds it where it was hit
                } else {
                    offcenter_ = S;
                }
            }
        }
        int xx = mx - offcenter_;
        double v = 0.0;
        bool again = true;
        while (again) {
            again = false;
            if (xx < 0) {
                xx = 0;
                // Past an end the grip follows the pointer, so the knob moves as soon as the
                // pointer turns back instead of after a dead stretch.
                offcenter_ = std::max(mx, 0);
            } else if (xx > ww - S) {
                xx = ww - S;
                offcenter_ = std::min(mx - xx, S);
            }
            v = round(position_value(xx, ww, S));
            // A press beside the knob that lands on the current value still has to hold the knob:
            // from now on by its middle.
            if (event == FL_PUSH && v == value()) {
                offcenter_ = S / 2;
                // No longer being a push, the next pass cannot ask for another, so the loop runs
                // at most twice.
                event = FL_DRAG;
                again = true;
            }
        }
        // Clamping comes last so that rounding cannot carry the value out of the range.
        handle_drag(clamp(v));
        return 1;
    }
    case FL_RELEASE:
        handle_release();
        return 1;
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
        // Makes the current value the previous one, against which later changes are measured.
        handle_push();
        if (Fl::visible_focus()) {
            redraw();
            return 1;
        }
        return 0;
    case FL_KEYBOARD:
    case FL_KEYUP: {
        int n = 0;
        switch (Fl::event_key()) {
        case FL_Up:
            n = horizontal ? 0 : -1;
            break;
        case FL_Down:
            n = horizontal ? 0 : 1;
            break;
        case FL_Left:
            n = horizontal ? -1 : 0;
            break;
        case FL_Right:
            n = horizontal ? 1 : 0;
            break;
        default:
            break;
        }
        // Keys across the slider's axis are left unused, so FLTK can offer them elsewhere, for
        // instance to move the focus.
        if (n == 0) {
            return 0;
        }
        // handle_drag() can run a callback that deletes this slider, so it is checked before any
        // member is touched again.
        Fl_Widget_Tracker alive(this);
        if (event == FL_KEYBOARD) {
            handle_push();
            handle_drag(clamp(increment(value(), n)));
            if (alive.deleted()) {
                return 1;
            }
        }
        // The previous value stays the one before the key went down, so the release on key-up
        // notifies again: consumers that commit on release commit when the key comes up.
        handle_release();
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace fltk
