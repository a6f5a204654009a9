#include <memory>

#include <FL/Enumerations.H>
#include <FL/Fl.H>

#include "image/utilities/platformUtilities.h"
#include "plugin/AboutWindow.h"
#include "plugin/PluginMain.h"
#include "plugin/standardLook.h"

namespace {

constexpr int kWidth = 330;
constexpr int kHeight = 205;

} // namespace

void DoAbout()
{
    std::unique_ptr<AboutWindow> window = std::make_unique<AboutWindow>(kWidth, kHeight);
    window->position((Fl::w() - kWidth) / 2, (Fl::h() - kHeight) / 3);
    window->learnMoreButton->take_focus();

    applyStandardLook();

    window->show();
    for (;;) {
        Fl::wait();
        Fl_Widget* pressed = Fl::readqueue();
        if (pressed == window->learnMoreButton) {
            // Whether a browser could be started is not checked: the box closes in any case.
            orv::openURLInBrowser(kDocumentationPage);
            break;
        }
        if (pressed == window->closeButton) {
            break;
        }
        // The close box and Escape run the window's default callback, which hides it.
        if (!window->shown()) {
            break;
        }
    }
    window->hide();
}
