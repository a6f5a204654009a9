#pragma once

#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Widget.h"

/// The maker's documentation page that "Learn More" opens: the maker's web host followed by the page's
/// path.
constexpr const char* kDocumentationPage = "https://nimbrel.org/documentation/compress_dynamic_range_e.php";

/// The About box: the plug-in's name, version and a short description over an invisible button that
/// covers the whole window, and a "Learn More" button. The window is modal; `DoAbout()` runs its loop.
///
/// The three widgets are set once by the constructor and belong to the window (it deletes them).
/// Both buttons keep the toolkit's default callback, so they reach the loop through
/// `Fl::readqueue()`: "Learn More" when it is released, the covering button on the press.
///
/// Host thread only.
class AboutWindow : public fltk::Fl_Double_Window {
public:
    /// The box at a position left to the window system, w × h, then its content (`_AboutWindow()`).
    AboutWindow(int w, int h, const char* label = nullptr);
    /// The same at (x, y).
    AboutWindow(int x, int y, int w, int h, const char* label = nullptr);

    /// Invisible, covering the whole box (330 × 205): a press anywhere but on "Learn More" queues it.
    fltk::Fl_Button* closeButton = nullptr;
    /// "Learn More" at (55, 170, 80, 20).
    fltk::Fl_Button* learnMoreButton = nullptr;
    /// "Version 3.0.1" below the title.
    fltk::Fl_Box* versionBox = nullptr;

private:
    /// Builds the content: flat background, the covering button, "Learn More", the title in bold 14,
    /// the version, "Brief description:" and its four lines (labels right of 55 × 20 boxes at x 0),
    /// all texts translated, label size 12; then makes the window modal.
    void _AboutWindow();
};
