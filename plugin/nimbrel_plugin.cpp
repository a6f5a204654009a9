#include "plugin/nimbrel_plugin.h"

#include <libintl.h>

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>

#include "operators/NimbrelUI.h"
#include "plugin/OrvPSImageUI.h"
#include "plugin/standardLook.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Light_Button.h"
#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Return_Button.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Output.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

namespace {

// A light grey of the toolkit's grey ramp: the zoom percentage's field.
constexpr Fl_Color kZoomFieldColour = 51;
constexpr int kButtonLabelSize = 12;
constexpr int kOperatorAreaWidth = 330;

template <class Button>
Button* addButton(Button* button, const char* tooltip)
{
    button->tooltip(tooltip);
    button->labelsize(kButtonLabelSize);
    return button;
}

// The controller whose dialog takes Return as OK, and the event dispatch that was there before.
nimbrel_plugin* returnTaker = nullptr;
Fl_Event_Dispatch previousDispatch = nullptr;

// Return and Enter press OK wherever the keyboard focus is in the dialog, except in a text field, which
// commits its value with them. The toolkit would otherwise hand them to the focused control's groups,
// which move the focus to the next control instead.
int dispatchEvent(int event, Fl_Window* window)
{
    if (event == FL_KEYBOARD && returnTaker != nullptr && window == returnTaker->dialogWindow &&
        (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter) &&
        !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META) &&
        dynamic_cast<Fl_Input_*>(Fl::focus()) == nullptr) {
        return returnTaker->okButton->handle(FL_SHORTCUT);
    }
    return previousDispatch ? previousDispatch(event, window) : Fl::handle_(event, window);
}

} // namespace

