/*
 * Writes FLTK's process-wide settings, which showWindow() sets again on every call.
 */
#include "plugin/standardLook.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Tooltip.H>
#include <FL/Fl_Window.H>

namespace {

constexpr float kTooltipDelay = 1.5f; // seconds
constexpr int kTooltipSize = 12;

} // namespace

void applyStandardLook()
{
    Fl::scheme("gtk+");
    Fl::visual(FL_DOUBLE);
    Fl::get_system_colors();
    Fl_Tooltip::delay(kTooltipDelay);
    Fl_Tooltip::size(kTooltipSize);
}

void showWindow(Fl_Window* window, void*)
{
    // Must precede show(), because FLTK creates the system window with the visual chosen by then.
    applyStandardLook();
    window->show();
}
