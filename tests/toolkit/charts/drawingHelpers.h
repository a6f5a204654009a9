#pragma once

#include <FL/Enumerations.H>

class Fl_Widget;
class Fl_Window;

namespace testutil {

/// Fills the widget's rectangle (a window's whole area) with colour c (inside a draw()).
void fillWidget(::Fl_Widget& widget, Fl_Color c);

/// FLTK's current colour (fl_color()).
Fl_Color currentColor();

/// True while a drawing context (a window or offscreen made current) exists.
bool contextIsCurrent();

/// FLTK's default line style back, as drawing code must leave it.
void resetLineStyle();

/// Makes window the current drawing target outside any draw().
void makeCurrent(::Fl_Window& window);

/// Waits for the X server, then reads the window's pixels as they are now, without redrawing: RGB,
/// rows top to bottom, new[] (the caller deletes them).
unsigned char* readAsDrawn(::Fl_Window& window);

} // namespace testutil
