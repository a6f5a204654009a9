#include "operators/panelShell.h"

#include <libintl.h>

#include <FL/Enumerations.H>
#include <FL/Fl_Scroll.H>

#include "operators/panelColours.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/fltk/Fl_Widget.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

namespace orv {

namespace {

/// Width of every panel's frame group and of its dividers.
constexpr int kShellWidth = 416;
/// Width of the scroll area and of the outer pack inside it (5 pixels in).
constexpr int kScrollWidth = 320;
constexpr int kOuterPackWidth = 299;
constexpr int kOuterPackInset = 5;
/// The "Tonemapping" section: 25 pixels below the top of the outer pack, 295 × 373.
constexpr int kSectionDrop = 25;
constexpr int kSectionWidth = 295;
constexpr int kSectionHeight = 373;

/// A 2-pixel etched line at y: a raised and a sunken line of 416 × 1. The labels name the parts; none
/// is shown.
fltk::Fl_Group* divider(int y)
{
    fltk::Fl_Group* group = new fltk::Fl_Group(0, y, kShellWidth, 2, "divider");
    group->labeltype(FL_NO_LABEL);
    fltk::Fl_Box* down = new fltk::Fl_Box(0, y, kShellWidth, 1, "down");
    down->box(FL_THIN_UP_BOX);
    down->labeltype(FL_NO_LABEL);
    fltk::Fl_Box* up = new fltk::Fl_Box(0, y + 1, kShellWidth, 1, "up");
    up->box(FL_THIN_DOWN_BOX);
    up->labeltype(FL_NO_LABEL);
    group->end();
    return group;
}

/// The "Tonemapping" section at (x, y) with `controls` built inside its vertical pack.
fltk::Fl_Pack* toneMappingSection(int x, int y, const std::function<void()>& controls)
{
    fltk::Fl_Pack* section = new fltk::Fl_Pack(x, y, kSectionWidth, kSectionHeight, gettext("Tonemapping"));
    section->type(fltk::Fl_Pack::HORIZONTAL);
    section->labelfont(0);
    section->labelsize(14);
    section->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
    section->leading_margin = 10;
    section->trailing_margin = 10;
    {
        fltk::Fl_Pack* inner = new fltk::Fl_Pack(x, y, kSectionWidth, kSectionHeight);
        inner->leading_margin = 8;
        inner->trailing_margin = 8;
        inner->spacing = 7;
        inner->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
        controls();
        inner->end();
    }
    section->end();
    return section;
}

} // namespace

void styleOperatorControl(Orv_Input_Slider& control)
{
    control.labeltype(FL_NORMAL_LABEL);
    control.labelfont(0);
    control.labelsize(12);
    control.labelcolor(panelColour::kLabel);
    control.align(FL_ALIGN_RIGHT);
    control.when(FL_WHEN_RELEASE);
    fltk::Fl_Value_Input* field = control.input();
    fltk::Fl_Slider* slider = control.slider();
    slider->type(FL_HOR_SLIDER);
    field->box(FL_DOWN_BOX);
    slider->box(FL_DOWN_BOX);
    slider->color(panelColour::kBackground);
    slider->selection_color(panelColour::kSelection);
    field->textsize(12);
}

void setControlRange(Orv_Input_Slider& control, double minimum, double maximum, double step)
{
    fltk::Fl_Value_Input* field = control.input();
    fltk::Fl_Slider* slider = control.slider();
    field->minimum(minimum);
    slider->minimum(minimum);
    field->maximum(maximum);
    slider->maximum(maximum);
    field->step(step);
    slider->step(step);
}

void setControlValue(Orv_Input_Slider& control, double v)
{
    control.input()->value(v);
    control.slider()->value(v);
}

PanelShell buildPanelShell(::Fl_Group& panel, ::Fl_Group& postProcessing, const PanelShellGeometry& geometry,
                           const std::function<void()>& toneMappingControls)
{
    panel.box(FL_NO_BOX);
    panel.color(panelColour::kBackground);
    panel.selection_color(panelColour::kBackground);
    panel.labeltype(FL_NO_LABEL);
    panel.labelfont(0);
    panel.labelsize(14);
    panel.labelcolor(panelColour::kLabel);
    panel.align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    panel.when(FL_WHEN_RELEASE);

    PanelShell shell;
    fltk::Fl_Group* frame = new fltk::Fl_Group(0, 0, kShellWidth, geometry.groupHeight);
    // A group's own default puts its label on top; the frame has none, and keeps it centred.
    frame->align(FL_ALIGN_CENTER);
    {
        divider(0)->hide();

        fltk::Fl_Button* defaults = new fltk::Fl_Button(10, 10, 70, 20, gettext("Defaults"));
        defaults->tooltip(geometry.tooltip);
        defaults->box(FL_DOWN_BOX);
        defaults->down_box(FL_UP_BOX);
        // Drawn raised (the down box) while its value is 1; it sinks while pressed.
        defaults->value(1);
        defaults->labelsize(12);
        defaults->align(FL_ALIGN_INSIDE);
        shell.defaultsButton = defaults;

        divider(38);

        ::Fl_Scroll* scroll =
            new ::Fl_Scroll(geometry.scrollX, geometry.scrollY, kScrollWidth, geometry.scrollHeight);
        scroll->type(::Fl_Scroll::VERTICAL);
        {
            const int packX = geometry.scrollX + kOuterPackInset;
            fltk::Fl_Pack* outer =
                new fltk::Fl_Pack(packX, geometry.scrollY, kOuterPackWidth, geometry.packHeight);
            outer->spacing = 20;
            outer->leading_margin = 15;
            outer->trailing_margin = 5;
            if (toneMappingControls) {
                shell.toneMappingPack =
                    toneMappingSection(packX, geometry.scrollY + kSectionDrop, toneMappingControls);
            }
            outer->add(postProcessing);
            outer->end();
        }
        scroll->end();
        shell.scroll = scroll;

        fltk::Fl_Box* resizable =
            new fltk::Fl_Box(geometry.resizableX, geometry.resizableY, 1, 1, gettext("resizable"));
        resizable->labeltype(FL_NO_LABEL);
        resizable->hide();
        frame->resizable(resizable);
    }
    frame->end();
    panel.resizable(&panel);
    return shell;
}

void resizePanelShell(::Fl_Group& panel, ::Fl_Scroll* scroll, int x, int y, int w, int h)
{
    if (scroll == nullptr) {
        panel.::Fl_Group::resize(x, y, w, h);
        return;
    }
    // The resizable box lies right of the scroll area, so the group keeps the scroll area's width.
    const int scrollWidth = scroll->w();
    panel.::Fl_Group::resize(x, y, w, h);
    scroll->position(x + (w - scrollWidth) / 2, scroll->y());
}

} // namespace orv
