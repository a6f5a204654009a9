/*
 * Gives the tests a live X display to work with. Helpers that change a window first sync with the
 * X server, then pump the event loop so that FLTK handles the resulting events before a test
 * looks.
 */
#include "displayFixture.h"

#include <chrono>

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

namespace testutil {

void openDisplay()
{
    fl_open_display();
}

void pump(double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        Fl::wait(0.01);
    }
}

void showAndWait(::Fl_Window& window)
{
    window.show();
    window.wait_for_expose();
    XSync(fl_display, False);
    pump(0.05);
}

int labelWidth(const char* label, int font, int size)
{
    fl_font(font, size);
    // A width of 0 on entry tells fl_measure() not to wrap the label.
    int W = 0;
    int H = 0;
    fl_measure(label, W, H, 1);
    return W;
}

void systemResize(::Fl_Window& window, int w, int h)
{
    XResizeWindow(fl_display, fl_xid(&window), unsigned(w), unsigned(h));
    XSync(fl_display, False);
    pump(0.05);
}

unsigned char* readWindow(::Fl_Window& window)
{
    window.redraw();
    Fl::flush();
    XSync(fl_display, False);
    pump(0.1);
    window.make_current();
    return fl_read_image(nullptr, 0, 0, window.w(), window.h());
}

void setKey(int keysym, const char* text)
{
    // Static because Fl::e_text keeps only the pointer. Each call overwrites the text, and bytes
    // past the seventh are dropped.
    static char buffer[8];
    int n = 0;
    while (text[n] && n < 7) {
        buffer[n] = text[n];
        ++n;
    }
    buffer[n] = '\0';
    Fl::e_keysym = keysym;
    Fl::e_text = buffer;
    Fl::e_length = n;
    Fl::e_state = 0;
}

} // namespace testutil
