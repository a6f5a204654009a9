#pragma once

#include <FL/Enumerations.H>

#include "toolkit/charts/Fl_TPad.h"
#include "toolkit/widgets/Histogram.h"

/// Shows one histogram record in a chart pad, in one of two drawing modes:
/// - drawing mode 1 (the operator panels): histogram() rebins the record into a ROOT `TH1D` of one
///   bin per two pixels of the widget over [`xMin`, `xMax`], normalised to a largest bin of 1, and
///   ROOT draws it as a filled outline with a linear or logarithmic vertical axis (`axisScale`);
/// - drawing mode 0: draw() paints its own columns with FLTK, one per pixel of the box's inner
///   area, heights scaled by the square root of the counts, optionally under two highlighted x
///   ranges; the x axis is the record's own units (`xAxisMode` 1) or 2 to the power of them.
///
/// The members are plain values that the owner sets directly. A change of `axisScale`, `xMin` or
/// `xMax` reaches drawing mode 1 at the next histogram() call. The record stays with its owner and
/// must outlive its display (or be replaced first).
///
/// Left open and decided here: in drawing mode 1 a record whose rebinned histogram is all zero (or
/// `xMax` not above `xMin`) draws no histogram, only the pad.
///
/// Like every ROOT object it is allocated through TObject's allocator. Toolkit thread only.
class Orv_Histogram_Display : public Fl_TPad {
public:
    /// Vertical axis of the ROOT drawing.
    enum AxisScale { kLinear = 0, kLogarithmic = 1 };

    /// An x range in the record's units, shown darkened when on.
    struct Highlight {
        bool on = false;
        double from = 0.0;
        double to = 0.0;
    };

    /// The pad (x, y, w, h, label), hollow, with ROOT's four pad margins 0 so that ROOT's axes and
    /// frame reach the pad's edges; no record. The shared canvas must be ROOT's current pad.
    Orv_Histogram_Display(int x, int y, int w, int h, const char* label = nullptr);
    Orv_Histogram_Display(const Orv_Histogram_Display&) = delete;
    Orv_Histogram_Display& operator=(const Orv_Histogram_Display&) = delete;

    const char* ClassName() const override { return "Orv_Histogram_Display"; }

    /// Shows record (not owned; null shows none). In drawing mode 1 the pad is cleared and, when
    /// there is a record and `xMax` > `xMin`, gets the rebinned, normalised histogram (owned by the
    /// pad, deleted at its next clear); otherwise only a redraw is asked for.
    void histogram(Histogram<double>* record);
    /// The record shown, or null.
    Histogram<double>* histogram() const { return shownRecord; }

    /// The x range shown, in the record's units.
    double xMin = 0.0;
    double xMax = 1.0;
    /// Added to the range and the highlight bounds when columns are drawn in the record's units.
    double xOffset = 0.0;
    /// A darkened band over the full height.
    Highlight bandHighlight;
    /// A darkened 2-pixel strip along the bottom; columns then end 4 pixels above the bottom row.
    Highlight stripHighlight;
    /// Kept for the owner; never drawn.
    Highlight spareHighlight;
    /// Colour of the columns drawn with FLTK.
    Fl_Color columnColour = FL_DARK_BLUE;
    /// 1: columns in the record's units; any other value: on the exponential axis.
    int xAxisMode = 1;
    /// An AxisScale: 0 linear, 1 logarithmic vertical axis of the ROOT drawing.
    int axisScale = kLinear;
    /// 1: ROOT draws the rebinned histogram; 0: the widget draws its own columns.
    int drawingMode = 0;

protected:
    /// Box and label (unless only a child is damaged), the highlights and FLTK columns of drawing
    /// mode 0, then ROOT paints the pad over them.
    void draw() override;

private:
    void drawColumns(int X, int Y, int W, int H, double lo, double hi);
    void drawExponentialColumns(int X, int Y, int W, int H);

    Histogram<double>* shownRecord = nullptr;
};
