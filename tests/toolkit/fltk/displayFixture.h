#pragma once

#include <FL/Fl_Window.H>

namespace testutil {

/// Opens the X display (FLTK measures text with its fonts).
void openDisplay();

/// Runs FLTK's event loop for `seconds` (timers and X events included).
void pump(double seconds);

/// Shows `window` and returns once it is mapped and exposed.
void showAndWait(::Fl_Window& window);

/// Width of `label` in FLTK's font `font` at `size`, as fl_measure() gives it (symbols drawn).
int labelWidth(const char* label, int font, int size);

/// Asks the window system to resize `window` (as a window manager does during a drag), waits for the
/// server and runs the event loop briefly.
void systemResize(::Fl_Window& window, int w, int h);

/// Flushes FLTK's drawing and the X server, then reads the window's pixels: RGB, rows top to bottom,
/// allocated with new[] (the caller deletes them).
unsigned char* readWindow(::Fl_Window& window);

/// Sets FLTK's event fields for a key: its key symbol, the text it types and no modifier.
void setKey(int keysym, const char* text);

} // namespace testutil
