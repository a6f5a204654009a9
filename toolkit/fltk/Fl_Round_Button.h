#pragma once

#include "toolkit/fltk/Fl_Light_Button.h"

namespace fltk {

/// FLTK's round button (a light button drawn as a round check) with the button signals and the light
/// button's label-fitted width. Host thread only.
class Fl_Round_Button : public Fl_Light_Button {
public:
    /// Fitted to the label with the light button's box first, then given FLTK's round-button look:
    /// no box, `FL_ROUND_DOWN_BOX` as the down box, `FL_FOREGROUND_COLOR` as the selection colour.
    Fl_Round_Button(int x, int y, int w, int h, const char* label = nullptr);
};

} // namespace fltk
