#include "toolkit/fltk/Fl_Value_Input.h"

#include <cmath>
#include <cstdlib>

#include <FL/Fl.H>

namespace fltk {

int Fl_Value_Input::pressX_ = 0;
int Fl_Value_Input::pressButton_ = 0;

Fl_Value_Input::Fl_Value_Input(int x, int y, int w, int h, const char* label)
    : ValuatorMixin<::Fl_Value_Input>(x, y, w, h, label)
{
    input.callback(input_cb, this);
    // The stock constructor formatted the value for a step of 0; show it with the new step's digits.
    const double v = value();
    set_value(v + 1.0);
    value(v);
}

bool Fl_Value_Input::stepHasFraction() const
{
    const double s = step();
    return s == 0.0 || s != std::floor(s);
}

void Fl_Value_Input::input_cb(::Fl_Widget*, void* data)
{
    Fl_Value_Input& self = *static_cast<Fl_Value_Input*>(data);
    const char* text = self.input.value();
    // Both parsers read 0 from a text without a leading number, the empty text included.
    const double v =
        self.stepHasFraction() ? std::strtod(text, nullptr) : double(std::strtol(text, nullptr, 0));
    if (v == self.value() && !(self.when() & FL_WHEN_NOT_CHANGED)) {
        return;
    }
    // Stored without damage: reformatting would overwrite what the user is typing.
    self.set_value(v);
    self.set_changed();
    if (self.when()) {
        self.notify();
    }
}

int Fl_Value_Input::pass(int event)
{
    // The field needs the focus while it handles the event (it draws its cursor and edits only then),
    // but the value input keeps it between events. Assigning FLTK's focus record directly lends it
    // without the FL_UNFOCUS that FLTK's Fl::focus() would send to the value input as an ancestor.
    if (Fl::focus() == this) {
        Fl::focus_ = &input;
    }
    Fl_Widget_Tracker alive(this);
    const int result = input.handle(event);
    if (alive.deleted()) {
        return result;
    }
    if (Fl::focus() == &input) {
        Fl::focus_ = this;
        // Taking it back unfocuses the field alone, as moving the focus from a child to its parent does.
        const int current = Fl::e_number;
        Fl::e_number = FL_UNFOCUS;
        input.handle(FL_UNFOCUS);
        Fl::e_number = current;
    }
    return result;
}

int Fl_Value_Input::handle(int event)
{
    input.when(when());
    switch (event) {
    case FL_PUSH:
        if (step() == 0.0) {
            return 0; // the field takes no press
        }
        if (Fl::focus() != this) {
            Fl::focus(this);
        }
        pressX_ = Fl::event_x_root();
        pressButton_ = Fl::event_button();
        handle_push();
        return pass(event);
    case FL_DRAG: {
        if (step() == 0.0) {
            return 0;
        }
        const int delta = detail::dragSteps(Fl::event_x_root() - pressX_, pressButton_);
        // Measured from the press but applied to the current value: a held displacement keeps moving.
        double v = round(increment(value(), delta));
        v = soft() ? softclamp(v) : clamp(v);
        handle_drag(v);
        return 1;
    }
    case FL_RELEASE: {
        if (step() == 0.0) {
            return 0;
        }
        Fl_Widget_Tracker alive(this);
        if (value() != previous_value() || !Fl::event_is_click()) {
            handle_release();
            if (alive.deleted()) {
                return 1;
            }
        }
        return pass(event);
    }
    case FL_UNFOCUS:
        if (changed()) {
            sig_value.emit(this);
            clear_changed();
        }
        return pass(event);
    case FL_KEYUP:
        if (Fl::event_key() == FL_Enter && (when() & FL_WHEN_ENTER_KEY) && changed()) {
            sig_value.emit(this);
            clear_changed();
        }
        return 1;
    default:
        return pass(event);
    }
}

void Fl_Value_Input::draw()
{
    if (damage() & ~FL_DAMAGE_CHILD) {
        input.clear_damage(FL_DAMAGE_ALL);
    }
    input.box(box());
    input.color(color(), selection_color());
    // With the focus lent, the field draws its cursor.
    const bool lend = Fl::focus() == this;
    if (lend) {
        Fl::focus_ = &input;
    }
    static_cast<::Fl_Widget&>(input).draw();
    if (lend) {
        Fl::focus_ = this;
    }
    input.clear_damage();
}

} // namespace fltk
