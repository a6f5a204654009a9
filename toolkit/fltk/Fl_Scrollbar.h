#pragma once

#include "toolkit/fltk/Fl_Slider.h"

namespace fltk {

/// FLTK's scroll bar built on the widget layer's slider: two arrow buttons with repeat, paging by a
/// press in the track beside the knob, the mouse wheel, and keys. Arrows, paging and the wheel move
/// the value through the slider's drag handling and so emit `sig_value`; keys (Left and Right on a
/// horizontal bar; Up, Down, Page Up, Page Down, Home and End on a vertical one) store the value,
/// mark it changed and call back without emitting. Host thread only.
class Fl_Scrollbar : public Fl_Slider {
public:
    /// A vertical scroll bar: `FL_FLAT_BOX` in `FL_DARK2`, knob `FL_UP_BOX`, step 1, line size 16.
    Fl_Scrollbar(int x, int y, int w, int h, const char* label = nullptr);
    ~Fl_Scrollbar() override;

    int handle(int event) override;

    /// The value as an integer position.
    int value() const { return int(Fl_Slider::value()); }
    /// Sets position, window size, first line and total size, as scrollvalue().
    int value(int position, int windowSize, int first, int total)
    {
        return scrollvalue(position, windowSize, first, total);
    }

    /// Pixels (or lines) moved by an arrow button, an arrow key and one wheel step.
    int linesize() const { return linesize_; }
    void linesize(int i) { linesize_ = i; }

protected:
    void draw() override;

private:
    enum class Part { Nothing, LeftArrow, RightArrow, PageBefore, PageAfter, Knob };

    /// The track between the arrows (the whole widget when it is too short for arrows).
    void track(int& X, int& Y, int& W, int& H) const;
    Part partAt(int X, int Y, int W, int H) const;
    void increment();
    static void repeat(void* data);
    int pageSize() const;

    int linesize_ = 16;
    Part pushed_ = Part::Nothing;
};

} // namespace fltk
