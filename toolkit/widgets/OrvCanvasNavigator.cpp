/*
 * Fits the content into the widget, turns clicks into a selection kept as fractions of that
 * content, and paints the selection as an overlay box. scale() has to run once the content size is
 * known: until then contentArea is 0 × 0 and handle() finds every position outside it. The setters
 * and the mouse both change the selection, but only the mouse path emits signals about it, so a
 * handler may call the setters without starting a loop. Neither clamps the values;
 * draw_selection_box() does.
 */
#include "toolkit/widgets/OrvCanvasNavigator.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

OrvCanvasNavigator::OrvCanvasNavigator(int x, int y, int w, int h, const char* label)
    : fltk::Fl_Widget(x, y, w, h, label)
{}

OrvCanvasNavigator::~OrvCanvasNavigator() = default;

OrvCanvas::Area OrvCanvasNavigator::inner() const
{
    return {x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
            h() - Fl::box_dh(box())};
}

// Halves the spare space in whole pixels: of 5 spare pixels, 2 go to the left or top and 3 to the
// other side.
void OrvCanvasNavigator::centreContent()
{
    const OrvCanvas::Area in = inner();
    contentArea.x = in.x + (in.w - contentArea.w) / 2;
    contentArea.y = in.y + (in.h - contentArea.h) / 2;
}

void OrvCanvasNavigator::scale(double)
{
    if (contentWidth == 0) {
        return;
    }
    const OrvCanvas::Area in = inner();
    // In 64 bits: the products of a large document and the widget's size need not fit an int.
    long long width = in.w;
    long long height = (long long)(in.w) * contentHeight / contentWidth;
    // The full width is tried first, and the height leads only when that is too tall. Content of
    // 400 × 400 in an inner area of 200 × 100 first gives a height of 200, so the result becomes
    // 100 × 100.
    if (height > in.h) {
        height = in.h;
        width = (long long)(in.h) * contentWidth / contentHeight;
    }
    contentArea.w = int(width);
    contentArea.h = int(height);
    centreContent();
}

void OrvCanvasNavigator::resize(int x, int y, int w, int h)
{
    ::Fl_Widget::resize(x, y, w, h);
    centreContent();
    // Emitted last, so a handler that calls scale() to refit the content works with the new
    // geometry.
    sig_resized();
}

void OrvCanvasNavigator::selection_x(double left)
{
    if (left != selection.left) {
        selection.left = left;
        damage(FL_DAMAGE_ALL);
    }
}

void OrvCanvasNavigator::selection_y(double top)
{
    if (top != selection.top) {
        selection.top = top;
        damage(FL_DAMAGE_ALL);
    }
}

void OrvCanvasNavigator::selection_size(double w, double h)
{
    if (w != selection.width || h != selection.height) {
        selection.width = w;
        selection.height = h;
        damage(FL_DAMAGE_ALL);
    }
}

bool OrvCanvasNavigator::beginDrawing()
{
    ::Fl_Window* win = window();
    if (win == nullptr || !win->shown()) {
        return false;
    }
    // Inside the window's draw() the current drawable is the one being drawn (a double window's back
    // buffer); making the window current there would draw on the screen, and the back buffer copied
    // over it afterwards would wipe the box out.
    if (::Fl_Window::current() != win) {
        win->make_current();
    }
    return true;
}

void OrvCanvasNavigator::draw_selection_box()
{
    Selection& s = selection;
    // The sizes are clamped before the edges because 1 - width is the upper bound for left. A
    // width above 1 would make that bound negative, and std::clamp requires its low bound not to
    // exceed its high one.
    s.width = std::clamp(s.width, 0.0, 1.0);
    s.height = std::clamp(s.height, 0.0, 1.0);
    s.left = std::clamp(s.left, 0.0, 1.0 - s.width);
    s.top = std::clamp(s.top, 0.0, 1.0 - s.height);
    if (!beginDrawing()) {
        return;
    }
    const OrvCanvas::Area in = inner();
    const OrvCanvas::Area& a = contentArea;
    fl_push_clip(in.x, in.y, in.w, in.h);
    // Adding 0.5 before the cast rounds to the nearest pixel: with a.x 10, a.w 200, left 0.25 and
    // width 0.5, the box starts at 60 and is 100 wide.
    fl_overlay_rect(int(double(a.x) + double(a.w) * s.left + 0.5),
                    int(double(a.y) + double(a.h) * s.top + 0.5), int(double(a.w) * s.width + 0.5),
                    int(double(a.h) * s.height + 0.5));
    fl_pop_clip();
}

