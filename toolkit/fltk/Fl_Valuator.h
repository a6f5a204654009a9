#pragma once

#include <utility>

#include <FL/Fl_Valuator.H>
#include <sigc++/sigc++.h>

namespace fltk {

/// The change signal that every valuator of the widget layer carries. Kept in one class so that
/// code can hold any valuator's signal through `ValuatorSignals*`. Host thread only.
class ValuatorSignals {
public:
    /// Emitted with the valuator just before its callback when a drag changes the value (with
    /// `FL_WHEN_CHANGED`) and when an interaction ends (with `FL_WHEN_RELEASE`, if the value moved or
    /// `FL_WHEN_NOT_CHANGED` is set); value inputs also emit it alone when they lose the focus or
    /// Enter is released while the value is marked changed.
    sigc::signal<void, ::Fl_Valuator*> sig_value;
};

/// Adds the value signal and the widget layer's defaults to a stock FLTK valuator class `Base`.
///
/// Defaults: value 0, previous value 0, range 0 to 1, step 1/100, alignment `FL_ALIGN_BOTTOM`,
/// `when()` = `FL_WHEN_CHANGED`. FLTK's own `handle_drag`/`handle_release` are not virtual, so each
/// class built on this mix-in owns its `handle()` and calls the two hiding versions below.
/// Host thread only.
template <class Base>
class ValuatorMixin : public sigc::trackable, public Base, public ValuatorSignals {
public:
    /// Forwards to one of `Base`'s constructors, then applies the defaults.
    template <class... Args>
    explicit ValuatorMixin(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        setDefaults();
    }
    ValuatorMixin(const ValuatorMixin&) = delete;
    ValuatorMixin& operator=(const ValuatorMixin&) = delete;

protected:
    /// Stores `v` (damaged, marked changed) when it differs from the value; then, with
    /// `FL_WHEN_CHANGED`, emits `sig_value` and calls back. Nothing when `v` is the value.
    void handle_drag(double v);
    /// With `FL_WHEN_RELEASE`: clears the changed flag and, when the value differs from the previous
    /// value or `FL_WHEN_NOT_CHANGED` is set, emits `sig_value` and calls back. Else nothing.
    void handle_release();
    /// Emits `sig_value` and then calls back; stops when a slot deleted the widget.
    void notify();

private:
    void setDefaults();
};

namespace detail {

/// Steps moved by a horizontal drag of `displacement` pixels from the press with mouse `button`: a dead
/// zone of 5 pixels, then one step per pixel, 10 with the middle button and 100 with the right one.
int dragSteps(int displacement, int button);

} // namespace detail

/// Base of the program's own valuators (FLTK's `Fl_Valuator` with the value signal). Host thread only.
class Fl_Valuator : public ValuatorMixin<::Fl_Valuator> {
protected:
    Fl_Valuator(int x, int y, int w, int h, const char* label = nullptr)
        : ValuatorMixin<::Fl_Valuator>(x, y, w, h, label)
    {}
};

} // namespace fltk
