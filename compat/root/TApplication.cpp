#include "TApplication.h"

#include "TROOT.h"

TApplication* gApplication = nullptr;

TApplication::TApplication(const char*, Int_t*, char**, void*, Int_t)
{
    if (gApplication) {
        Error("TApplication", "only one instance of TApplication allowed");
        return;
    }
    gApplication = this;
    // The colour table is built here at the latest, as graphics start with the application.
    gROOT->GetColor(0);
}

TApplication::~TApplication()
{
    if (gApplication == this) {
        gApplication = nullptr;
    }
}
