#pragma once

#include <FL/Enumerations.H>

/// The FLTK colour-map indices of the operator panels' looks, in one place.
namespace orv::panelColour {

/// The dialog's grey (FLTK's background colour): the panels, the sliders' tracks, the collapse buttons.
constexpr Fl_Color kBackground = FL_BACKGROUND_COLOR;
/// The grey one step darker than the background: a visible slider's knob, a pressed collapse button.
constexpr Fl_Color kSelection = 48;
/// The lighter grey under the charts: the histogram display and the frames of the Compressor's curves.
constexpr Fl_Color kChart = 51;
/// The selected tab of a tab row (the operator switch, the Compressor's contrast pages).
constexpr Fl_Color kTabSelection = 12;
/// The labels of the Compressor's contrast pages: white of the map's first eight colours (the switch's
/// tab row names FLTK's FL_WHITE of the colour cube; both draw the same white).
constexpr Fl_Color kPageLabel = 7;
/// Every other label: FLTK's foreground colour (black).
constexpr Fl_Color kLabel = FL_FOREGROUND_COLOR;

} // namespace orv::panelColour
