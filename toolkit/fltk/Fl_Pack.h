#pragma once

#include <FL/Fl_Group.H>
#include <sigc++/sigc++.h>

namespace fltk {

/// The layout group of the program's dialogs and panels: it stacks its children top to bottom
/// (`type()` 0, `VERTICAL`) or left to right (any other type, `HORIZONTAL`) and then takes the size of
/// what it stacked.
///
/// The layout runs in resize(), not while drawing, so positions are settled as soon as a pack is
/// re-laid out; the requested size is ignored. Children keep their own sizes (a pack never stretches
/// a child); hidden children take no room and sit where the next visible child goes. Whoever shows,
/// hides or resizes a child re-lays out the enclosing packs (`resize(x(), y(), w(), h())` on the
/// outermost). Drawing and events are the group's. Host thread only.
class Fl_Pack : public sigc::trackable, public ::Fl_Group {
public:
    enum { VERTICAL = 0, HORIZONTAL = 1 };

    /// A vertical pack with all margins and the spacing 0.
    Fl_Pack(int x, int y, int w, int h, const char* label = nullptr);
    Fl_Pack(const Fl_Pack&) = delete;
    Fl_Pack& operator=(const Fl_Pack&) = delete;

    /// Lays the children out from (x, y) and sets the pack's own geometry to (x, y) and the packed size:
    /// along the direction leading_margin + the visible children's sizes + spacing between them +
    /// trailing_margin, across the largest visible child (0 without one). `w` and `h` are not used.
    void resize(int x, int y, int w, int h) override;

    /// Pixels from the pack's start to the first child, in the stacking direction. Takes effect at the
    /// next resize().
    int leading_margin = 0;
    /// Pixels after the last visible child.
    int trailing_margin = 0;
    /// Pixels between two consecutive visible children.
    int spacing = 0;

protected:
    bool horizontal() const { return type() != VERTICAL; }
};

} // namespace fltk
