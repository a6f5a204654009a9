/*
 * Keeps a number field and a slider in step and passes on one value when a gesture ends. Each
 * part's signal runs a follower, which copies the value to the other part and then looks at the
 * FLTK event being handled to decide whether to commit.
 */
#include "toolkit/widgets/Orv_Input_Slider.h"

#include <FL/Fl.H>

Orv_Input_Slider::Orv_Input_Slider(int x, int y, int w, int h, const char* label)
    : fltk::Fl_Group(x, y, w, h, label)
{
    valueInput = new fltk::Fl_Value_Input(x, y, kInputWidth, h);
    valueInput->box(FL_DOWN_BOX);
    valueInput->labelsize(10);
    valueInput->textsize(10);
    valueInput->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);

    valueSlider = new fltk::Fl_Slider(x + kInputWidth, y, w - kInputWidth, h);
    valueSlider->type(FL_HOR_SLIDER);
    valueSlider->box(FL_DOWN_BOX);
    valueSlider->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);

    end();
    resizable(this);
    // The group's own geometry alone: Fl_Group::resize would move the children proportionally.
    ::Fl_Widget::resize(x, y, w, h);
    valueInput->resize(x, y, kInputWidth, h);
    valueSlider->resize(x + kInputWidth, y, w - kInputWidth, h);

    // Connected once both parts exist, because each follower uses both.
    valueInput->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &Orv_Input_Slider::input_cb)));
    valueSlider->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &Orv_Input_Slider::slider_cb)));
}

void Orv_Input_Slider::resize(int x, int y, int w, int h)
{
    ::Fl_Widget::resize(x, y, w, h);
    // The field keeps its width and the slider takes up the change: w = 200 leaves it 165 pixels.
    valueInput->resize(x, y, kInputWidth, h);
    valueSlider->resize(x + kInputWidth, y, w - kInputWidth, h);
}

void Orv_Input_Slider::commit(double v)
{
    // A handler of sig_value may delete this group; the tracker notices that, so the flag is not
    // cleared on a destroyed object.
    Fl_Widget_Tracker alive(this);
    set_changed();
    sig_value.emit(v);
    if (!alive.deleted()) {
        clear_changed();
    }
}

void Orv_Input_Slider::input_cb()
{
    valueSlider->value(valueInput->value());
    // Typed changes and drag steps arrive with a key-down or drag event and only move the slider.
    const int event = Fl::event();
    if (event == FL_RELEASE || event == FL_UNFOCUS || event == FL_KEYUP) {
        commit(valueInput->value());
    }
}

void Orv_Input_Slider::slider_cb()
{
    // Copied before the commit, so that a handler reading either part finds the new value.
    valueInput->value(valueSlider->value());
    const int event = Fl::event();
    if (event == FL_RELEASE || event == FL_KEYUP) {
        commit(valueSlider->value());
    }
}
