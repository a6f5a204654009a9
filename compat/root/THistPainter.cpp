/*
 * Draws a histogram as a line through its bin centres, optionally filled, into the current pad.
 * Paint first gets the y range from YRange, then, unless the option holds "same", sets the pad's
 * world range so that the axis range sits inside the margins, and paints the frame. The contents
 * are converted to pad coordinates (log10 values when the pad's y is logarithmic) and handed to
 * paintGraphHist; the axes come last, over the fill. With "same" the range already in the pad is
 * used, so the drawing that sets it must come first.
 */
#include "THistPainter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "TError.h"
#include "TGaxis.h"
#include "TH1.h"
#include "TPad.h"
#include "TStyle.h"

namespace {

// Points per polyline and fill call: a long curve goes out in pieces of 50 points, each piece
// starting at the last point of the one before.
constexpr std::size_t kChunk = 50;

struct Options {
    bool same = false;
};

// Only "same" is looked for, anywhere in the text and in any case ("LSAME" counts); a null option
// reads as an empty one.
Options parseOptions(Option_t* option)
{
    std::string text = option ? option : "";
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    Options options;
    options.same = text.find("same") != std::string::npos;
    return options;
}

// The line through the bin centres, clamped to the pad's y range, with the area below it down to
// the bottom of the range filled when fill is set; points outside the pad's x range break it.
// Every bin is a point, however many bins share a pixel.
void paintGraphHist(const TH1& h, const std::vector<Double_t>& values, Double_t xmin, Double_t xmax,
                    bool fill, TPad& pad)
{
    TAttLine line(h.GetLineColor(), h.GetLineStyle(), h.GetLineWidth());
    TAttFill area(h.GetFillColor(), h.GetFillStyle());
    TAttMarker marker(h.GetMarkerColor(), h.GetMarkerStyle(), h.GetMarkerSize());
    line.Modify();
    area.Modify();
    marker.Modify();

    const Double_t bottom = pad.GetUymin(), top = pad.GetUymax();
    const Double_t left = pad.GetUxmin(), right = pad.GetUxmax();
    // Bins are taken as equally wide: 4 bins over 0 … 100 give delta 25 and centres 12.5, 37.5,
    // 62.5 and 87.5.
    const Double_t delta = (xmax - xmin) / static_cast<Double_t>(values.size());
    std::vector<Double_t> xs, ys;
    const auto emit = [&]() {
        // A lone point, such as the one carried over after a full piece, has nothing left to draw.
        if (xs.size() < 2) {
            return;
        }
        const std::size_t n = xs.size();
        // Two corners on the bottom edge close the area; it goes out before the line so that the
        // line stays on top.
        if (fill) {
            std::vector<Double_t> fx(xs), fy(ys);
            fx.push_back(xs.back());
            fy.push_back(bottom);
            fx.push_back(xs.front());
            fy.push_back(bottom);
            pad.PaintFillArea(static_cast<Int_t>(n + 2), fx.data(), fy.data());
        }
        pad.PaintPolyLine(static_cast<Int_t>(n), xs.data(), ys.data());
    };
    for (std::size_t i = 0; i < values.size(); ++i) {
        const Double_t x = (xmin + static_cast<Double_t>(i) * delta) + 0.5 * delta;
        if (x < left || x > right) {
            emit();
            xs.clear();
            ys.clear();
            continue;
        }
        xs.push_back(x);
        ys.push_back(std::min(std::max(values[i], bottom), top));
        if (xs.size() == kChunk) {
            emit();
            // The last point stays to start the next piece, so 120 visible bins go out as 50, 50
            // and 22 points without a gap.
            xs.erase(xs.begin(), xs.end() - 1);
            ys.erase(ys.begin(), ys.end() - 1);
        }
    }
    emit();
}

void paintAxes(const TH1& h, bool logy, Double_t xmin, Double_t xmax, Double_t ymin, Double_t ymax, TPad& pad)
{
    const auto configure = [](TGaxis& axis, const TAxis& from) {
        axis.SetLineColor(from.GetAxisColor());
        axis.SetLabelColor(from.GetLabelColor());
        axis.SetLabelFont(from.GetLabelFont());
        axis.SetLabelOffset(from.GetLabelOffset());
        axis.SetLabelSize(from.GetLabelSize());
        axis.SetTickSize(from.GetTickLength());
    };
    TGaxis xAxis;
    configure(xAxis, *h.GetXaxis());
    xAxis.PaintAxis(pad.GetUxmin(), pad.GetUymin(), pad.GetUxmax(), pad.GetUymin(), xmin, xmax,
                    h.GetXaxis()->GetNdivisions(), "SDH");
    TGaxis yAxis;
    configure(yAxis, *h.GetYaxis());
    // A log drawing holds its range as log10 values, but the axis is given the real ones: ymin =
    // −1 becomes 0.1.
    const Double_t low = logy ? std::pow(10.0, ymin) : ymin;
    const Double_t high = logy ? std::pow(10.0, ymax) : ymax;
    yAxis.PaintAxis(pad.GetUxmin(), pad.GetUymin(), pad.GetUxmin(), pad.GetUymax(), low, high,
                    h.GetYaxis()->GetNdivisions(), logy ? "SDH-G" : "SDH-");
}

} // namespace

