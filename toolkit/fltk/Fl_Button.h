#pragma once

#include <utility>

#include <FL/Fl_Button.H>
#include <sigc++/sigc++.h>

namespace fltk {

/// The signals that every button of the widget layer carries, kept in one class so that code can hold
/// any button's signals through `ButtonSignals*`. Host thread only.
class ButtonSignals {
public:
    /// Emitted with the button's value immediately before every callback the button's event handling
    /// makes (release, change by press or drag, shortcut, space key).
    sigc::signal<void, char> sig_value;
    /// Emitted with the new value whenever the value changes: through value(char), and when a press
    /// or drag flips it (then before the changed flag is set).
    sigc::signal<void, char> sig_valueChanged;
};

/// Adds the button signals to a stock FLTK button class `Base`, with FLTK's event decisions.
///
/// value(char) hides FLTK's value(int); calls through a pointer to a stock FLTK class bypass it and
/// emit nothing. Host thread only.
template <class Base>
class ButtonMixin : public sigc::trackable, public Base, public ButtonSignals {
public:
    /// Forwards to one of `Base`'s constructors.
    template <class... Args>
    explicit ButtonMixin(Args&&... args) : Base(std::forward<Args>(args)...), oldValue(this->Base::value())
    {}
    ButtonMixin(const ButtonMixin&) = delete;
    ButtonMixin& operator=(const ButtonMixin&) = delete;

    /// The value, 0 or 1.
    char value() const { return Base::value(); }
    /// Sets the value (any non-zero `v` is 1) and the value a press starts from; clears the changed
    /// flag. @returns 1 and emits `sig_valueChanged` when the value changed, else 0.
    int value(char v);

    int handle(int event) override;

protected:
    /// Emits `sig_value` and calls back. @returns false when a slot or the callback deleted the button.
    bool notify();

private:
    /// Stores a value flipped by a press or drag.
    void flip(char v);

    char oldValue; // the value when the press began
};

/// FLTK's push button with the button signals. Host thread only.
class Fl_Button : public ButtonMixin<::Fl_Button> {
public:
    Fl_Button(int x, int y, int w, int h, const char* label = nullptr)
        : ButtonMixin<::Fl_Button>(x, y, w, h, label)
    {}
};

} // namespace fltk
