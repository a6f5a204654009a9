/*
 * Turns pointer, wheel and key events into scroll steps and draws the bar with an arrow at each
 * end when there is room. A press is mapped to a part by partAt(); the knob is left to the slider,
 * while an arrow or page area is stored in pushed_ and stepped by increment(), first at once and
 * then from a timer. While pushed_ names a part, that timer is running, so release and destruction
 * must both cancel it.
 */
#include "toolkit/fltk/Fl_Scrollbar.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace fltk {

namespace {

// Seconds before an arrow held down starts repeating, and between repeats.
constexpr double kFirstRepeat = 0.5;
constexpr double kRepeat = 0.05;

} // namespace

Fl_Scrollbar::Fl_Scrollbar(int x, int y, int w, int h, const char* label) : Fl_Slider(x, y, w, h, label)
{
    box(FL_FLAT_BOX);
    color(FL_DARK2);
    slider(FL_UP_BOX);
    step(1, 1);
}

Fl_Scrollbar::~Fl_Scrollbar()
{
    // A pending timeout holds a raw pointer to this bar and would otherwise run on a destroyed
    // object.
    if (pushed_ != Part::Nothing) {
        Fl::remove_timeout(repeat, this);
    }
}

void Fl_Scrollbar::track(int& X, int& Y, int& W, int& H) const
{
    X = x();
    Y = y();
    W = w();
    H = h();
    // Each arrow is a square as long as the bar is thick. A bar 200 wide and 20 high at x 10
    // leaves a track from 30, 160 wide; below three times the thickness there are no arrows and
    // the whole bar is track.
    if (horizontal()) {
        if (W >= 3 * H) {
            X += H;
            W -= 2 * H;
        }
    } else if (H >= 3 * W) {
        Y += W;
        H -= 2 * W;
    }
}

int Fl_Scrollbar::pageSize() const
{
    // The slider size is the visible share of the whole, and the range covers only the rest. Range
    // 0 to 75 with size 0.25 gives 75 * 0.25 / 0.75 = 25. The result is negative for an inverted
    // range, and a size of 1 would divide by zero.
    return int((maximum() - minimum()) * double(slider_size()) / (1.0 - double(slider_size())));
}

Fl_Scrollbar::Part Fl_Scrollbar::partAt(int X, int Y, int W, int H) const
{
    const int rel = horizontal() ? Fl::event_x() - X : Fl::event_y() - Y;
    const int ww = horizontal() ? W : H;
    if (rel < 0) {
        return Part::LeftArrow;
    }
    if (rel >= ww) {
        return Part::RightArrow;
    }
    // The middle button counts as the knob anywhere on the track, so the slider handles it instead
    // of paging.
    if (Fl::event_button() == FL_MIDDLE_MOUSE) {
        return Part::Knob;
    }
    int S = int(double(slider_size()) * double(ww) + 0.5);
    const int T = (horizontal() ? H : W) / 2 + 1;
    // The knob never counts as shorter than half the thickness plus one pixel. On a 160 pixel
    // track, 20 thick, size 0.25 gives 40; at the middle position the knob spans 60 to 99.
    if (S < T) {
        S = T;
    }
    const int knobAt = int(slider_position(Fl_Slider::value(), ww) * double(ww - S) + 0.5);
    if (rel < knobAt) {
        return Part::PageBefore;
    }
    if (rel >= knobAt + S) {
        return Part::PageAfter;
    }
    return Part::Knob;
}

void Fl_Scrollbar::increment()
{
    const bool inverted = maximum() < minimum();
    // An inverted range flips the sign, so the left or upper arrow still moves towards minimum().
    const int ls = inverted ? -linesize_ : linesize_;
    int i = 0;
    switch (pushed_) {
    case Part::LeftArrow:
        i = -ls;
        break;
    case Part::RightArrow:
        i = ls;
        break;
    case Part::PageBefore:
        // A page is the visible part less one line, and at least one line.
        i = -pageSize() + ls;
        // With a page of 25 and a line of 16 the step would be only -9, so it becomes -16; a page
        // of 100 gives -84. The comparison turns round with the sign of an inverted range.
        if (inverted ? i < -ls : i > -ls) {
            i = -ls;
        }
        break;
    case Part::PageAfter:
        i = pageSize() - ls;
        if (inverted ? i > ls : i < ls) {
            i = ls;
        }
        break;
    default:
        return;
    }
    handle_drag(clamp(Fl_Slider::value() + i));
}

void Fl_Scrollbar::repeat(void* data)
{
    Fl_Scrollbar* bar = static_cast<Fl_Scrollbar*>(data);
    bar->increment();
    // FLTK timeouts fire once, so each run books the next.
    Fl::add_timeout(kRepeat, repeat, data);
}