Bool_t THistPainter::YRange(const TH1& h, Bool_t logy, Bool_t same, Double_t& ymin, Double_t& ymax)
{
    const Double_t margin = gStyle->GetHistTopMargin();
    // Stored limits replace the scanned ones before the range is tested and get no margin
    // afterwards; −1111 itself cannot serve as a limit.
    const bool maximumSet = h.GetMaximumStored() != -1111;
    const bool minimumSet = h.GetMinimumStored() != -1111;
    Double_t hi = -1e32, lo = 1e32;
    for (Int_t bin = h.GetXaxis()->GetFirst(); bin <= h.GetXaxis()->GetLast(); ++bin) {
        const Double_t c = h.GetBinContent(bin);
        if (c > hi) {
            hi = c;
        }
        if ((!logy || c > 0) && c < lo) {
            lo = c;
        }
    }
    if (maximumSet) {
        hi = h.GetMaximumStored();
    }
    if (minimumSet) {
        lo = h.GetMinimumStored();
    }
    // The scan admits only positive contents to lo in a log drawing, so only a stored minimum can
    // fail this test.
    if (logy && lo <= 0) {
        ::Error("THistPainter::PaintInit", "log scale requested with zero or negative argument (%f)", lo);
        return kFALSE;
    }
    // Flat contents land here: all 5 gives [0, 10] and all −3 gives [−6, 0], before the margins.
    // So does a log scan that met no positive content, as lo is still 1e32.
    if (lo >= hi) {
        if (logy) {
            if (!(hi > 0)) {
                if (!same) {
                    ::Error("THistPainter::PaintInit",
                            "log scale is requested but maximum is less or equal 0 (%f)", hi);
                }
                return kFALSE;
            }
            lo = 0.001 * hi;
        } else if (lo > 0) {
            lo = 0;
            hi *= 2;
        } else if (lo < 0) {
            hi = 0;
            lo *= 2;
        } else {
            lo = 0;
            hi = 1;
        }
    }
    if (logy) {
        // Contents from 1 to 1000 give about −0.301 … 3.278 in pad coordinates.
        lo = std::log10(lo);
        if (!minimumSet) {
            lo += std::log10(0.5);
        }
        hi = std::log10(hi);
        if (!maximumSet) {
            hi += std::log10(2 * (0.9 / 0.95));
        }
        ymin = lo;
        ymax = hi;
        return kTRUE;
    }
    // The bottom is settled first because the top margin is taken from the new span: with a margin
    // of 0.05, contents 4 … 100 give d = 4.8, so lo drops to 0 and hi becomes 105.
    if (!minimumSet) {
        const Double_t d = margin * (hi - lo);
        if (lo >= 0 && lo - d <= 0) {
            lo = 0;
        } else {
            lo -= d;
        }
    }
    if (!maximumSet) {
        hi += margin * (hi - lo);
    }
    ymin = lo;
    ymax = hi;
    return kTRUE;
}

void THistPainter::Paint(TH1& h, Option_t* option)
{
    TPad* const pad = gPad;
    if (!pad) {
        return;
    }
    const Options options = parseOptions(option);
    const bool logy = pad->GetLogy() != 0;
    Double_t ymin = 0, ymax = 0;
    if (!YRange(h, logy, options.same, ymin, ymax)) {
        return;
    }
    const TAxis& axis = *h.GetXaxis();
    const Int_t n = axis.GetNbins();
    const Double_t xmin = axis.GetBinLowEdge(1);
    const Double_t xmax = axis.GetBinLowEdge(n) + axis.GetBinWidth(n);
    if (!options.same) {
        const Double_t left = static_cast<Double_t>(pad->GetLeftMargin());
        const Double_t right = static_cast<Double_t>(pad->GetRightMargin());
        const Double_t bottom = static_cast<Double_t>(pad->GetBottomMargin());
        const Double_t top = static_cast<Double_t>(pad->GetTopMargin());
        // dxr is the world width of the whole pad: x from 0 to 100 with margins of 0.1 gives 125
        // and a pad from −12.5 to 112.5.
        const Double_t dxr = (xmax - xmin) / (1 - left - right);
        const Double_t dyr = (ymax - ymin) / (1 - bottom - top);
        pad->Range(xmin - dxr * left, ymin - dyr * bottom, xmax + dxr * right, ymax + dyr * top);
        // Must follow Range, which resets the axis range to the whole pad.
        pad->RangeAxis(xmin, ymin, xmax, ymax);
        pad->PaintPadFrame(xmin, ymin, xmax, ymax);
    }
    // Contents clamped to the y range; a log drawing takes log10, with contents below a tenth of
    // the range's bottom raised to it.
    std::vector<Double_t> values(static_cast<std::size_t>(n));
    // Keeps log10 away from zero and negative contents; the clamp below then lifts the result to
    // ymin.
    const Double_t lowest = logy ? 0.1 * std::pow(10.0, ymin) : 0;
    for (Int_t bin = 1; bin <= n; ++bin) {
        const Double_t c = h.GetBinContent(bin);
        Double_t y = 0;
        if (std::abs(ymax - ymin) > 0) {
            y = logy ? std::log10(std::max(c, lowest)) : c;
        }
        values[static_cast<std::size_t>(bin - 1)] = std::min(std::max(y, ymin), ymax);
    }
    const bool fill = h.GetFillColor() != 0 && h.GetFillStyle() != 0;
    paintGraphHist(h, values, xmin, xmax, fill, *pad);
    if (!options.same) {
        paintAxes(h, logy, xmin, xmax, ymin, ymax, *pad);
    }
}
