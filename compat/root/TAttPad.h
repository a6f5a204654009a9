/*
 * Holds the margins and frame look that a pad inherits. The setters just store their value,
 * without a range check or a repaint, and those for the margins are virtual so that a derived pad
 * can react. Of the frame attributes, only the fill colour and border mode have setters; the
 * others keep what the constructor took from gStyle unless a derived class writes the fields.
 */
#pragma once

#include "Rtypes.h"

/// A pad's margins (fractions of the pad) and its frame's attributes; defaults from gStyle. Same
/// thread contract as the pad.
class TAttPad {
public:
    TAttPad();
    virtual ~TAttPad() = default;

    Float_t GetBottomMargin() const { return fBottomMargin; }
    Float_t GetLeftMargin() const { return fLeftMargin; }
    Float_t GetRightMargin() const { return fRightMargin; }
    Float_t GetTopMargin() const { return fTopMargin; }
    virtual void SetBottomMargin(Float_t margin) { fBottomMargin = margin; }
    virtual void SetLeftMargin(Float_t margin) { fLeftMargin = margin; }
    virtual void SetRightMargin(Float_t margin) { fRightMargin = margin; }
    virtual void SetTopMargin(Float_t margin) { fTopMargin = margin; }

    Color_t GetFrameFillColor() const { return fFrameFillColor; }
    Style_t GetFrameFillStyle() const { return fFrameFillStyle; }
    Color_t GetFrameLineColor() const { return fFrameLineColor; }
    Style_t GetFrameLineStyle() const { return fFrameLineStyle; }
    Width_t GetFrameLineWidth() const { return fFrameLineWidth; }
    Width_t GetFrameBorderSize() const { return fFrameBorderSize; }
    Int_t GetFrameBorderMode() const { return fFrameBorderMode; }
    // The default arguments here serve calls without an argument; a new object starts with
    // gStyle's values instead.
    void SetFrameFillColor(Color_t color = 1) { fFrameFillColor = color; }
    void SetFrameBorderMode(Int_t mode = 1) { fFrameBorderMode = mode; }

protected:
    Float_t fLeftMargin;
    Float_t fRightMargin;
    Float_t fBottomMargin;
    Float_t fTopMargin;
    Color_t fFrameFillColor;
    Style_t fFrameFillStyle;
    Color_t fFrameLineColor;
    Style_t fFrameLineStyle;
    Width_t fFrameLineWidth;
    Width_t fFrameBorderSize;
    Int_t fFrameBorderMode;
};
