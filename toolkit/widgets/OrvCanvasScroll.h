#pragma once

#include <sigc++/sigc++.h>

#include "toolkit/fltk/Fl_Scrollbar.h"
#include "toolkit/fltk/Fl_Widget.h"
#include "toolkit/widgets/OrvCanvas.h"

/// The preview's zoomable, scrollable viewport. It does not draw the content: it owns the zoom factor,
/// the scroll offsets and two scroll bars, decides which bars are needed, centres content smaller than
/// the view, keeps the view centre when the zoom changes, pans when the user drags the picture, and
/// publishes where the view is through signals given as fractions of the scaled content. A subclass
/// draws the visible part into `imageArea`, starting at scaled-content pixel (`offsetX`, `offsetY`).
///
/// The group's own event handling and child layout are not used: `handle()` routes mouse events to
/// the bars by position, and `resize()` places the bars itself. The bars are the group's first two
/// children, so the group's `draw()` (box and bars) draws them.
///
/// Host thread only.
class OrvCanvasScroll : public fltk::Fl_Group, public OrvCanvas {
public:
    /// Thickness of both scroll bars, in pixels.
    static constexpr int kBarSize = 16;

    /// The group (left open: the caller adds children, if any, and closes it), content size 0, scale
    /// 1, scaled size 2 × 2, offsets and visible size 0, and the two bars, hidden and inactive, with
    /// `when` = `FL_WHEN_CHANGED | FL_WHEN_RELEASE`, their value signals connected to scroll_xx() and
    /// scroll_yy().
    OrvCanvasScroll(int x, int y, int w, int h, const char* label = nullptr);
    ~OrvCanvasScroll() override;

    /// Zoom factor, scaled pixels per content pixel.
    double scale() const { return zoom; }
    /// Sets the zoom factor to `s`, emits `sig_scale(s)` and runs update(). The factor is stored
    /// even when update() refuses the size it gives.
    void scale(double s);

    /// Recomputes the scaled size from the content size and the zoom factor, lays out bars and
    /// `imageArea`, and moves the offsets so that the content point at the view centre stays there
    /// (up to rounding, and unless the offsets must be clamped). Refused, leaving everything as it
    /// was, when the scaled size would be below 2 pixels on an axis (no content, or a tiny zoom) or
    /// beyond the range of an int (an absurd zoom, or a factor that is not a number).
    /// Emits `sig_scrollSize`, `sig_scrollX`, `sig_scrollY`, in this order.
    void update();

    /// Decides which bars are shown and sets `visibleWidth`, `visibleHeight` and `imageArea` for the
    /// current scaled size; content narrower than the view is centred in it. A bar is needed when the
    /// content is larger than the inner area along its axis, or when the other bar is needed and its
    /// 16 pixels would no longer leave room. Emits `sig_scrollSize`.
    void scroll_size();

    /// Scrolls horizontally to the fraction `f` of the scaled width (rounded to a pixel), clamped so
    /// that the view stays on the content; 0 when the horizontal bar is hidden. Sets the bar, redraws
    /// and emits `sig_scrollX`.
    void scroll_x(double f);
    /// As scroll_x(), vertically; emits `sig_scrollY`.
    void scroll_y(double f);
    /// The horizontal bar moved: takes its value as the offset (clamped as in scroll_x()), emits
    /// `sig_scrollX` and then `sig_viewChanged`.
    void scroll_xx();
    /// As scroll_xx(), for the vertical bar; emits `sig_scrollY` and then `sig_viewChanged`.
    void scroll_yy();

    /// Mouse handling: bars by position, panning by dragging the picture, the pointer position over
    /// the picture, and "+"/"-" key releases for zooming by 1.25 and 0.8. A bar that takes a press
    /// also gets the drag and the release that follow, wherever the mouse is.
    /// \retval 0 without content, outside the picture and the bars, and for events it does not use.
    int handle(int event) override;
    /// Moves and resizes the widget itself (its children are placed by update(), not by the group's
    /// rule), runs update() and emits `sig_resized`.
    void resize(int x, int y, int w, int h) override;

    /// The horizontal bar (type `FL_HORIZONTAL`), below the picture.
    fltk::Fl_Scrollbar& horizontalBar() { return hbar; }
    /// The vertical bar, right of the picture.
    fltk::Fl_Scrollbar& verticalBar() { return vbar; }

private:
    // Constructed while the group is open, so they are its first two children; destroyed before the
    // group, so they leave it before it deletes its children.
    fltk::Fl_Scrollbar hbar;
    fltk::Fl_Scrollbar vbar;
    double zoom = 1.0;
    int pressX = 0; // mouse position of the last press or drag step
    int pressY = 0;
    bool dragging = false;
    /// The bar that took the last press; it receives the drag and release that follow wherever the
    /// mouse goes, so that a knob drag straying onto the picture neither pans nor loses its release
    /// (an arrow held down would otherwise repeat for ever).
    fltk::Fl_Scrollbar* pressedBar = nullptr;

public:
    /// Where the picture is drawn: the visible part of the scaled content, in window coordinates.
    OrvCanvas::Area imageArea;
    /// Size of the content times the zoom factor, in scaled pixels; at least 2 × 2.
    int scaledWidth = 2;
    int scaledHeight = 2;
    /// Scaled-pixel position of the view's top-left corner in the scaled content; never negative
    /// after a scroll (content narrower than the view is centred through `imageArea` instead).
    int offsetX = 0;
    int offsetY = 0;
    /// Size of the drawn part of the scaled content, in pixels.
    int visibleWidth = 0;
    int visibleHeight = 0;

    /// Mouse position over the picture, in scaled-content pixels; on entering and moving.
    sigc::signal<void, int, int> sig_mouse;
    /// `offsetX` / `scaledWidth`, after every horizontal scroll.
    sigc::signal<void, double> sig_scrollX;
    /// `offsetY` / `scaledHeight`, after every vertical scroll.
    sigc::signal<void, double> sig_scrollY;
    /// `visibleWidth` / `scaledWidth` and `visibleHeight` / `scaledHeight`, after every layout.
    sigc::signal<void, double, double> sig_scrollSize;
    /// The four fractions x, y, w, h (offsets and visible size over the scaled size), after resize()
    /// and after a keyboard zoom.
    sigc::signal<void, double, double, double, double> sig_resized;
    /// The new zoom factor, from scale().
    sigc::signal<void, double> sig_scale;
    /// At every scroll-bar step, at a bar's release and at the release that ends a drag of the
    /// picture. Subscribers that recompute only when navigation ends check for `FL_RELEASE`.
    sigc::signal<void> sig_viewChanged;

private:
    /// The offset rule shared by both axes: candidate `c`, bar, scaled size `total` and visible size
    /// `visible`; stores the clamped offset in `offset` and sets the bar.
    static void clampOffset(int& offset, int c, fltk::Fl_Scrollbar& bar, int total, int visible);
    /// Emits `sig_resized` with the current fractions.
    void emitResized();
    /// The pan step of a drag: the picture follows the mouse from the press position.
    void pan();
    /// Inner area (widget minus box insets).
    int innerX() const;
    int innerY() const;
    int innerW() const;
    int innerH() const;
};
