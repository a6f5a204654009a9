#pragma once

#include "TObject.h"

/// The ROOT application object. The first one made becomes gApplication; another one made while
/// it exists is reported and stays inactive. Host thread only.
class TApplication : public TObject {
public:
    /// argc and argv are not read (the program passes nulls); options likewise.
    TApplication(const char* appClassName, Int_t* argc, char** argv, void* options = nullptr,
                 Int_t numOptions = 0);
    ~TApplication() override;

    const char* ClassName() const override { return "TApplication"; }
};

/// The active application, or null. A plain pointer, so it is null before any initialiser runs.
extern TApplication* gApplication;