int Fl_Scrollbar::handle(int event)
{
    int X, Y, W, H;
    track(X, Y, W, H);
    switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    case FL_RELEASE:
        // draw() paints the arrows only on full damage, which is needed to show a held arrow
        // raised again.
        damage(FL_DAMAGE_ALL);
        if (pushed_ != Part::Nothing) {
            Fl::remove_timeout(repeat, this);
            pushed_ = Part::Nothing;
        }
        handle_release();
        return 1;
    case FL_PUSH: {
        // Another mouse button pressed during a hold is swallowed, so no second timer starts.
        if (pushed_ != Part::Nothing) {
            return 1;
        }
        const Part part = partAt(X, Y, W, H);
        if (part != Part::Knob) {
            // Must be set before increment(), which picks its step from it.
            pushed_ = part;
            handle_push();
            Fl::add_timeout(kFirstRepeat, repeat, this);
            increment();
            damage(FL_DAMAGE_ALL);
            return 1;
        }
        return Fl_Slider::handle(event, X, Y, W, H);
    }
    case FL_DRAG:
        // Moving the pointer off a held arrow or page area does not stop the repeat.
        if (pushed_ != Part::Nothing) {
            return 1;
        }
        return Fl_Slider::handle(event, X, Y, W, H);
    case FL_MOUSEWHEEL: {
        const int delta = horizontal() ? Fl::e_dx : Fl::e_dy;
        // Movement along the other axis is declined, so another widget can take it.
        if (delta == 0) {
            return 0;
        }
        const int ls = maximum() >= minimum() ? linesize_ : -linesize_;
        handle_drag(clamp(Fl_Slider::value() + ls * delta));
        return 1;
    }
    case FL_SHORTCUT:
    case FL_KEYBOARD: {
        int v = value();
        const int ls = maximum() >= minimum() ? linesize_ : -linesize_;
        const int key = Fl::event_key();
        if (horizontal()) {
            if (key == FL_Left) {
                v -= ls;
            } else if (key == FL_Right) {
                v += ls;
            } else {
                return 0;
            }
        } else {
            switch (key) {
            case FL_Up:
                v -= ls;
                break;
            case FL_Down:
                v += ls;
                break;
            case FL_Page_Up:
                // A full-size slider has nothing to page through, and pageSize() would divide by
                // zero.
                if (slider_size() >= 1.0f) {
                    return 0;
                }
                v -= pageSize();
                v += ls;
                break;
            case FL_Page_Down:
                if (slider_size() >= 1.0f) {
                    return 0;
                }
                v += pageSize();
                v -= ls;
                break;
            case FL_Home:
                v = int(minimum());
                break;
            case FL_End:
                v = int(maximum());
                break;
            default:
                return 0;
            }
        }
        v = int(clamp(v));
        // At the end of the range the key is still consumed but makes no callback.
        if (v != value()) {
            // Keys bypass the value signal: store, mark and call back only.
            Fl_Slider::value(v);
            set_changed();
            do_callback();
        }
        return 1;
    }
    default:
        return 0;
    }
}

void Fl_Scrollbar::draw()
{
    if (damage() & FL_DAMAGE_ALL) {
        draw_box();
    }
    int X = x() + Fl::box_dx(box());
    int Y = y() + Fl::box_dy(box());
    int W = w() - Fl::box_dw(box());
    int H = h() - Fl::box_dh(box());
    const Fl_Color arrowColour = active_r() ? labelcolor() : fl_inactive(labelcolor());
    auto arrowButton = [&](int bx, int by, int bw, int bh, Part part, int direction) {
        draw_box(pushed_ == part ? fl_down(slider()) : slider(), bx, by, bw, bh, selection_color());
        // A filled triangle pointing left, right, up or down in the middle of the button.
        const int cx = bx + bw / 2;
        const int cy = by + bh / 2;
        // The size follows the thickness: a 16 pixel button gives r = 5, a triangle reaching 5
        // pixels to each side of the centre.
        const int r = (horizontal() ? bh : bw) / 4 + 1;
        fl_color(arrowColour);
        switch (direction) {
        case 0:
            fl_polygon(cx - r / 2, cy, cx + r / 2, cy - r, cx + r / 2, cy + r);
            break;
        case 1:
            fl_polygon(cx + r / 2, cy, cx - r / 2, cy - r, cx - r / 2, cy + r);
            break;
        case 2:
            fl_polygon(cx, cy - r / 2, cx - r, cy + r / 2, cx + r, cy + r / 2);
            break;
        default:
            fl_polygon(cx, cy + r / 2, cx - r, cy - r / 2, cx + r, cy - r / 2);
            break;
        }
    };
    if (horizontal()) {
        if (W < 3 * H) {
            Fl_Slider::draw(X, Y, W, H);
            return;
        }
        Fl_Slider::draw(X + H, Y, W - 2 * H, H);
        // The slider is drawn on every pass, the arrows only on a full redraw, since moving the
        // knob leaves them unchanged.
        if (damage() & FL_DAMAGE_ALL) {
            arrowButton(X, Y, H, H, Part::LeftArrow, 0);
            arrowButton(X + W - H, Y, H, H, Part::RightArrow, 1);
        }
    } else {
        if (H < 3 * W) {
            Fl_Slider::draw(X, Y, W, H);
            return;
        }
        // The vertical layout mirrors the horizontal one: with W 20 and H 200 the slider gets 160
        // pixels and the lower arrow starts at Y + 180.
        Fl_Slider::draw(X, Y + W, W, H - 2 * W);
        if (damage() & FL_DAMAGE_ALL) {
            arrowButton(X, Y, W, W, Part::LeftArrow, 2);
            arrowButton(X, Y + H - W, W, W, Part::RightArrow, 3);
        }
    }
}

} // namespace fltk
