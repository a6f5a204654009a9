#include "toolkit/fltk/Fl_Window.h"

#include <algorithm>
#include <vector>

#include <FL/Fl_Double_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include "toolkit/fltk/e_size.h"

namespace fltk {

namespace detail {

namespace {

// Seconds without a further resize (and without a held mouse button) that end a live resize.
constexpr double kLiveResizeQuiet = 0.25;

struct Watched {
    ::Fl_Window* window;
    LiveResizeTarget* target;
};

// Host thread only, like everything else of the toolkit.
std::vector<Watched> watched;
Watched resizing{nullptr, nullptr};
int startWidth = 0;
int startHeight = 0;

bool mouseButtonHeld()
{
    if (!fl_display) {
        return false;
    }
    Window root = 0;
    Window child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(fl_display, RootWindow(fl_display, fl_screen), &root, &child, &rootX, &rootY, &winX,
                       &winY, &mask)) {
        return false;
    }
    return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

void endLiveResize(void*)
{
    if (!resizing.window) {
        return;
    }
    // The window manager's drag ends with the button; until then the user is still resizing.
    if (mouseButtonHeld()) {
        Fl::repeat_timeout(kLiveResizeQuiet, endLiveResize);
        return;
    }
    const Watched done = resizing;
    resizing = {nullptr, nullptr};
    e_size = 0;
    ::Fl_Window& w = *done.window;
    const int width = w.w();
    const int height = w.h();
    if (width == startWidth && height == startHeight) {
        return;
    }
    // The first layout still sees the flag, so expensive handlers skip it; the second, at the final
    // size, is the one full layout after the drag.
    e_size = 1;
    done.target->systemLayout(w.x(), w.y(), width - 1, height);
    e_size = 0;
    done.target->systemLayout(w.x(), w.y(), width, height);
}

// Sees every X event before FLTK handles it; FLTK then resizes the window to the configured size.
int watchConfigure(void* event, void*)
{
    const XEvent& xe = *static_cast<const XEvent*>(event);
    if (xe.type != ConfigureNotify) {
        return 0;
    }
    for (const Watched& entry : watched) {
        ::Fl_Window& w = *entry.window;
        if (w.parent() || !w.shown() || fl_xid(&w) != xe.xconfigure.window) {
            continue;
        }
        if (xe.xconfigure.width == w.w() && xe.xconfigure.height == w.h()) {
            return 0; // a move, or the echo of the program's own resize
        }
        if (resizing.target != entry.target) {
            resizing = entry;
            startWidth = w.w();
            startHeight = w.h();
        }
        e_size = 1;
        Fl::remove_timeout(endLiveResize);
        Fl::add_timeout(kLiveResizeQuiet, endLiveResize);
        return 0;
    }
    return 0;
}

} // namespace

void watchLiveResize(::Fl_Window* window, LiveResizeTarget* target)
{
    static bool installed = false;
    if (!installed) {
        Fl::add_system_handler(watchConfigure, nullptr);
        installed = true;
    }
    watched.push_back({window, target});
}

void forgetLiveResize(LiveResizeTarget* target)
{
    watched.erase(std::remove_if(watched.begin(), watched.end(),
                                 [target](const Watched& entry) { return entry.target == target; }),
                  watched.end());
    if (resizing.target == target) {
        Fl::remove_timeout(endLiveResize);
        resizing = {nullptr, nullptr};
        e_size = 0;
    }
}

} // namespace detail

template <class Base>
void WindowMixin<Base>::default_callback(::Fl_Window* window, void* data)
{
    if (WindowSignals* signals = dynamic_cast<WindowSignals*>(window)) {
        Fl_Widget_Tracker alive(window);
        signals->sig_close.emit();
        if (alive.deleted()) {
            return;
        }
    }
    Fl::atclose(window, data);
}

template <class Base>
int WindowMixin<Base>::handle(int event)
{
    if (!this->parent() && (event == FL_FOCUS || (event == FL_MOVE && !Fl::belowmouse()))) {
        Fl_Widget_Tracker alive(this);
        sig_activate.emit();
        if (alive.deleted()) {
            return 1;
        }
    }
    return Base::handle(event);
}

template <class Base>
void WindowMixin<Base>::resize(int x, int y, int w, int h)
{
    if (fromSystem) {
        // Lay out the children only: the window system already has the window at this size.
        ::Fl_Group::resize(x, y, w, h);
        this->redraw();
        return;
    }
    Base::resize(x, y, w, h);
}

template <class Base>
void WindowMixin<Base>::systemLayout(int x, int y, int w, int h)
{
    fromSystem = true;
    this->resize(x, y, w, h);
    fromSystem = false;
}

template class WindowMixin<::Fl_Window>;
template class WindowMixin<::Fl_Double_Window>;

} // namespace fltk
