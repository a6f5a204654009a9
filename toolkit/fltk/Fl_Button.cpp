/*
 * Drives press, drag, release, shortcut and space key for the stock FLTK button classes, adding
 * signals to their state changes and callbacks. A press records the starting value in oldValue,
 * drags flip the shown value against it, and release compares the two to decide whether anything
 * changed. Programmatic changes go through value(char), pointer flips through flip(), and
 * callbacks made here through notify(). Slots and callbacks may delete the button, so trackers
 * guard the steps that follow them.
 */
#include "toolkit/fltk/Fl_Button.h"

#include <FL/Fl.H>
#include <FL/Fl_Light_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Toggle_Button.H>
#include <FL/Fl_Window.H>

namespace fltk {

template <class Base>
int ButtonMixin<Base>::value(char v)
{
    v = v ? 1 : 0;
    oldValue = v;
    // The stock setter stores, clears the changed flag and redraws (the label only without a box).
    if (this->Base::value(int(v)) == 0) {
        return 0;
    }
    // Emitted last: nothing after it touches the button, so a slot may delete it.
    sig_valueChanged.emit(v);
    return 1;
}

template <class Base>
bool ButtonMixin<Base>::notify()
{
    // Both the slot and the callback can delete the button. Callers must stop using members when
    // the result is false.
    Fl_Widget_Tracker alive(this);
    sig_value.emit(value());
    if (alive.deleted()) {
        return false;
    }
    this->do_callback();
    return !alive.deleted();
}

template <class Base>
void ButtonMixin<Base>::flip(char v)
{
    // Goes straight to the stock setter because value(char) would overwrite oldValue, and dragging
    // back out could then no longer restore the starting value.
    this->Base::value(int(v));
    sig_valueChanged.emit(v);
    // The stock setter cleared the flag, so it is set after the store.
    this->set_changed();
    this->redraw();
}

template <class Base>
int ButtonMixin<Base>::handle(int event)
{
    switch (event) {
    case FL_ENTER:
    case FL_LEAVE:
        return 1;
    case FL_PUSH:
        if (Fl::visible_focus() && this->handle(FL_FOCUS)) {
            Fl::focus(this);
        }
        // Radio siblings are switched off by FLTK's setonly(), which does not pass through value(char).
        oldValue = value();
        [[fallthrough]];
    case FL_DRAG: {
        char newValue = 0;
        if (Fl::event_inside(this)) {
            // A toggle that was on (oldValue 1) shows 0 while the pointer is inside and 1 again
            // once it leaves; a radio button shows 1 inside whatever it was before.
            newValue = this->type() == FL_RADIO_BUTTON ? 1 : !oldValue;
        } else {
            this->clear_changed();
            newValue = oldValue;
        }
        if (newValue != value()) {
            Fl_Widget_Tracker alive(this);
            flip(newValue);
            if (alive.deleted()) {
                return 1;
            }
            if (this->when() & FL_WHEN_CHANGED) {
                notify();
            }
        }
        return 1;
    }
    case FL_RELEASE: {
        // Equal values mean the pointer was let go outside, or a radio button that was already on
        // was pressed again.
        if (value() == oldValue) {
            if (this->when() & FL_WHEN_NOT_CHANGED) {
                notify();
            }
            return 1;
        }
        this->set_changed();
        if (this->type() == FL_RADIO_BUTTON) {
            this->setonly();
        } else if (this->type() == FL_TOGGLE_BUTTON) {
            oldValue = value();
        } else {
            // A push button springs back before its release callback.
            Fl_Widget_Tracker alive(this);
            value(oldValue);
            if (alive.deleted()) {
                return 1;
            }
            // value(char) has just cleared the flag. With both FL_WHEN_CHANGED and FL_WHEN_RELEASE
            // set, one click on a push button notifies at the press, after springing back and at
            // the release.
            this->set_changed();
            if ((this->when() & FL_WHEN_CHANGED) && !notify()) {
                return 1;
            }
        }
        if (this->when() & FL_WHEN_RELEASE) {
            notify();
        }
        return 1;
    }
    case FL_SHORTCUT:
        // An explicit shortcut takes precedence; the one marked in the label is tried only when
        // none is set.
        if (!(this->shortcut() ? Fl::test_shortcut(this->shortcut()) : this->test_shortcut())) {
            return 0;
        }
        if (Fl::visible_focus() && this->handle(FL_FOCUS)) {
            Fl::focus(this);
        }
        break; // triggered by the keyboard, below
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (!Fl::visible_focus()) {
            return 0;
        }
        if (this->box() == FL_NO_BOX) {
            // Without a box the parent paints the background, so the window repaints the spot.
            const int X = this->x() > 0 ? this->x() - 1 : 0;
            const int Y = this->y() > 0 ? this->y() - 1 : 0;
            if (this->window()) {
                // The area is one pixel larger on each side, to cover the focus frame: x 10 and
                // width 50 damage 52 pixels from 9.
                this->window()->damage(FL_DAMAGE_ALL, X, Y, this->w() + 2, this->h() + 2);
            }
        } else {
            this->redraw();
        }
        return 1;
    case FL_KEYBOARD:
        if (Fl::focus() == this && Fl::event_key() == ' ' &&
            !(Fl::event_state() & (FL_SHIFT | FL_CTRL | FL_ALT | FL_META))) {
            this->set_changed();
            break; // triggered by the keyboard, below
        }
        return 0;
    default:
        return 0;
    }

    // Shortcut or space key.
    Fl_Widget_Tracker alive(this);
    if (this->type() == FL_RADIO_BUTTON || this->type() == FL_TOGGLE_BUTTON) {
        if (this->type() == FL_TOGGLE_BUTTON || !value()) {
            if (this->type() == FL_RADIO_BUTTON) {
                this->setonly();
            } else {
                // The cast to char selects the signalling setter instead of an int overload.
                value(char(!value()));
            }
            if (alive.deleted()) {
                return 1;
            }
            this->set_changed(); // the setters cleared it
            if ((this->when() & FL_WHEN_CHANGED) && !notify()) {
                return 1;
            }
        }
    } else {
        // A push button shows itself pressed for a moment.
        this->simulate_key_action();
    }
    if (this->when() & FL_WHEN_RELEASE) {
        notify();
    }
    return 1;
}

// The template bodies live in this source file, so a further base class needs its own
// instantiation here to link.
template class ButtonMixin<::Fl_Button>;
template class ButtonMixin<::Fl_Light_Button>;
template class ButtonMixin<::Fl_Toggle_Button>;
template class ButtonMixin<::Fl_Return_Button>;

} // namespace fltk
