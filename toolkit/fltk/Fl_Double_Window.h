#pragma once

#include <FL/Fl_Double_Window.H>

#include "toolkit/fltk/Fl_Window.h"

namespace fltk {

/// FLTK's double-buffered window with the window signals and live-resize tracking. Host thread only.
class Fl_Double_Window : public WindowMixin<::Fl_Double_Window> {
public:
    Fl_Double_Window(int w, int h, const char* title = nullptr) : WindowMixin<::Fl_Double_Window>(w, h, title)
    {}
    Fl_Double_Window(int x, int y, int w, int h, const char* title = nullptr)
        : WindowMixin<::Fl_Double_Window>(x, y, w, h, title)
    {}
};

} // namespace fltk
