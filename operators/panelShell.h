#pragma once

#include <functional>

class Fl_Group;
class Fl_Scroll;
class Orv_Input_Slider;
namespace fltk {
class Fl_Button;
class Fl_Pack;
} // namespace fltk

// The scaffolding that the three operator panels share: the controls' look and the frame around the
// post-processing block. Host (toolkit) thread only.
namespace orv {

/// Gives an operator control the panels' common look: 12-point label right of the control, committed on
/// release, a horizontal slider and a field in down boxes. Ranges, steps and values stay the caller's.
void styleOperatorControl(Orv_Input_Slider& control);

/// The range and step of both valuators of a control (the field and the slider are always set alike).
void setControlRange(Orv_Input_Slider& control, double minimum, double maximum, double step);

/// Both valuators of a control to v. No signal.
void setControlValue(Orv_Input_Slider& control, double v);

/// The frame of one operator panel around the post-processing block, in panel coordinates.
struct PanelShellGeometry {
    int groupHeight;     ///< height of the group that holds the frame (width 416)
    int scrollX;         ///< left edge of the scroll area (width 320)
    int scrollY;         ///< top edge of the scroll area and of its outer pack
    int scrollHeight;    ///< height of the scroll area
    int packHeight;      ///< height of the outer pack (width 299, 5 pixels right of the scroll area)
    int resizableX;      ///< position of the hidden 1 × 1 box that the group resizes around
    int resizableY;      ///
    const char* tooltip; ///< tooltip of "Defaults", translated (the string is not copied)
};

/// The widgets of the frame that the panel keeps.
struct PanelShell {
    fltk::Fl_Button* defaultsButton = nullptr;
    ::Fl_Scroll* scroll = nullptr;
    /// The "Tonemapping" section, or null for a panel without one.
    fltk::Fl_Pack* toneMappingPack = nullptr;
};

/// Builds the frame of an operator panel inside `panel`, which must be the current group (as the base
/// constructor leaves it), and moves `postProcessing` into it. Order of the children: the frame group
/// (0, 0, 416, groupHeight, label centred) holding a hidden etched divider, "Defaults" (10, 10, 70, 20),
/// a visible divider at y 38, the vertical scroll area with its outer vertical pack (spacing 20, margins
/// 15 and 5), and the hidden "resizable" box.
///
/// With `toneMappingControls` set, the outer pack first gets the "Tonemapping" section: a horizontal
/// pack (scrollX + 5, scrollY + 25, 295, 373), 14-point label top left, margins 10, holding one
/// vertical pack (margins 8, spacing 7) that is the current group while `toneMappingControls` builds
/// the operator's controls. The post-processing block follows. The panel's own looks are set and the
/// panel becomes its own resizable; the panel stays the current group (the caller ends it).
PanelShell buildPanelShell(::Fl_Group& panel, ::Fl_Group& postProcessing, const PanelShellGeometry& geometry,
                           const std::function<void()>& toneMappingControls);

/// The panels' resize: the group takes (x, y, w, h), then the scroll area moves so that it is centred
/// horizontally in the new rectangle, at x + (w − its width before the resize) / 2 (truncated toward
/// zero), keeping its y and size. A null `scroll` (a resize from inside the panel's constructor, before
/// the frame exists) is a plain group's resize.
void resizePanelShell(::Fl_Group& panel, ::Fl_Scroll* scroll, int x, int y, int w, int h);

} // namespace orv
