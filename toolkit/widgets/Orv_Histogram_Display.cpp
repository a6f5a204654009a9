/*
 * Turns a histogram record into a picture along one of two paths. In drawing mode 1, setting the
 * record rebins it at once and leaves a ROOT histogram in the pad. In mode 0, setting it only asks
 * for a redraw, and draw() works the columns out from the record each time. Both paths end in the
 * pad's own drawing, which comes after the FLTK shapes.
 */
#include "toolkit/widgets/Orv_Histogram_Display.h"

#include <algorithm>
#include <cmath>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "TCanvas.h"
#include "TH1.h"

#include "toolkit/fltk/fl_draw_ext.h"

namespace {

// Share of the widget's colour in the darkened highlight colour.
constexpr float kHighlightWeight = 0.67f;
// ROOT colour index of the rebinned histogram's fill (light grey).
constexpr Color_t kFillColour = 17;

} // namespace

Orv_Histogram_Display::Orv_Histogram_Display(int x, int y, int w, int h, const char* label)
    : Fl_TPad(x, y, w, h, label)
{
    SetFillStyle(0);
    SetTopMargin(0.0f);
    SetRightMargin(0.0f);
    SetBottomMargin(0.0f);
    SetLeftMargin(0.0f);
}

void Orv_Histogram_Display::histogram(Histogram<double>* record)
{
    shownRecord = record;
    if (drawingMode != 1) {
        redraw();
        return;
    }
    SetLogy(axisScale != 0 ? 1 : 0);
    // Draw() puts the histogram into ROOT's current pad, so this pad is made current first; the
    // canvas becomes current again at the end.
    cd();
    Clear("");
    if (record && xMax > xMin) {
        TH1D* rebinned = new TH1D("Orv_Histogram_Display", "", w() / 2, xMin, xMax);
        const TH1& source = *record->hist;
        const int n = source.GetNbinsX();
        for (int i = 1; i <= n; ++i) {
            // Each source bin goes whole into the bin that holds its centre. Centres outside the
            // range land in the underflow or overflow bin, which GetMaximum() does not look at, so
            // they do not affect the scaling.
            rebinned->AddBinContent(rebinned->FindBin(source.GetBinCenter(i)), source.GetBinContent(i));
        }
        const double largest = rebinned->GetMaximum();
        if (largest > 0.0) {
            rebinned->Scale(1.0 / largest);
            // Detached from ROOT's current directory, which would otherwise hold it too, then
            // marked so that the pad's next Clear() deletes it.
            rebinned->SetDirectory(nullptr);
            rebinned->SetBit(kCanDelete);
            rebinned->SetLabelSize(0.05f, "XY");
            rebinned->SetLabelOffset(0.025f, "XY");
            rebinned->SetStats(false);
            rebinned->SetFillColor(kFillColour);
            rebinned->Draw("LF2");
        } else {
            // Nothing to normalise: an empty record shows the bare pad.
            delete rebinned;
        }
    }
    GetCanvas()->cd();
    redraw();
}

void Orv_Histogram_Display::draw()
{
    if (damage() & ~FL_DAMAGE_CHILD) {
        draw_box();
        draw_label();
    }
    if (!shownRecord || !(xMax > xMin)) {
        Fl_TPad::draw();
        return;
    }
    const int X = x() + Fl::box_dx(box());
    const int Y = y() + Fl::box_dy(box());
    const int W = w() - Fl::box_dw(box());
    const int H = h() - Fl::box_dh(box());
    if (W > 0 && H > 0) {
        if (xAxisMode == 1) {
            const double lo = xOffset + xMin;
            const double hi = xOffset + xMax;
            const double span = hi - lo;
            const Fl_Color shade = fl_color_average(color(), FL_BLACK, kHighlightWeight);
            const int B = Y + H - 1;
            for (const Highlight* hl : {&bandHighlight, &stripHighlight}) {
                if (!hl->on) {
                    continue;
                }
                // Clamping cuts a highlight to the visible range: with no offset, a range of 0 to
                // 10 and W = 200, a highlight from 5 to 20 gives left 100 and width 100. One
                // wholly outside shrinks to width 0 and is skipped.
                const double a = std::clamp(xOffset + hl->from, lo, hi);
                const double b = std::clamp(xOffset + hl->to, lo, hi);
                const int left = int(std::round(float((a - lo) / span * W)));
                const int width = int(std::round(float((b - a) / span * W)));
                if (width <= 0) {
                    continue;
                }
                if (hl == &bandHighlight) {
                    fl_draw_box(FL_FLAT_BOX, X + left, Y, width, H, shade);
                } else {
                    fl_draw_box(FL_FLAT_BOX, X + left, B - 2, width, 2, shade);
                }
            }
            if (drawingMode == 0) {
                drawColumns(X, Y, W, H, lo, hi);
            }
        } else if (drawingMode == 0) {
            drawExponentialColumns(X, Y, W, H);
        }
    }
    Fl_TPad::draw();
}

