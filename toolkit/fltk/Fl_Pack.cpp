/*
 * Stacks children in one direction and shrinks or grows the group to fit them. Children are
 * resized in place first, since a nested pack may change its size and the measurements below rely
 * on the final one.
 */
#include "toolkit/fltk/Fl_Pack.h"

#include <algorithm>

namespace fltk {

Fl_Pack::Fl_Pack(int x, int y, int w, int h, const char* label) : ::Fl_Group(x, y, w, h, label) {}

void Fl_Pack::resize(int x, int y, int /*w*/, int /*h*/)
{
    const bool across = horizontal();
    // Nested packs and tab widgets settle their own size first.
    for (int i = 0; i < children(); ++i) {
        ::Fl_Widget* c = child(i);
        c->resize(c->x(), c->y(), c->w(), c->h());
    }
    int crossSize = 0;
    for (int i = 0; i < children(); ++i) {
        const ::Fl_Widget* c = child(i);
        if (c->visible()) {
            crossSize = std::max(crossSize, across ? c->h() : c->w());
        }
    }
    int pos = (across ? x : y) + leading_margin;
    bool anyVisible = false;
    for (int i = 0; i < children(); ++i) {
        ::Fl_Widget* c = child(i);
        if (across) {
            c->resize(pos, y, c->w(), c->h());
        } else {
            c->resize(x, pos, c->w(), c->h());
        }
        if (c->visible()) {
            pos += (across ? c->w() : c->h()) + spacing;
            anyVisible = true;
        }
    }
    // The loop adds spacing after every visible child, so the last one is taken back. From y 10
    // with leading 5, heights 20 and 30, spacing 4 and trailing 6, pos ends at 75 and the height
    // is 65.
    if (anyVisible) {
        pos -= spacing;
    }
    pos += trailing_margin;
    const int mainSize = pos - (across ? x : y);
    // The widget's own geometry only: the children are already where they belong.
    if (across) {
        ::Fl_Widget::resize(x, y, mainSize, crossSize);
    } else {
        ::Fl_Widget::resize(x, y, crossSize, mainSize);
    }
}

} // namespace fltk
