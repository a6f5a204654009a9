#pragma once

#include <memory>

class TApplication;
class TCanvas;
class TGFltk;

/// The chart bridge's start-up: makes sure a ROOT application exists, installs the FLTK graphics back
/// end TGFltk as ROOT's graphics interface, and creates the one embedded canvas "myCanvas" that every
/// chart pad hangs under.
///
/// The one instance is `tapp`, built by static initialisation when the program or plug-in is loaded
/// and destroyed when it is unloaded. Builds no window and needs no display: the back end draws only
/// inside a pad widget's draw(). When ROOTSYS is not set, it is set to the bundle's
/// Contents/Resources, so that the chart font is found at "$(ROOTSYS)/fonts".
///
/// Host (toolkit) thread only.
class Fl_TApplication {
public:
    /// When no ROOT application exists: the application "RootApp" and the back end "Fltk", installed
    /// for every thread. Always: the shared canvas of 10 × 10 pixels, which becomes ROOT's current pad.
    Fl_TApplication();
    Fl_TApplication(const Fl_TApplication&) = delete;
    Fl_TApplication& operator=(const Fl_TApplication&) = delete;
    /// Deletes the canvas, then the back end (which reinstalls ROOT's batch back end) and the
    /// application, each only if this object made it.
    ~Fl_TApplication();

    /// The shared embedded canvas (owned).
    TCanvas* canvas() const { return sharedCanvas.get(); }

private:
    struct RootDeleter {
        void operator()(TApplication* p) const;
        void operator()(TGFltk* p) const;
        void operator()(TCanvas* p) const;
    };

    // Destroyed in reverse order: canvas, back end, application.
    std::unique_ptr<TApplication, RootDeleter> application;
    std::unique_ptr<TGFltk, RootDeleter> backEnd;
    std::unique_ptr<TCanvas, RootDeleter> sharedCanvas;
};

/// The process-wide chart bridge, built at load (static initialisation) before any chart widget.
extern Fl_TApplication tapp;
