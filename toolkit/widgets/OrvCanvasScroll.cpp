/*
 * Keeps zoom, offsets, bars and picture rectangle in step and reports the view as fractions of the
 * scaled content. A zoom or a resize runs update(), which has scroll_size() lay things out and
 * then calls scroll_x() and scroll_y(). These, like the bar slots scroll_xx() and scroll_yy(), go
 * through clampOffset(), which stores the offset and sets the bar. sig_viewChanged comes only from
 * the bar slots and the end of a picture drag, not from scrolling by the owner. The scaled size
 * starts at 2 × 2 and update() accepts nothing smaller, which keeps the divisions by it defined.
 */
#include "toolkit/widgets/OrvCanvasScroll.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include <FL/Fl.H>

namespace {

// A bar stays hidden while the content is at most this much narrower than the inner area; the
// other bar's 16 pixels would otherwise make it needed after all.
constexpr int kBarSlack = OrvCanvasScroll::kBarSize - 1;

// The candidate offset int(total·f + 0.5). Values beyond the content are clamped by the offset rule
// anyway, so the product is first limited to a range an int holds (a fraction that is not a number
// counts as 0); that keeps the conversion defined for any fraction a subscriber passes.
int candidateOffset(int total, double f)
{
    // For a total of 1000, a fraction of 0.25 returns 250, while 3.0 is held at 1001 and -2.0 at
    // -1; clampOffset() then brings the last two into range.
    double c = double(total) * f + 0.5;
    if (!(c > -1.0)) {
        c = std::isnan(c) ? 0.0 : -1.0;
    } else if (c > double(total) + 1.0) {
        c = double(total) + 1.0;
    }
    return int(c);
}

// Visibility and activity change together because the layout tests visible() while handle() tests
// active().
void showBar(fltk::Fl_Scrollbar& bar)
{
    bar.show();
    bar.activate();
}

void hideBar(fltk::Fl_Scrollbar& bar)
{
    bar.hide();
    bar.deactivate();
}

} // namespace

OrvCanvasScroll::OrvCanvasScroll(int x, int y, int w, int h, const char* label)
    : fltk::Fl_Group(x, y, w, h, label), hbar(x, y + h - kBarSize, w - kBarSize, kBarSize),
      vbar(x + w - kBarSize, y, kBarSize, h - kBarSize)
{
    hbar.type(FL_HORIZONTAL);
    for (fltk::Fl_Scrollbar* bar : {&hbar, &vbar}) {
        bar->when(FL_WHEN_CHANGED | FL_WHEN_RELEASE);
        hideBar(*bar);
    }
    // sigc::hide drops the signal's argument; the slots read the bar's value themselves.
    hbar.sig_value.connect(sigc::hide(sigc::mem_fun(*this, &OrvCanvasScroll::scroll_xx)));
    vbar.sig_value.connect(sigc::hide(sigc::mem_fun(*this, &OrvCanvasScroll::scroll_yy)));
}

OrvCanvasScroll::~OrvCanvasScroll() = default;

int OrvCanvasScroll::innerX() const
{
    return x() + Fl::box_dx(box());
}

int OrvCanvasScroll::innerY() const
{
    return y() + Fl::box_dy(box());
}

int OrvCanvasScroll::innerW() const
{
    return w() - Fl::box_dw(box());
}

int OrvCanvasScroll::innerH() const
{
    return h() - Fl::box_dh(box());
}

void OrvCanvasScroll::scale(double s)
{
    // Stored before the signal, so handlers of sig_scale see the new zoom, though still the old
    // scaled size and offsets.
    zoom = s;
    sig_scale(s);
    update();
}

