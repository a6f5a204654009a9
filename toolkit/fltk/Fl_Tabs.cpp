/*
 * Shows one child at a time as a page under a row of tabs, one tab per child, labelled with the
 * child's own label. tab_positions() computes the layout for both draw() and which(), so a click
 * hits the tab that is seen there. A press only marks a tab; the release selects it through
 * value(page). A click or arrow key that brings up a hidden page runs the callback first and then
 * emits sig_tabChanged, with a check in between that the widget still exists.
 */
#include "toolkit/fltk/Fl_Tabs.h"

#include <algorithm>

#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/fl_draw.H>

namespace fltk {

namespace {

// Pixels added to a label's width for its tab, and the gap between tabs (also how much lower the tabs
// other than the selected one are drawn).
constexpr int kTabPadding = 10;
constexpr int kTabGap = 2;

} // namespace

Fl_Tabs::Fl_Tabs(int x, int y, int w, int h, const char* label) : Fl_Pack(x, y, w, h, label)
{
    // Matches the heights of the tab row and the strip that draw() paints above the page.
    leading_margin = kTabRow + kStrip;
    box(FL_THIN_UP_BOX);
}

::Fl_Widget* Fl_Tabs::value()
{
    ::Fl_Widget* page = nullptr;
    // Reading the value also repairs it: the first visible child wins and those after it are
    // hidden.
    for (int i = 0; i < children(); ++i) {
        ::Fl_Widget* c = child(i);
        if (page) {
            c->hide();
        } else if (c->visible()) {
            page = c;
        }
    }
    // With no page visible the last child is shown, so the result is null only when there are no
    // children.
    if (!page && children() > 0) {
        page = child(children() - 1);
        page->show();
    }
    return page;
}

// Returns 1 only when the page was hidden before, which callers use to tell a real change from a
// repeated choice. A pointer that is not a child hides every page and returns 0.
int Fl_Tabs::value(::Fl_Widget* page)
{
    int wasHidden = 0;
    for (int i = 0; i < children(); ++i) {
        ::Fl_Widget* c = child(i);
        if (c == page) {
            wasHidden = c->visible() ? 0 : 1;
            c->show();
        } else {
            c->hide();
        }
    }
    // Runs the layout again at the same bounds, now that a different child is visible.
    resize(x(), y(), w(), h());
    return wasHidden;
}

// The pack may settle on another size than requested, so the larger of the two is stored for each
// dimension: a request of 300 by 200 with a pack of 240 by 260 ends as 300 by 260.
// Fl_Widget::resize only records the bounds and moves no child.
void Fl_Tabs::resize(int x, int y, int w, int h)
{
    Fl_Pack::resize(x, y, w, h);
    ::Fl_Widget::resize(x, y, std::max(w, this->w()), std::max(h, this->h()));
}

// Fills p with n + 1 left edges relative to the widget and wp with n widths, and returns the index
// of the visible page. Labels 40 and 60 wide with a box offset of 1 give widths 50 and 70 and
// edges 1, 53 and 125. Without children nothing is written.
int Fl_Tabs::tab_positions(int* p, int* wp)
{
    const int n = children();
    if (n == 0) {
        return 0;
    }
    int selected = 0;
    const char drawShortcut = fl_draw_shortcut;
    fl_draw_shortcut = 1; // labels are measured with their shortcut underlines
    p[0] = Fl::box_dx(box());
    for (int i = 0; i < n; ++i) {
        ::Fl_Widget* c = child(i);
        if (c->visible()) {
            selected = i;
        }
        int wt = 0;
        int ht = 0;
        c->measure_label(wt, ht);
        wp[i] = wt + kTabPadding;
        p[i + 1] = p[i] + wp[i] + kTabGap;
    }
    fl_draw_shortcut = drawShortcut;
    int r = w();
    if (p[n] <= r) {
        return selected;
    }
    // Too wide: push the tabs against the right edge, letting each overlap by up to its padding...
    p[n] = r;
    // Continuing that example in a widget 100 wide: tab 1 moves from 53 to 30 so that it ends at
    // 100, and tab 0 already fits at 1, which stops the loop.
    for (int i = n; i--;) {
        int l = r - wp[i];
        if (p[i + 1] < l) {
            l = p[i + 1];
        }
        if (p[i] <= l) {
            break;
        }
        p[i] = l;
        r -= kTabPadding;
    }
    // ...then against the left edge, cutting tabs that still do not fit.
    for (int i = 0; i < n; ++i) {
        if (p[i] >= i * kTabPadding) {
            break;
        }
        p[i] = i * kTabPadding;
        // As p[i] was just set to i paddings, the limit is the same for each tab reached: 69 for
        // three tabs in 100 pixels.
        const int W = w() - 1 - kTabPadding * (n - i) - p[i];
        if (wp[i] > W) {
            wp[i] = W;
        }
    }
    // Tabs right of the selected one are drawn from their right edge.
    for (int i = n; i > selected; --i) {
        // Must run downwards, since each edge is computed from its left neighbour before that one
        // is overwritten. With tab 0 selected, the edges 1, 30, 100 become 1, 51, 100, so the
        // selected tab keeps its full width for hits.
        p[i] = p[i - 1] + wp[i - 1];
    }
    return selected;
}

::Fl_Widget* Fl_Tabs::which(int ex, int ey)
{
    // Only the tab row counts; its bottom limit is the same one handle() uses for presses.
    if (ey > y() + kTabRow || ey < y() || ex < x()) {
        return nullptr;
    }
    const int n = children();
    positions.assign(std::size_t(n) + 1, 0);
    widths.assign(std::size_t(n) + 1, 0);
    tab_positions(positions.data(), widths.data());
    for (int i = 0; i < n; ++i) {
        // Comparing right edges alone gives the gap after a tab to that tab.
        if (ex < x() + positions[std::size_t(i) + 1]) {
            return child(i);
        }
    }
    return nullptr;
}

// FL_DAMAGE_SCROLL serves as the flag for the tab row, letting draw() repaint it without redrawing
// the page. The area includes the box's top edge because the selected tab reaches over it.
void Fl_Tabs::redraw_tabs()
{
    damage(FL_DAMAGE_SCROLL, x(), y(), w(), kTabRow + Fl::box_dy(box()));
}

// The selected tab looks the same pressed or not, so a redraw is needed only when the old or new
// tab belongs to a hidden page.
int Fl_Tabs::push(::Fl_Widget* page)
{
    if (pushed == page) {
        return 0;
    }
    if ((pushed && !pushed->visible()) || (page && !page->visible())) {
        redraw_tabs();
    }
    pushed = page;
    return 1;
}

int Fl_Tabs::handle(int event)
{
    switch (event) {
    case FL_PUSH:
        // Presses below the tab row belong to the page.
        if (Fl::event_y() > y() + kTabRow) {
            return ::Fl_Group::handle(event);
        }
        [[fallthrough]];
    case FL_DRAG:
    case FL_RELEASE: {
        ::Fl_Widget* o = which(Fl::event_x(), Fl::event_y());
        // While the button is down the mark follows the pointer and is cleared when it leaves the
        // tabs, so releasing elsewhere selects nothing.
        if (event != FL_RELEASE) {
            push(o);
            return 1;
        }
        push(nullptr);
        if (o) {
            if (Fl::visible_focus() && Fl::focus() != this) {
                Fl::focus(this);
                redraw_tabs();
            }
            if (value(o)) {
                // Either the callback or a slot of the signal may delete this widget.
                Fl_Widget_Tracker alive(this);
                set_changed();
                do_callback();
                if (alive.deleted()) {
                    return 1;
                }
                sig_tabChanged.emit(value());
                if (alive.deleted()) {
                    return 1;
                }
            }
        }
        Fl_Tooltip::current(o);
        return 1;
    }
    case FL_MOVE: {
        const int result = ::Fl_Group::handle(event);
        if (Fl::event_y() >= y() && Fl::event_y() <= y() + kTabRow) {
            ::Fl_Widget* o = which(Fl::event_x(), Fl::event_y());
            ::Fl_Widget* target = o ? o : this;
            // Hovering over a tab offers its page's tooltip; entering again only on a change
            // avoids restarting it with each move.
            if (target != Fl_Tooltip::current()) {
                Fl_Tooltip::enter(target);
            }
        }
        return result;
    }
    case FL_FOCUS:
    case FL_UNFOCUS:
        if (!Fl::visible_focus()) {
            return ::Fl_Group::handle(event);
        }
        switch (Fl::event()) {
        case FL_RELEASE:
        case FL_SHORTCUT:
        case FL_KEYBOARD:
        case FL_FOCUS:
        case FL_UNFOCUS:
            redraw_tabs();
            return (event == FL_FOCUS || event == FL_UNFOCUS) ? 0 : 1;
        default:
            return ::Fl_Group::handle(event);
        }
    case FL_KEYBOARD: {
        const int n = children();
        if (n == 0) {
            return ::Fl_Group::handle(event);
        }
        switch (Fl::event_key()) {
        case FL_Left:
        case FL_Right: {
            const bool left = Fl::event_key() == FL_Left;
            // At the end of the row the key is left unused. This also keeps the index below in
            // bounds.
            if ((left ? child(0) : child(n - 1))->visible()) {
                return 0;
            }
            int first = 0;
            while (first < n && !child(first)->visible()) {
                ++first;
            }
            // With no page visible yet, Right shows the first page and Left the last.
            const int next = first == n ? (left ? n - 1 : 0) : first + (left ? -1 : 1);
            value(child(next));
            Fl_Widget_Tracker alive(this);
            set_changed();
            do_callback();
            if (!alive.deleted()) {
                sig_tabChanged.emit(value());
            }
            return 1;
        }
        // Hands the focus from the tab row into the page.
        case FL_Down:
            redraw();
            return ::Fl_Group::handle(FL_FOCUS);
        default:
            return ::Fl_Group::handle(event);
        }
    }
    case FL_SHORTCUT:
        for (int i = 0; i < children(); ++i) {
            ::Fl_Widget* c = child(i);
            if (::Fl_Widget::test_shortcut(c->label())) {
                const bool wasHidden = !c->visible();
                value(c);
                // Only the changed flag depends on whether the page was hidden; the callback runs
                // either way. No member is used after it.
                if (wasHidden) {
                    set_changed();
                }
                do_callback();
                return 1;
            }
        }
        return ::Fl_Group::handle(event);
    case FL_SHOW:
        value();
        return ::Fl_Group::handle(event);
    default:
        return ::Fl_Group::handle(event);
    }
}

// Draws one tab of full width W, clipped to the part from x1 to x2 that its neighbours leave
// visible.
void Fl_Tabs::draw_tab(int x1, int x2, int W, int H, ::Fl_Widget* page, TabSide what)
{
    const bool selected = what == SELECTED;
    const int dh = Fl::box_dh(box());
    const int dy = Fl::box_dy(box());
    const char drawShortcut = fl_draw_shortcut;
    fl_draw_shortcut = 1;
    const Fl_Boxtype tabBox = (page == pushed && !selected) ? fl_down(box()) : box();
    const int yofs = selected ? 0 : kTabGap;
    // A squeezed tab on the right is anchored at its right edge: x1 = 51, x2 = 100 and W = 70 move
    // x1 to 30.
    if (x2 < x1 + W && what == RIGHT) {
        x1 = x2 - W;
    }
    // The selected tab reaches down over the strip's top edge, so it joins the page.
    fl_push_clip(x1, y(), x2 - x1, selected ? H + dh - dy : H);
    H += dh;
    const Fl_Color c = selected ? selection_color() : page->selection_color();
    // The box is made taller than the clip so that its bottom edge is cut off.
    draw_box(tabBox, x1, y() + yofs, W, H + 10 - yofs, c);
    const Fl_Color labelColour = page->labelcolor();
    // draw_label() uses the page's own colour, so it is swapped for the call and then put back.
    page->labelcolor(selected ? labelcolor() : labelColour);
    page->draw_label(x1, y() + yofs, W, H - yofs, FL_ALIGN_CENTER);
    page->labelcolor(labelColour);
    if (Fl::focus() == this && page->visible()) {
        draw_focus(box(), x1, y(), W, H);
    }
    fl_pop_clip();
    fl_draw_shortcut = drawShortcut;
}

void Fl_Tabs::draw()
{
    ::Fl_Widget* page = value();
    if (damage() & FL_DAMAGE_ALL) {
        const Fl_Color c = page ? page->color() : color();
        // A page in the selection colour needs no separate strip. Otherwise the whole box is
        // drawn, clipped to the strip, so only its top part shows.
        if (c != selection_color()) {
            fl_push_clip(x(), y() + kTabRow, w(), kStrip);
            draw_box(box(), x(), y() + kTabRow, w(), h() - kTabRow, selection_color());
            fl_pop_clip();
        }
        if (page) {
            draw_child(*page);
        }
    } else if (page) {
        update_child(*page);
    }
    if (damage() & (FL_DAMAGE_ALL | FL_DAMAGE_SCROLL)) {
        // The tab row's background, so that tabs drawn lower or narrower than before leave nothing behind.
        fl_color(parent() ? parent()->color() : color());
        fl_rectf(x(), y(), w(), kTabRow);
        const int n = children();
        positions.assign(std::size_t(n) + 1, 0);
        widths.assign(std::size_t(n) + 1, 0);
        const int selected = tab_positions(positions.data(), widths.data());
        for (int i = 0; i < selected; ++i) {
            draw_tab(x() + positions[i], x() + positions[i + 1], widths[i], kTabRow, child(i), LEFT);
        }
        // Both loops work towards the selected tab, so where tabs overlap the nearer one lies on
        // top; the selected tab is drawn last, over both neighbours.
        for (int i = n - 1; i > selected; --i) {
            draw_tab(x() + positions[i], x() + positions[i + 1], widths[i], kTabRow, child(i), RIGHT);
        }
        if (page) {
            draw_tab(x() + positions[selected], x() + positions[selected + 1], widths[selected], kTabRow,
                     page, SELECTED);
        }
    }
}

} // namespace fltk
