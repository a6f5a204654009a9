#pragma once

#include <string>

#include "TAttText.h"
#include "TLine.h"

/// An axis drawn along a line of the pad: the line, tick marks at optimised divisions and their
/// labels. Held by value by its users; copyable.
///
/// Divisions: ndiv = n1 + 100·n2 (+ 10000·n3, not drawn): about n1 primary divisions rounded to
/// steps of 1, 2 or 5 × 10^k inside [wmin, wmax] (Optimize), each split into about n2 secondary
/// ones, with secondary ticks continued out to both ends of the axis. A negative ndiv takes n1
/// and n2 as they are.
///
/// Options (chopt): '+' ticks on the left of the axis's direction (above a left-to-right axis,
/// left of an upward one), '-' on the right, both with "+-"; labels go on the other side, or the
/// same side with '='; 'C' centres the labels of a vertical axis on their anchor; 'G' makes the
/// axis logarithmic (wmin > 0): decade ticks labelled "1", "10" or "10^{n}", with ticks at 2…9
/// times each decade; 'U' draws no labels. Other letters ("S", "D", "H") change nothing here.
///
/// Tick lengths are the tick size (0.03), half and a quarter of it times the axis length in pad
/// fractions. Labels: the label offset along the axis's normal in pad fractions, the label size
/// as a fraction of the pad's smaller side, text without trailing zeros, without a trailing point
/// and never "-0", written with '.' whatever the locale.
///
/// Host thread only.
class TGaxis : public TLine, public TAttText {
public:
    /// A zero-length axis: ends (0, 0), values 0 … 0, 510 divisions, no option, label offset
    /// 0.005, size 0.04, font 62, colour 1, tick size 0.03.
    TGaxis();
    TGaxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax, Double_t wmin, Double_t wmax,
           Int_t ndiv = 510, Option_t* chopt = "", Double_t gridlength = 0);

    const char* ClassName() const override { return "TGaxis"; }

    /// PaintAxis with the axis's own ends, values, divisions and option.
    void Paint(Option_t* option = "") override;
    /// Paints an axis from (xmin, ymin) to (xmax, ymax) in pad coordinates, valued wmin at the
    /// first end and wmax at the second. Order sent to the back end: GetCharacterUp (never
    /// restored), SetClipOFF, the line attributes, the axis line, the ticks in increasing value,
    /// SetCharacterUp(0, 1), then each label. A zero-length axis is reported and draws nothing.
    virtual void PaintAxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax, Double_t wmin,
                           Double_t wmax, Int_t ndiv, Option_t* chopt = "", Double_t gridlength = 0);

    /// Divisions of [a1, a2] into about nold steps of 1, 2 or 5 × 10^k: the first and last
    /// division inside the interval (to 10^−4 of a step), their count and the step.
    static void Optimize(Double_t a1, Double_t a2, Int_t nold, Double_t& binLow, Double_t& binHigh,
                         Int_t& nbins, Double_t& binWidth);

    void SetNdivisions(Int_t ndiv) { fNdiv = ndiv; }
    Int_t GetNdiv() const { return fNdiv; }
    void SetOption(Option_t* option = "") { fChopt = option ? option : ""; }
    const char* GetOption() const { return fChopt.c_str(); }
    void SetLabelOffset(Float_t offset) { fLabelOffset = offset; }
    void SetLabelSize(Float_t size) { fLabelSize = size; }
    void SetLabelFont(Int_t font) { fLabelFont = font; }
    void SetLabelColor(Int_t color) { fLabelColor = color; }
    void SetTickSize(Float_t size) { fTickSize = size; }
    Float_t GetLabelOffset() const { return fLabelOffset; }
    Float_t GetLabelSize() const { return fLabelSize; }
    Int_t GetLabelFont() const { return fLabelFont; }
    Int_t GetLabelColor() const { return fLabelColor; }
    Float_t GetTickSize() const { return fTickSize; }
    void SetWmin(Double_t wmin) { fWmin = wmin; }
    void SetWmax(Double_t wmax) { fWmax = wmax; }
    Double_t GetWmin() const { return fWmin; }
    Double_t GetWmax() const { return fWmax; }

private:
    Double_t fWmin = 0;
    Double_t fWmax = 0;
    Double_t fGridLength = 0;
    Int_t fNdiv = 510;
    Int_t fLabelColor = 1;
    Int_t fLabelFont = 62;
    Float_t fLabelOffset = 0.005f;
    Float_t fLabelSize = 0.04f;
    Float_t fTickSize = 0.03f;
    std::string fChopt;
};
