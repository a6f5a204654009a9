#include "toolkit/charts/Fl_TApplication.h"

#include <stdlib.h>

#include <string>

#include "TApplication.h"
#include "TCanvas.h"
#include "TError.h"
#include "TStyle.h"
#include "TVirtualX.h"

#include "image/utilities/platformUtilities.h"
#include "toolkit/charts/TGFltk.h"

Fl_TApplication tapp;

namespace {

/// ROOTSYS, when unset, becomes the bundle's resources folder, where the chart font is shipped.
void setDefaultRootSys()
{
    if (getenv("ROOTSYS")) {
        return;
    }
    std::string bundle;
    orv::getBundlePath(bundle);
    if (!bundle.empty()) {
        setenv("ROOTSYS", (bundle + "/Contents/Resources").c_str(), 0);
    }
}

} // namespace

void Fl_TApplication::RootDeleter::operator()(TApplication* p) const
{
    delete p;
}

void Fl_TApplication::RootDeleter::operator()(TGFltk* p) const
{
    delete p;
}

void Fl_TApplication::RootDeleter::operator()(TCanvas* p) const
{
    delete p;
}

Fl_TApplication::Fl_TApplication()
{
    setDefaultRootSys();
    if (!gApplication) {
        application.reset(new TApplication("RootApp", nullptr, nullptr));
        // This runs when the program starts, long before a chart draws; a missing chart font is
        // reported when text is drawn (the text engine looks for it again then), not by every process
        // that merely loads the charts (a test listing, an About box).
        const Int_t ignoreLevel = gErrorIgnoreLevel;
        gErrorIgnoreLevel = kError + 1;
        backEnd.reset(new TGFltk("Fltk", "ROOT interface to Fltk"));
        gErrorIgnoreLevel = ignoreLevel;
        gVirtualX = backEnd.get();
        // Every thread sees the installed back end, not a per-thread one.
        gPtr2VirtualX = nullptr;
    }
    // Flat pads: the charts draw with fill style 0, on which raised bevels would show as black outlines
    // doubling the plotting area's edges.
    gStyle->SetPadBorderMode(0);
    sharedCanvas.reset(new TCanvas("myCanvas", 10, 10, 0));
}

Fl_TApplication::~Fl_TApplication() = default;