void Orv_Histogram_Display::drawColumns(int X, int Y, int W, int H, double lo, double hi)
{
    const TH1& h = *shownRecord->hist;
    const int B = Y + H - 1;
    const double step = (hi - lo) / W;
    const float e = float(h.GetXaxis()->GetXmax() - 0.1);
    // The last position lies one step before the nearer of hi and the axis end less 0.1: lo 0, hi
    // 10, W 100 and an axis ending at 8 give about 7.8.
    const double end = std::min(hi, double(e)) - step;

    // Starting at 1 keeps the divisor q at 1 or more when the range holds no counts.
    int m = 1;
    // The position runs in single precision, as the columns below do.
    for (float x = float(lo); double(x) <= end; x = float(double(x) + step)) {
        // The first pass finds the largest column sum, which the second pass scales to. A column
        // takes the whole bins from its left edge to its right edge, so neighbouring columns may
        // share a bin.
        const int b1 = h.FindBin(double(x));
        const int b2 = h.FindBin(double(x) + step);
        m = std::max(m, int(h.Integral(b1, b2)));
    }
    const int q = int(std::sqrt(double(m)));

    fltk::fl_color(columnColour, 255);
    int c = X;
    // The pixel column advances in the loop header, so a skipped position still uses up its pixel
    // and later columns stay in place.
    for (float x = float(lo); double(x) <= end; x = float(double(x) + step), ++c) {
        const int b1 = h.FindBin(double(x));
        if (b1 > h.GetNbinsX()) {
            continue;
        }
        const int b2 = shownRecord->FindBin(double(x) + step);
        if (b2 <= 0) {
            continue;
        }
        const int v = int(h.Integral(b1, b2));
        if (v <= 0 || c < X || c >= X + W) {
            continue;
        }
        const int s = int(std::sqrt(double(v)));
        if (stripHighlight.on) {
            fl_yxline(c, (B - 4) + ((5 - H) * s) / q, B - 4);
        } else {
            // Integer arithmetic on the roots: H = 101, q = 20 and v = 100 give s = 10 and a line
            // from B − 50 to B.
            fl_yxline(c, B + ((1 - H) * s) / q, B);
        }
    }
}

void Orv_Histogram_Display::drawExponentialColumns(int X, int Y, int W, int H)
{
    const TH1& h = *shownRecord->hist;
    const int B = Y + H - 1;
    // Pixels are evenly spaced in 2^x: xMin 0, xMax 4 and W = 15 give a step of 1 from 1 to 16, so
    // pixel 7 ends at 8, which is x = 3 in the record.
    const double lo2 = std::pow(2.0, xMin);
    const double hi2 = std::pow(2.0, xMax);
    const double step2 = (hi2 - lo2) / W;

    TH1D columns("e_histo", "", W, lo2, hi2);
    // k is the first record bin not yet counted, so no bin is summed twice: after a pixel ending
    // in bin 4, one ending in bin 7 sums bins 5 to 7.
    int k = shownRecord->FindBin(xMin);
    for (int i = 1; i <= W; ++i) {
        const int b = h.FindBin(std::log(i * step2 + lo2) / std::log(2.0));
        // A pixel that stays in the record bin of the pixel before adds no counts: ROOT's
        // Integral(k, k − 1) would sum from k up to the last bin instead.
        if (b != 0 && b >= k) {
            columns.SetBinContent(i, h.Integral(k, b));
            k = b + 1;
        }
    }
    // Smoothed before the maximum is taken, so the heights are scaled to the smoothed peak.
    columns.Smooth(1, 1, -1);

    fltk::fl_color(columnColour, 255);
    const double M = columns.GetMaximum();
    // Past this test S is above 0 and can divide.
    if (!(M > 0.0)) {
        return;
    }
    const double S = std::sqrt(M);
    for (int i = 1; i <= W; ++i) {
        const int c = X + i - 1;
        const double v = columns.GetBinContent(i);
        if (v > 0.0) {
            const double s = std::sqrt(v);
            if (stripHighlight.on) {
                fl_yxline(c, int((B - 4) - (H - 5) * s / S), B - 4);
            } else {
                fl_yxline(c, int(B - (H - 1) * s / S), B);
            }
        }
    }
}
