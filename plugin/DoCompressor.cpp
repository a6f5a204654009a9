#include <cstdint>
#include <cstdio>
#include <memory>

#include <FL/Fl.H>

#include "lcms.h"

#include "platform/hostapi/HostInterface.h"
#include "plugin/PluginMain.h"
#include "plugin/nimbrel_plugin.h"
#include "plugin/runFailure.h"
#include "plugin/standardLook.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Return_Button.h"

void DoCompressor()
{
    *gResult = 0;
    cmsErrorAction(LCMS_ERROR_IGNORE);
    try {
        // Heap-held: the output tables alone take 384 KB.
        const auto controller = std::make_unique<nimbrel_plugin>();
        controller->init();
        controller->updatePyramids();
        if (controller->state == 1) {
            controller->tonemapNavigator();
            controller->tonemapPreview();
            controller->finaliseNavigator();
            controller->finalisePreview();
            controller->redrawViews();
        }
        controller->showDialog();
        for (bool running = true; running;) {
            Fl::wait();
            // Every widget queued since the last look; only OK and Cancel end the loop.
            while (Fl_Widget* const pressed = Fl::readqueue()) {
                if (pressed == controller->okButton) {
                    controller->dialogWindow->hide();
                    controller->saveParams();
                    DoFilter(controller.get());
                    running = false;
                    break;
                }
                if (pressed == controller->cancelButton) {
                    controller->dialogWindow->hide();
                    *gResult = kResultUserCancelled;
                    running = false;
                    break;
                }
            }
        }
    } catch (...) {
        std::puts("exception.");
        // A run that broke off never ends as a success; a Cancel already stored stays.
        if (*gResult == kResultNoError) {
            *gResult = failureCode(std::current_exception());
        }
    }
}