void OrvCanvasScroll::update()
{
    const double w = std::floor(double(contentWidth) * zoom + 0.5);
    const double h = std::floor(double(contentHeight) * zoom + 0.5);
    // Written so that a factor that is not a number fails the tests too.
    if (!(w >= 2.0 && h >= 2.0 && w <= double(INT_MAX) && h <= double(INT_MAX))) {
        return;
    }
    const int newW = int(w);
    const int newH = int(h);

    // The view centre as fractions of the old scaled size.
    const double cx = (double(offsetX) + 0.5 * double(visibleWidth)) / double(scaledWidth);
    const double cy = (double(offsetY) + 0.5 * double(visibleHeight)) / double(scaledHeight);

    // The old centre had to be taken before these are overwritten, and scroll_size() needs them to
    // compute the new visible size used below.
    scaledWidth = newW;
    scaledHeight = newH;
    scroll_size();

    // With a scaled width of 1000, offset 400 and 200 visible, the centre is 0.5; doubling the
    // zoom gives 0.5 · 2000 - 100 = 900. The result can lie outside the content until scroll_x()
    // clamps it. On the first layout the old offset and visible size are 0, so the view starts at
    // the top left.
    offsetX = int(cx * double(newW) - 0.5 * double(visibleWidth) + 0.5);
    offsetY = int(cy * double(newH) - 0.5 * double(visibleHeight) + 0.5);
    scroll_x(double(offsetX) / double(newW));
    scroll_y(double(offsetY) / double(newH));

    const int X0 = innerX();
    const int Y0 = innerY();
    const int W = innerW();
    const int H = innerH();
    // Each bar gives up its last 16 pixels when the other is shown, leaving the corner free. This
    // relies on the visibility that scroll_size() has just decided.
    hbar.resize(X0, Y0 + H - kBarSize, vbar.visible() ? W - kBarSize : W, kBarSize);
    vbar.resize(X0 + W - kBarSize, Y0, kBarSize, hbar.visible() ? H - kBarSize : H);
}

void OrvCanvasScroll::scroll_size()
{
    const int X0 = innerX();
    const int Y0 = innerY();
    const int W = innerW();
    const int H = innerH();
    const int sw = scaledWidth;
    const int sh = scaledHeight;

    // With at least 16 pixels to spare, the width fits even beside a vertical bar, so the height
    // alone decides about that bar.
    if (W >= sw && W > sw + kBarSlack) {
        hideBar(hbar);
        if (H < sh) {
            showBar(vbar);
        } else {
            hideBar(vbar);
        }
    } else if (W >= sw) {
        // The width fits only while there is no vertical bar. With W 210 and sw 200, a vertical
        // bar would leave 194, so either both bars are shown or neither.
        if (H >= sh) {
            hideBar(hbar);
            hideBar(vbar);
        } else {
            showBar(hbar);
            showBar(vbar);
        }
    } else {
        showBar(hbar);
        // The horizontal bar has already taken 16 pixels of height: with sh 300, an H of 310
        // leaves 294 and needs the vertical bar, while 316 does not.
        if (H > sh + kBarSlack) {
            hideBar(vbar);
        } else {
            showBar(vbar);
        }
    }

    imageArea.x = X0;
    visibleWidth = vbar.visible() ? W - kBarSize : W;
    // Content narrower than the view is centred and the visible size cut to it: 200 pixels in a
    // view of 500 start 150 further right. This cap also keeps total - visible from going negative
    // in clampOffset().
    if (visibleWidth > sw) {
        imageArea.x += (visibleWidth - sw) / 2;
        visibleWidth = sw;
    }
    imageArea.y = Y0;
    visibleHeight = hbar.visible() ? H - kBarSize : H;
    if (visibleHeight > sh) {
        imageArea.y += (visibleHeight - sh) / 2;
        visibleHeight = sh;
    }
    imageArea.w = visibleWidth;
    imageArea.h = visibleHeight;

    sig_scrollSize(double(visibleWidth) / double(sw), double(visibleHeight) / double(sh));
}

void OrvCanvasScroll::clampOffset(int& offset, int c, fltk::Fl_Scrollbar& bar, int total, int visible)
{
    offset = 0;
    if (bar.visible()) {
        // The last offset that still fills the view: for a total of 1000 with 300 visible it is
        // 700, so a candidate of 850 becomes 700.
        const int last = total - visible;
        if (c < 0) {
            offset = 0;
        } else if (c <= last) {
            offset = c;
        } else {
            offset = total <= visible ? last / 2 : last;
        }
    }
    // A hidden bar is set too, to 0, because pan() starts from the bars' values.
    bar.value(offset, visible, 0, total);
}

void OrvCanvasScroll::scroll_x(double f)
{
    clampOffset(offsetX, candidateOffset(scaledWidth, f), hbar, scaledWidth, visibleWidth);
    redraw();
    // Reports the offset after clamping, which can differ from the requested fraction.
    sig_scrollX(double(offsetX) / double(scaledWidth));
}

void OrvCanvasScroll::scroll_y(double f)
{
    clampOffset(offsetY, candidateOffset(scaledHeight, f), vbar, scaledHeight, visibleHeight);
    redraw();
    sig_scrollY(double(offsetY) / double(scaledHeight));
}