void OrvCanvasNavigator::erase_selection_box()
{
    if (!beginDrawing()) {
        return;
    }
    const OrvCanvas::Area in = inner();
    fl_push_clip(in.x, in.y, in.w, in.h);
    fl_overlay_clear();
    fl_pop_clip();
}

void OrvCanvasNavigator::setCursor(Fl_Cursor cursor)
{
    // The widget's own top window: the newest window need not be the one the widget is in.
    ::Fl_Window* win = top_window();
    if (win != nullptr && win->shown()) {
        win->cursor(cursor);
    }
}

void OrvCanvasNavigator::centreBoxOnMouse()
{
    const OrvCanvas::Area& a = contentArea;
    // The result may leave [0, 1]: with a.x 10, a.w 200, the mouse at 20 and width 0.5 it is 0.05
    // - 0.25 = -0.2, and subscribers receive that value.
    selection.left = double(mouseX - a.x) / double(a.w) - 0.5 * selection.width;
    selection.top = double(mouseY - a.y) / double(a.h) - 0.5 * selection.height;
}

int OrvCanvasNavigator::handle(int event)
{
    const int r = ::Fl_Widget::handle(event);
    mouseX = Fl::event_x();
    mouseY = Fl::event_y();
    const OrvCanvas::Area& a = contentArea;
    // The right and bottom edges are excluded. An empty area contains no position, so the
    // divisions by a.w and a.h further down are not reached with zero.
    if (mouseX < a.x || mouseX >= a.x + a.w || mouseY < a.y || mouseY >= a.y + a.h) {
        setCursor(FL_CURSOR_DEFAULT);
        return r;
    }
    switch (event) {
    case FL_PUSH:
        // Kept for the release, which is where the click takes effect.
        pressedButton = Fl::event_button();
        return 1;
    case FL_ENTER:
    case FL_MOVE:
        setCursor(FL_CURSOR_HAND);
        // The box follows plain motion with no button held; FL_DRAG goes to the default case.
        if (moving) {
            centreBoxOnMouse();
            sig_selectionMoved(selection.left, selection.top);
            redraw();
        }
        return 1;
    case FL_LEAVE:
        setCursor(FL_CURSOR_DEFAULT);
        return 1;
    case FL_RELEASE:
        if (pressedButton == FL_LEFT_MOUSE || (pressedButton == FL_RIGHT_MOUSE && !boxShown)) {
            boxShown = true;
            centreBoxOnMouse();
            sig_boxShown();
            // The position goes out before sig_selectionDone, here and at the end of a move, so a
            // handler of the latter already has the final view.
            sig_selectionMoved(selection.left, selection.top);
            sig_selectionDone();
        } else if (pressedButton == FL_RIGHT_MOUSE) {
            const double fx = double(mouseX - a.x) / double(a.w);
            const double fy = double(mouseY - a.y) / double(a.h);
            const Selection& s = selection;
            // The comparisons are strict, so a click exactly on the box's edge counts as outside
            // and hides it.
            if (s.left < fx && fx < s.left + s.width && s.top < fy && fy < s.top + s.height) {
                if (!moving) {
                    moving = true;
                } else {
                    moving = false;
                    sig_selectionMoved(s.left, s.top);
                    sig_selectionDone();
                }
            } else {
                boxShown = false;
                sig_boxHidden();
            }
        }
        redraw();
        return 1;
    default:
        return r;
    }
}
