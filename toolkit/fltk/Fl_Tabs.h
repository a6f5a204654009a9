#pragma once

#include <vector>

#include <sigc++/sigc++.h>

#include "toolkit/fltk/Fl_Pack.h"

namespace fltk {

/// FLTK's tab widget built on the pack: the pages (the children) are stacked under a fixed 20-pixel
/// tab row and a 5-pixel strip in the selection colour, and showing another page re-packs the widget,
/// so it is as tall as 25 + the visible page and as wide as it. The current page is the visible child.
/// Host thread only.
class Fl_Tabs : public Fl_Pack {
public:
    /// Height of the tab row, always on top.
    static constexpr int kTabRow = 20;
    /// Height of the strip under the tab row drawn in the selection colour.
    static constexpr int kStrip = 5;

    /// A vertical pack with `leading_margin` 25, box `FL_THIN_UP_BOX`.
    Fl_Tabs(int x, int y, int w, int h, const char* label = nullptr);

    /// Emitted with the page now shown, after the widget marked itself changed and called back, when a
    /// click on a tab or the Left or Right key changes the page (a shortcut does not emit).
    sigc::signal<void, ::Fl_Widget*> sig_tabChanged;

    /// Always 20.
    int tab_height() const { return kTabRow; }
    /// The first visible child, hiding every later one; when none is visible the last child is shown
    /// and returned; null without children.
    ::Fl_Widget* value();
    /// Shows `page`, hides every other child and re-lays out the widget.
    /// @returns 1 when `page` was hidden before, else 0.
    int value(::Fl_Widget* page);
    /// The pack's layout, then the widget keeps at least the requested size.
    void resize(int x, int y, int w, int h) override;
    /// The page whose tab lies under (ex, ey), or null (below the tab row, above or left of the widget,
    /// right of the last tab).
    ::Fl_Widget* which(int ex, int ey);
    /// The tab being pressed, drawn pushed while it is not the current one; null when none.
    ::Fl_Widget* push() const { return pushed; }
    /// Sets the pushed tab. @returns 1 when it changed, else 0.
    int push(::Fl_Widget* page);

    int handle(int event) override;

protected:
    void draw() override;
    /// Damages the tab row (with the box's top inset) for a redraw of the tabs only.
    void redraw_tabs();
    /// Fills `p` (children + 1 entries) with the tabs' left edges relative to x() and `wp` (children
    /// entries) with their widths; tabs that do not fit are squeezed. @returns the index of the
    /// visible page.
    int tab_positions(int* p, int* wp);
    enum TabSide { LEFT, RIGHT, SELECTED };
    /// Draws one tab between x1 and x2, W wide, in a row H high.
    void draw_tab(int x1, int x2, int W, int H, ::Fl_Widget* page, TabSide what);

private:
    ::Fl_Widget* pushed = nullptr;
    std::vector<int> positions; // scratch for tab_positions()
    std::vector<int> widths;
};

} // namespace fltk
