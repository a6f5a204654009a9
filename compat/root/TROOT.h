#pragma once

#include <memory>
#include <vector>

#include "TNamed.h"

class TColor;

/// The process-wide ROOT state the program reaches through gROOT: the colour table and the batch
/// flag. Built on first use, never destroyed. Host thread only.
class TROOT : public TNamed {
public:
    TROOT();
    ~TROOT() override;

    const char* ClassName() const override { return "TROOT"; }

    /// Colour number color of the table, or null when it is not defined. The table holds ROOT's
    /// palette: 0 white, 1 black, 2–7 red, green, blue, yellow, magenta, cyan, 8 and 9 a green and
    /// a blue, 10 near-white (0.999), 11 the editor grey, 12–19 greys from 0.3 to 0.95, 20–50
    /// muted pastels, 51–100 a hue ramp from violet to red, 201–228 four shades of 1–7; the dark
    /// (n + 100) and bright (n + 150) companions are added on demand.
    TColor* GetColor(Int_t color) const;
    /// Adds color to the table under its number, replacing any colour of that number.
    void AddColor(TColor* color);

    Bool_t IsBatch() const { return fBatch; }
    void SetBatch(Bool_t batch = kTRUE) { fBatch = batch; }

    static TROOT* Instance();

private:
    void InitializeColors();

    std::vector<std::unique_ptr<TColor>> fColors;
    Bool_t fBatch = kFALSE;
};

/// The process-wide ROOT state, built on first use (safe from static initialisers).
#define gROOT (TROOT::Instance())