nimbrel_plugin::nimbrel_plugin()
{
    dialogWindow = new fltk::Fl_Double_Window(1000, 665, gettext("Nimbrel Plug-In 3.0.1"));
    dialogWindow->callback(cb_dialog, this);

    // Pack A: the buttons, the navigator with the zoom, and the document options below them.
    controlPack = new fltk::Fl_Pack(5, 5, 400, 200);
    controlPack->box(FL_FLAT_BOX);
    controlPack->spacing = 10;
    {
        auto* packB = new fltk::Fl_Pack(5, 5, 340, 135);
        packB->type(fltk::Fl_Pack::HORIZONTAL);
        packB->spacing = 5;
        {
            auto* packC = new fltk::Fl_Pack(5, 5, 80, 95);
            packC->spacing = 5;
            okButton = new fltk::Fl_Return_Button(5, 5, 80, 20, gettext("OK"));
            addButton(okButton,
                      gettext("Execute the active tone mapping operator. Save parameter settings."));
            cancelButton = addButton(new fltk::Fl_Button(5, 30, 80, 20, gettext("Cancel")),
                                     gettext("Quit. Do not execute the active tone mapping operator. Do not "
                                             "save parameter settings."));
            defaultsButton = addButton(new fltk::Fl_Button(5, 55, 80, 20, gettext("Defaults")),
                                       gettext("Resets all parameters to their default values."));
            loadButton = new fltk::Fl_Light_Button(5, 80, 80, 20, gettext("Load"));
            loadButton->tooltip(gettext("If switched on use saved parameter settings on next plug-in "
                                        "invocation. Otherwise use default settings."));
            loadButton->labelsize(kButtonLabelSize);
            loadButton->align(FL_ALIGN_CENTER);
            packC->end();
        }
        navigatorView = new OrvPSImageNavigator(95, 5, 215, 130);
        navigatorView->box(FL_DOWN_BOX);
        navigatorView->color(FL_BACKGROUND_COLOR);
        navigatorView->selection_color(FL_BACKGROUND_COLOR);
        navigatorView->labeltype(FL_NORMAL_LABEL);
        navigatorView->labelfont(0);
        navigatorView->labelsize(14);
        navigatorView->align(FL_ALIGN_CENTER);
        navigatorView->when(FL_WHEN_RELEASE);
        {
            auto* zoomPack = new fltk::Fl_Pack(25, 10, 320, 130);
            scaleOutput = new fltk::Fl_Value_Output(320, 10, 25, 20);
            scaleOutput->tooltip(gettext("Image scaling factor in percent."));
            scaleOutput->box(FL_DOWN_BOX);
            scaleOutput->color(kZoomFieldColour);
            scaleOutput->labelsize(kButtonLabelSize);
            scaleOutput->range(10, 100);
            scaleOutput->step(1);
            scaleOutput->value(100);
            scaleOutput->textsize(11);
            scaleOutput->align(FL_ALIGN_CENTER);
            scaleValuator = new fltk::Fl_Slider(320, 30, 25, 90);
            scaleValuator->type(FL_VERT_SLIDER);
            scaleValuator->tooltip(gettext("Scale image."));
            scaleValuator->labelsize(kButtonLabelSize);
            scaleValuator->range(1, 10);
            scaleValuator->step(1);
            scaleValuator->value(1);
            scaleValuator->when(FL_WHEN_RELEASE);
            fitButton = addButton(new fltk::Fl_Button(320, 120, 25, 20, gettext("Fit")),
                                  gettext("Fit image to Preview."));
            zoomPack->end();
        }
        packB->end();
    }
    {
        auto* packD = new fltk::Fl_Pack(10, 25, 70, 140);
        packD->type(fltk::Fl_Pack::HORIZONTAL);
        auto* spacer = new ::Fl_Box(30, 30, 50, 16);
        spacer->deactivate();
        documentOptions = new OrvPSImageUI(10, 149, 30, 16);
        documentOptions->box(FL_NO_BOX);
        documentOptions->labelfont(0);
        documentOptions->labelsize(14);
        documentOptions->align(FL_ALIGN_CENTER);
        documentOptions->when(FL_WHEN_RELEASE);
        packD->end();
    }
    controlPack->end();

    operatorSwitch = new NimbrelUI(5, 200, 416, 460);
    operatorSwitch->box(FL_NO_BOX);
    operatorSwitch->align(FL_ALIGN_TOP);
    operatorSwitch->labelsize(14);
    operatorSwitch->when(FL_WHEN_RELEASE);
    operatorSwitch->resize(operatorSwitch->x(), operatorSwitch->y(), kOperatorAreaWidth, operatorSwitch->h());

    auto* panelFrame = new ::Fl_Box(5, 225, kOperatorAreaWidth, 435);
    panelFrame->box(FL_DOWN_FRAME);

    previewView = new OrvPSImageScroll(340, 5, 655, 655);
    previewView->box(FL_DOWN_BOX);
    previewView->labelsize(14);
    previewView->align(FL_ALIGN_CENTER);
    previewView->when(FL_WHEN_RELEASE);

    // On enlarging, the preview and the operator area grow; everything else keeps its place.
    auto* growth = new ::Fl_Box(988, 653, 1, 1);
    growth->hide();
    growth->deactivate();
    dialogWindow->resizable(growth);

    dialogWindow->end();
    dialogWindow->set_modal();
    // The packs lay their children out and fit themselves to them.
    controlPack->resize(controlPack->x(), controlPack->y(), controlPack->x(), controlPack->y());
    if (returnTaker == nullptr) {
        returnTaker = this;
        previousDispatch = Fl::event_dispatch();
        Fl::event_dispatch(dispatchEvent);
    }

    navigatorImage = new orv::Image();
    displayBuffer = new vigra::BasicImage<vigra::RGBValue<float>>();
    previewView->image = displayBuffer;
}

nimbrel_plugin::~nimbrel_plugin()
{
    if (returnTaker == this) {
        Fl::event_dispatch(previousDispatch);
        returnTaker = nullptr;
        previousDispatch = nullptr;
    }
    delete navigatorImage;
    delete displayBuffer;
    delete dialogWindow;
    delete displayTransform;
}

void nimbrel_plugin::cb_dialog(Fl_Widget* window, void* controller)
{
    static_cast<nimbrel_plugin*>(controller)->cb_dialog_i(window, nullptr);
}

void nimbrel_plugin::cb_dialog_i(Fl_Widget*, void*)
{
    Fl_Widget::default_callback(cancelButton, nullptr);
}

void nimbrel_plugin::showDialog()
{
    showWindow(dialogWindow, nullptr);
    // OK takes the keyboard focus once the window is shown: asked for earlier, the toolkit maps the
    // window at once on X11 (under a window manager without the EWMH focus request), and the silent
    // render builds this dialog too; and a focus given to a hidden window is dropped by the next
    // widget that is hidden or deactivated.
    okButton->take_focus();
}

void nimbrel_plugin::defaultGeometry()
{
    dialogWindow->resize(dialogWindow->x(), dialogWindow->y(), 1000, 665);
    dialogWindow->size_range(1000, 665, 0, 0, 0, 0, 0);
}

void nimbrel_plugin::redrawViews()
{
    controlPack->redraw();
    previewView->redraw();
}
