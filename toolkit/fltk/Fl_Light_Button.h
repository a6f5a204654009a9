#pragma once

#include <FL/Fl_Light_Button.H>

#include "toolkit/fltk/Fl_Button.h"

namespace fltk {

/// FLTK's light button (a toggle with a light, yellow when on) with the button signals, whose width
/// follows its label: fitted when it is built and whenever its label size or font is set through it.
/// Rows of light and radio buttons can so be packed without measuring labels. Host thread only.
class Fl_Light_Button : public ButtonMixin<::Fl_Light_Button> {
public:
    /// FLTK's light button, then size_to_fit_label(): the given width `w` is replaced.
    Fl_Light_Button(int x, int y, int w, int h, const char* label = nullptr);

    /// Resizes the button (through its virtual resize()) to label size + the label's measured width +
    /// twice the box's horizontal inset + 6 pixels, keeping x, y and height. Measures with the
    /// display's fonts, so a display must be open.
    void size_to_fit_label();

    /// Sets the label size and re-fits the width. The generic widget setter does not re-fit.
    void labelsize(uchar size);
    Fl_Fontsize labelsize() const { return ::Fl_Light_Button::labelsize(); }
    /// Sets the label font and re-fits the width. The generic widget setter does not re-fit.
    void labelfont(uchar font);
    Fl_Font labelfont() const { return ::Fl_Light_Button::labelfont(); }

    int handle(int event) override;
};

} // namespace fltk
