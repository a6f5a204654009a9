#pragma once

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <sigc++/sigc++.h>

namespace fltk {

/// Base of the program's own widgets: FLTK's widget made a `sigc::trackable`, so that a slot bound to
/// one of its member functions is disconnected when the widget is destroyed. The trackable comes first:
/// FLTK's destructor (which removes the widget from its parent and drops the focus) runs before the
/// trackable's clean-up. Host thread only.
class Fl_Widget : public sigc::trackable, public ::Fl_Widget {
protected:
    Fl_Widget(int x, int y, int w, int h, const char* label = nullptr) : ::Fl_Widget(x, y, w, h, label) {}
};

/// FLTK's plain group, trackable. Host thread only.
class Fl_Group : public sigc::trackable, public ::Fl_Group {
public:
    Fl_Group(int x, int y, int w, int h, const char* label = nullptr) : ::Fl_Group(x, y, w, h, label) {}
};

/// FLTK's box, trackable. Host thread only.
class Fl_Box : public sigc::trackable, public ::Fl_Box {
public:
    Fl_Box(int x, int y, int w, int h, const char* label = nullptr) : ::Fl_Box(x, y, w, h, label) {}
    Fl_Box(Fl_Boxtype box, int x, int y, int w, int h, const char* label) : ::Fl_Box(box, x, y, w, h, label)
    {}
};

} // namespace fltk
