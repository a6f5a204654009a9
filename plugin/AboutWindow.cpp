/*
 * Lays out the fixed content of the About box; both constructors end in the same building step.
 * Widgets created there join the window as children because an FLTK window is the current group
 * from its construction until end(). Creation order matters, since it sets both the drawing order
 * and which widget is offered a mouse press first.
 */
#include "plugin/AboutWindow.h"

#include <libintl.h>

#include <FL/Enumerations.H>

namespace {

constexpr int kLabelSize = 12;
constexpr int kTitleSize = 14;

// A box whose label stands to the right of it, as the description lines are laid out.
void addRightLabel(int x, int y, int w, int h, const char* text)
{
    fltk::Fl_Box* box = new fltk::Fl_Box(x, y, w, h, text);
    box->labelsize(kLabelSize);
    // Without FL_ALIGN_INSIDE the label is drawn outside the box, starting at its right edge: x 0
    // plus width 55 puts the text at 55.
    box->align(FL_ALIGN_RIGHT);
}

} // namespace

AboutWindow::AboutWindow(int w, int h, const char* label) : fltk::Fl_Double_Window(w, h, label)
{
    _AboutWindow();
}

AboutWindow::AboutWindow(int x, int y, int w, int h, const char* label)
    : fltk::Fl_Double_Window(x, y, w, h, label)
{
    _AboutWindow();
}

void AboutWindow::_AboutWindow()
{
    box(FL_FLAT_BOX);
    color(FL_BACKGROUND_COLOR);
    labeltype(FL_NO_LABEL);

    // Created first because FLTK offers a press to the newest child first; made later, this button
    // would take the presses meant for "Learn More".
    closeButton = new fltk::Fl_Button(0, 0, 330, 205);
    closeButton->box(FL_NO_BOX);
    closeButton->down_box(FL_NO_BOX);
    closeButton->labelsize(kLabelSize);
    // Runs the callback as soon as the press changes the button's state, rather than on release.
    closeButton->when(FL_WHEN_CHANGED);

    learnMoreButton = new fltk::Fl_Button(55, 170, 80, 20, gettext("Learn More"));
    learnMoreButton->labelsize(kLabelSize);

    fltk::Fl_Box* title = new fltk::Fl_Box(0, 10, 330, 25, gettext("Nimbrel Tone Mapping Plug-In"));
    title->labelfont(FL_HELVETICA_BOLD);
    title->labelsize(kTitleSize);

    versionBox = new fltk::Fl_Box(0, 35, 330, 20, gettext("Version 3.0.1"));
    versionBox->labelsize(kLabelSize);

    addRightLabel(0, 80, 51, 20, gettext("Brief description:"));
    addRightLabel(0, 95, 55, 20, gettext("- Compresses the tonal value range"));
    addRightLabel(0, 110, 55, 20, gettext("- Enhances global and local contrast"));
    addRightLabel(0, 125, 55, 20, gettext("- Illuminates dark shadows"));
    addRightLabel(0, 140, 55, 20, gettext("- Preserves details and color information"));

    set_modal();
    end();
}
