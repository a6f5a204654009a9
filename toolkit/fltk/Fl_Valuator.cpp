#include "toolkit/fltk/Fl_Valuator.h"

#include <FL/Fl.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Value_Input.H>
#include <FL/Fl_Value_Output.H>

namespace fltk {

template <class Base>
void ValuatorMixin<Base>::setDefaults()
{
    // FLTK starts with previous value 1 and step 0; every valuator of the program starts with a step
    // of 1/100 and a previous value equal to the value.
    this->bounds(0.0, 1.0);
    this->step(1.0, 100);
    this->handle_push();
}

template <class Base>
void ValuatorMixin<Base>::notify()
{
    Fl_Widget_Tracker alive(this);
    sig_value.emit(this);
    if (alive.deleted()) {
        return;
    }
    this->do_callback();
}

template <class Base>
void ValuatorMixin<Base>::handle_drag(double v)
{
    if (v == this->value()) {
        return;
    }
    // The public setter stores and damages through the class's own value_damage() (private in some
    // stock classes); it clears the changed flag, which is set again right after.
    this->Base::value(v);
    this->set_changed();
    if (this->when() & FL_WHEN_CHANGED) {
        notify();
    }
}

template <class Base>
void ValuatorMixin<Base>::handle_release()
{
    if (!(this->when() & FL_WHEN_RELEASE)) {
        return;
    }
    // A drag may have set the flag and then returned to the starting value.
    this->clear_changed();
    if (this->value() != this->previous_value() || (this->when() & FL_WHEN_NOT_CHANGED)) {
        notify();
    }
}

namespace detail {

int dragSteps(int displacement, int button)
{
    // The dead zone keeps a click from nudging the value.
    int steps = 0;
    if (displacement > 5) {
        steps = displacement - 5;
    } else if (displacement < -5) {
        steps = displacement + 5;
    }
    if (button == 2) {
        steps *= 10;
    } else if (button == 3) {
        steps *= 100;
    }
    return steps;
}

} // namespace detail

template class ValuatorMixin<::Fl_Valuator>;
template class ValuatorMixin<::Fl_Slider>;
template class ValuatorMixin<::Fl_Value_Input>;
template class ValuatorMixin<::Fl_Value_Output>;

} // namespace fltk