void OrvCanvasScroll::scroll_xx()
{
    clampOffset(offsetX, hbar.value(), hbar, scaledWidth, visibleWidth);
    redraw();
    sig_scrollX(double(offsetX) / double(scaledWidth));
    sig_viewChanged();
}

void OrvCanvasScroll::scroll_yy()
{
    clampOffset(offsetY, vbar.value(), vbar, scaledHeight, visibleHeight);
    redraw();
    sig_scrollY(double(offsetY) / double(scaledHeight));
    sig_viewChanged();
}

void OrvCanvasScroll::emitResized()
{
    const double sw = double(scaledWidth);
    const double sh = double(scaledHeight);
    sig_resized(double(offsetX) / sw, double(offsetY) / sh, double(visibleWidth) / sw,
                double(visibleHeight) / sh);
}

void OrvCanvasScroll::resize(int x, int y, int w, int h)
{
    ::Fl_Widget::resize(x, y, w, h);
    update();
    // Emitted even when update() refused the size, as it does without content; the fractions then
    // come from the previous layout.
    emitResized();
}

void OrvCanvasScroll::pan()
{
    const int mx = Fl::event_x();
    const int my = Fl::event_y();
    // The bar holds the current offset: at 100, a mouse moved from 50 to 40 gives 110, so the
    // picture moves left with the mouse.
    scroll_x(double(hbar.value() - mx + pressX) / double(scaledWidth));
    scroll_y(double(vbar.value() - my + pressY) / double(scaledHeight));
    sig_scrollX(double(offsetX) / double(scaledWidth));
    sig_scrollY(double(offsetY) / double(scaledHeight));
}

int OrvCanvasScroll::handle(int event)
{
    if (contentWidth == 0) {
        return 0;
    }
    const int mx = Fl::event_x();
    const int my = Fl::event_y();

    // A bar that took the press keeps the mouse until the release.
    if (event == FL_PUSH) {
        pressedBar = nullptr;
    }
    if (pressedBar != nullptr && (event == FL_DRAG || event == FL_RELEASE)) {
        // Copied first, because a release clears pressedBar before the bar handles the event.
        fltk::Fl_Scrollbar* bar = pressedBar;
        if (event == FL_RELEASE) {
            pressedBar = nullptr;
        }
        return bar->handle(event);
    }
    fltk::Fl_Scrollbar* bar = nullptr;
    // Position is tested against both bars, so the corner where they meet belongs to neither. An
    // inactive bar leaves its strip to the picture.
    if (vbar.active() && mx >= vbar.x() && my < hbar.y()) {
        bar = &vbar;
    } else if (hbar.active() && mx < vbar.x() && my >= hbar.y()) {
        bar = &hbar;
    }
    if (bar != nullptr) {
        const int used = bar->handle(event);
        // Only a press the bar accepted ties the following drag and release to it.
        if (event == FL_PUSH && used) {
            pressedBar = bar;
        }
        return used;
    }

    if (mx < imageArea.x || mx >= imageArea.x + imageArea.w || my < imageArea.y ||
        my >= imageArea.y + imageArea.h) {
        return 0;
    }
    switch (event) {
    case FL_PUSH:
        dragging = false;
        pressX = mx;
        pressY = my;
        return 1;
    case FL_DRAG:
        dragging = true;
        pan();
        // pan() has already moved the offset by this step, so the next one must be measured from
        // here or the distance would be counted again.
        pressX = mx;
        pressY = my;
        return 1;
    case FL_RELEASE:
        if (!dragging) {
            return 0;
        }
        // Takes in any motion since the last drag event, so sig_viewChanged announces the final
        // position.
        pan();
        dragging = false;
        sig_viewChanged();
        return 1;
    case FL_ENTER:
    case FL_MOVE:
        // A pointer 30 pixels inside the picture at offset 100 is reported as 130.
        sig_mouse(mx - imageArea.x + std::max(offsetX, 0), my - imageArea.y + std::max(offsetY, 0));
        return 1;
    case FL_LEAVE:
        return 1;
    case FL_KEYUP: {
        // The typed text is compared, not a key code, so whichever key yields the character works.
        // The position test above means zooming needs the pointer over the picture.
        const char* text = Fl::event_text();
        if (std::strcmp(text, "-") == 0) {
            scale(0.8 * zoom);
        } else if (std::strcmp(text, "+") == 0) {
            scale(1.25 * zoom);
        } else {
            return 0;
        }
        // scale() emits only the zoom and scroll signals, so the four fractions are published
        // here.
        emitResized();
        return 1;
    }
    default:
        return 0;
    }
}
