#pragma once

#include <utility>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <sigc++/sigc++.h>

namespace fltk {

/// The signals of every window of the widget layer, kept in one class so that the default callback
/// can reach any window's signals through `WindowSignals*`. Host thread only.
class WindowSignals {
public:
    /// Emitted by the default window callback, before FLTK's close handling (which hides the window).
    sigc::signal<void> sig_close;
    /// Emitted when a top-level window receives the focus, and on a mouse move while no widget is
    /// below the mouse; FLTK's group handling follows.
    sigc::signal<void> sig_activate;
};

namespace detail {

/// What the live-resize watcher calls on a window once the user's drag has ended: a layout at the
/// given geometry that sends no request to the window system.
class LiveResizeTarget {
public:
    virtual void systemLayout(int x, int y, int w, int h) = 0;

protected:
    ~LiveResizeTarget() = default;
};

/// Registers a window for live-resize tracking (installs the event watcher on first use).
void watchLiveResize(::Fl_Window* window, LiveResizeTarget* target);
/// Forgets a window; ends a live resize in progress on it (the flag drops to 0).
void forgetLiveResize(LiveResizeTarget* target);

} // namespace detail

/// Adds the window signals, the default callback and live-resize tracking to a stock FLTK window class
/// `Base`.
///
/// Live resize on X11: a configure event from the window system that changes the size of a top-level
/// window raises `fltk::e_size` (the size before it is remembered) and arms a 0.25 s timer; every
/// further resize re-arms it, and so does a mouse button still held when it fires. When it fires, the
/// flag drops; if the size differs from the remembered one, the window lays itself out one pixel
/// narrower with the flag 1 and then at its size with the flag 0. Host thread only.
template <class Base>
class WindowMixin : public sigc::trackable,
                    public Base,
                    public WindowSignals,
                    private detail::LiveResizeTarget {
public:
    /// Forwards to one of `Base`'s constructors, then installs default_callback().
    template <class... Args>
    explicit WindowMixin(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        this->callback(closeCallback);
        detail::watchLiveResize(this, this);
    }
    ~WindowMixin() override { detail::forgetLiveResize(this); }
    WindowMixin(const WindowMixin&) = delete;
    WindowMixin& operator=(const WindowMixin&) = delete;

    /// Emits the window's `sig_close` (when it is a window of the widget layer), then calls FLTK's
    /// close handler `Fl::atclose(window, data)`, which by default hides the window.
    static void default_callback(::Fl_Window* window, void* data);

    int handle(int event) override;
    void resize(int x, int y, int w, int h) override;

private:
    static void closeCallback(::Fl_Widget* window, void* data)
    {
        default_callback(static_cast<::Fl_Window*>(window), data);
    }
    void systemLayout(int x, int y, int w, int h) override;

    bool fromSystem = false; // the resize in progress is a layout only
};

/// FLTK's single-buffered window with the window signals and live-resize tracking. Host thread only.
class Fl_Window : public WindowMixin<::Fl_Window> {
public:
    Fl_Window(int w, int h, const char* title = nullptr) : WindowMixin<::Fl_Window>(w, h, title) {}
    Fl_Window(int x, int y, int w, int h, const char* title = nullptr)
        : WindowMixin<::Fl_Window>(x, y, w, h, title)
    {}
};

} // namespace fltk
