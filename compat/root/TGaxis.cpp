#include "TGaxis.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "TMath.h"
#include "TPad.h"
#include "TVirtualX.h"

namespace {

// Superscripts (the n of "10^{n}") are set at this fraction of the label size and raised by half
// the height of the base text.
constexpr Float_t kSuperscriptScale = 0.7f;

// More ticks than this on one axis means the range cannot be divided sensibly.
constexpr Double_t kMaxTicks = 100000;

bool hasOption(const std::string& chopt, char c)
{
    return chopt.find(c) != std::string::npos;
}

// Decimals needed to write multiples of step exactly (at most 15).
Int_t decimalsFor(Double_t step)
{
    const Double_t magnitude = std::abs(step);
    for (Int_t digits = 0; digits < 15; ++digits) {
        const Double_t scaled = magnitude * std::pow(10.0, digits);
        if (std::abs(scaled - std::round(scaled)) <= 1e-6 * scaled) {
            return digits;
        }
    }
    return 15;
}

// value with the given decimals, trailing zeros and point stripped, "-0" as "0"; built from
// integer digits so that no locale can change the decimal point.
std::string formatLabel(Double_t value, Int_t decimals)
{
    const Double_t scaled = value * std::pow(10.0, decimals);
    if (!(std::abs(scaled) < 9e15)) {
        char text[64];
        std::snprintf(text, sizeof text, "%g", value);
        for (char* p = text; *p; ++p) {
            if (*p == ',') {
                *p = '.';
            }
        }
        return text;
    }
    const long long units = std::llround(scaled);
    if (units == 0) {
        return "0";
    }
    std::string digits = std::to_string(units < 0 ? -units : units);
    if (decimals > 0) {
        const std::size_t d = static_cast<std::size_t>(decimals);
        if (digits.size() <= d) {
            digits.insert(0, d + 1 - digits.size(), '0');
        }
        digits.insert(digits.size() - d, 1, '.');
        while (digits.back() == '0') {
            digits.pop_back();
        }
        if (digits.back() == '.') {
            digits.pop_back();
        }
    }
    return (units < 0 ? "-" : "") + digits;
}

struct Extent {
    Int_t w;
    Int_t h;
};

Extent measure(const std::string& text)
{
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    UInt_t w = 0, h = 0;
    gVirtualX->GetTextExtent(w, h, buffer.data());
    return {static_cast<Int_t>(w), static_cast<Int_t>(h)};
}

void drawText(Int_t x, Int_t y, const std::string& text)
{
    TVirtualX* const back = gVirtualX;
    back->DrawText(x, y, back->GetTextAngle(), back->GetTextMagnitude(), text.c_str(), TVirtualX::kClear);
}

// Paints one label anchored at pixel (px, py) with the alignment of attributes: the text is
// measured at the label size (a superscript at its own size), placed by the layer itself and
// drawn bottom-left aligned (11). "10^{n}" draws "10" with a raised, smaller n. Measuring and
// drawing use the same size, so a back end that rounds sizes to whole points places what it
// measured (measuring at the size truncated to whole pixels would be a point off).
void paintLabel(TAttText attributes, Int_t px, Int_t py, const std::string& text)
{
    const Short_t align = attributes.GetTextAlign();
    attributes.SetTextAlign(11);
    attributes.Modify();
    const Float_t size = attributes.PixelSize();
    std::string base = text;
    std::string exponent;
    const std::size_t caret = text.find("^{");
    if (caret != std::string::npos && !text.empty() && text.back() == '}') {
        base = text.substr(0, caret);
        exponent = text.substr(caret + 2, text.size() - caret - 3);
    }
    const Extent baseSize = measure(base);
    Extent exponentSize{0, 0};
    const Float_t smallSize = size * kSuperscriptScale;
    if (!exponent.empty()) {
        gVirtualX->SetTextSize(smallSize);
        exponentSize = measure(exponent);
        gVirtualX->SetTextSize(size);
    }
    const Int_t raise = baseSize.h / 2;
    const Int_t width = baseSize.w + exponentSize.w;
    const Int_t height = exponent.empty() ? baseSize.h : std::max(baseSize.h, raise + exponentSize.h);
    const Int_t horizontal = align / 10;
    const Int_t vertical = align % 10;
    const Int_t x = horizontal == 2 ? px - width / 2 : horizontal == 3 ? px - width : px;
    const Int_t y = vertical == 2 ? py + height / 2 : vertical == 3 ? py + height : py;
    drawText(x, y, base);
    if (!exponent.empty()) {
        gVirtualX->SetTextSize(smallSize);
        drawText(x + baseSize.w, y - raise, exponent);
        gVirtualX->SetTextSize(size);
    }
}

struct Tick {
    Double_t value;
    Int_t level; // 0 primary, 1 secondary
};

struct Label {
    Double_t value;
    std::string text;
};

void linearDivisions(Double_t wmin, Double_t wmax, Int_t ndiv, std::vector<Tick>& ticks,
                     std::vector<Label>& labels)
{
    const bool optimise = ndiv > 0;
    if (ndiv < 0) {
        ndiv = -ndiv;
    }
    const Int_t n1 = ndiv % 100;
    const Int_t n2 = (ndiv % 10000 - n1) / 100;
    const Double_t lo = TMath::Min(wmin, wmax);
    const Double_t hi = TMath::Max(wmin, wmax);
    Double_t binLow = lo, binHigh = hi, binWidth = (hi - lo) / (n1 > 0 ? n1 : 1);
    Int_t nbins = n1 > 0 ? n1 : 1;
    if (optimise) {
        TGaxis::Optimize(lo, hi, n1, binLow, binHigh, nbins, binWidth);
    }
    Int_t subdivisions = n2 > 1 ? n2 : 1;
    if (optimise && n2 > 1 && binWidth > 0) {
        Double_t low2 = 0, high2 = 0, width2 = 0;
        TGaxis::Optimize(lo, lo + binWidth, n2, low2, high2, subdivisions, width2);
        if (subdivisions < 1) {
            subdivisions = 1;
        }
    }
    if (!(binWidth > 0)) {
        return;
    }
    const Double_t step = binWidth / subdivisions;
    const Double_t slack = 1e-6;
    const Double_t first = std::ceil((lo - binLow) / step - slack);
    const Double_t last = std::floor((hi - binLow) / step + slack);
    // Ranges the divisions cannot represent (an infinite end, or steps lost against the limits)
    // would ask for an unbounded number of ticks: such an axis gets its line only.
    if (!std::isfinite(first) || !std::isfinite(last) || last - first > kMaxTicks) {
        return;
    }
    const long long kmin = static_cast<long long>(first);
    const long long kmax = static_cast<long long>(last);
    for (long long k = kmin; k <= kmax; ++k) {
        const long long within = ((k % subdivisions) + subdivisions) % subdivisions;
        ticks.push_back({binLow + static_cast<Double_t>(k) * step, within == 0 ? 0 : 1});
    }
    // Labels only where the axis is: the optimiser's fallback for steps below 10^−200 is the
    // unit interval, far outside such an axis.
    const Int_t decimals = decimalsFor(binWidth);
    const Double_t tolerance = 1e-4 * binWidth;
    for (Int_t i = 0; i <= nbins; ++i) {
        const Double_t value = binLow + i * binWidth;
        if (value >= lo - tolerance && value <= hi + tolerance) {
            labels.push_back({value, formatLabel(value, decimals)});
        }
    }
}

void logDivisions(Double_t wmin, Double_t wmax, std::vector<Tick>& ticks, std::vector<Label>& labels)
{
    const Double_t lo = TMath::Min(wmin, wmax);
    const Double_t hi = TMath::Max(wmin, wmax);
    const Double_t slack = 1e-9 * hi;
    const Int_t first = static_cast<Int_t>(std::floor(std::log10(lo)));
    const Int_t last = static_cast<Int_t>(std::ceil(std::log10(hi)));
    for (Int_t decade = first; decade <= last; ++decade) {
        const Double_t unit = std::pow(10.0, decade);
        for (Int_t k = 1; k <= 9; ++k) {
            const Double_t value = k * unit;
            if (value < lo - slack || value > hi + slack) {
                continue;
            }
            ticks.push_back({value, k == 1 ? 0 : 1});
            if (k == 1) {
                const std::string text = decade == 0   ? "1"
                                         : decade == 1 ? "10"
                                                       : "10^{" + std::to_string(decade) + "}";
                labels.push_back({value, text});
            }
        }
    }
}

} // namespace

TGaxis::TGaxis() : TLine(0, 0, 0, 0), TAttText(11, 0, 1, 62, 0.04f) {}

TGaxis::TGaxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax, Double_t wmin, Double_t wmax,
               Int_t ndiv, Option_t* chopt, Double_t gridlength)
    : TLine(xmin, ymin, xmax, ymax), TAttText(11, 0, 1, 62, 0.04f), fWmin(wmin), fWmax(wmax),
      fGridLength(gridlength), fNdiv(ndiv), fChopt(chopt ? chopt : "")
{}

void TGaxis::Paint(Option_t*)
{
    TPad* const pad = gPad;
    if (!pad) {
        return;
    }
    PaintAxis(pad->XtoPad(fX1), pad->YtoPad(fY1), pad->XtoPad(fX2), pad->YtoPad(fY2), fWmin, fWmax, fNdiv,
              fChopt.c_str(), fGridLength);
}

void TGaxis::Optimize(Double_t a1, Double_t a2, Int_t nold, Double_t& binLow, Double_t& binHigh, Int_t& nbins,
                      Double_t& binWidth)
{
    const Double_t low = TMath::Min(a1, a2);
    Double_t high = TMath::Max(a1, a2);
    if (low == high) {
        high = low + 1;
    }
    nbins = nold;
    Int_t wanted = nold > 2 ? nold : 2;
    while (true) {
        const Double_t rough = (high - low) / static_cast<Double_t>(wanted);
        if (!(rough > 0) || rough >= static_cast<Double_t>(FLT_MAX)) {
            binLow = low;
            binHigh = high;
            binWidth = rough;
            return;
        }
        Int_t exponent = static_cast<Int_t>(std::log10(rough));
        if (exponent < -200 || exponent > 200) {
            binLow = 0;
            binHigh = 1;
            binWidth = 0.01;
            nbins = 100;
            return;
        }
        if (rough <= 1) {
            --exponent;
        }
        // The mantissa lies in (1, 10]; the tiny bias keeps a mantissa that is exactly a step
        // (2 from 0.2) from being taken as a hair above it.
        const Double_t mantissa = rough * std::pow(10.0, -exponent) - 1e-10;
        Double_t round = 1;
        if (mantissa <= 1) {
            round = 1;
        } else if (mantissa <= 2) {
            round = 2;
        } else if (mantissa <= 5) {
            round = 5;
        } else {
            round = 1;
            ++exponent;
        }
        binWidth = round * std::pow(10.0, exponent);

        Double_t q = low / binWidth;
        if (std::abs(q) > 1e9) {
            binLow = low;
            binHigh = high;
            return;
        }
        Int_t lowIndex = static_cast<Int_t>(q);
        if (q < 0) {
            --lowIndex;
        }
        binLow = binWidth * lowIndex;
        q = high / binWidth + 1.00001;
        Int_t highIndex = static_cast<Int_t>(q);
        if (q < 0) {
            --highIndex;
        }
        binHigh = binWidth * highIndex;
        nbins = highIndex - lowIndex;
        if (nold <= 5) {
            // One division is asked for: widen the step until one covers the interval.
            if (nold <= 1 && nbins != 1) {
                binWidth *= 2;
                nbins = 1;
            }
            break;
        }
        if (2 * nbins == nold) {
            ++wanted;
            continue;
        }
        break;
    }
    // The bounds above enclose the interval; bring each end inside unless it is (to 10^−4 of a
    // step) already on the interval's end.
    const Double_t savedLow = binLow, savedHigh = binHigh;
    const Int_t savedBins = nbins;
    const Double_t tolerance = binWidth * 0.0001;
    if (low - binLow >= tolerance) {
        binLow += binWidth;
        --nbins;
    }
    if (binHigh - high >= tolerance) {
        binHigh -= binWidth;
        --nbins;
    }
    if (binLow >= binHigh) {
        binLow = savedLow;
        binHigh = savedHigh;
        nbins = savedBins;
    }
}

void TGaxis::PaintAxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax, Double_t wmin,
                       Double_t wmax, Int_t ndiv, Option_t* chopt, Double_t)
{
    TPad* const pad = gPad;
    if (!pad || pad->IsBatch()) {
        return;
    }
    const std::string options = chopt ? chopt : "";
    const Double_t padWidth = pad->GetX2() - pad->GetX1();
    const Double_t padHeight = pad->GetY2() - pad->GetY1();
    const Double_t u0 = (xmin - pad->GetX1()) / padWidth, v0 = (ymin - pad->GetY1()) / padHeight;
    const Double_t u1 = (xmax - pad->GetX1()) / padWidth, v1 = (ymax - pad->GetY1()) / padHeight;
    const Double_t length = std::sqrt((u1 - u0) * (u1 - u0) + (v1 - v0) * (v1 - v0));
    if (!(length > 0)) {
        Error("PaintAxis", "length of axis is 0");
        return;
    }
    const bool logarithmic = hasOption(options, 'G');
    if (logarithmic && !(TMath::Min(wmin, wmax) > 0)) {
        Error("PaintAxis", "negative logarithmic axis");
        return;
    }
    if (wmin == wmax) {
        Error("PaintAxis", "wmin (%f) == wmax (%f)", wmin, wmax);
        return;
    }
    // Unit direction along the axis and its left normal, in pad fractions.
    const Double_t du = (u1 - u0) / length, dv = (v1 - v0) / length;
    const Double_t nu = -dv, nv = du;
    const bool plus = hasOption(options, '+') || !hasOption(options, '-');
    const bool minus = hasOption(options, '-');

    Float_t upX = 0, upY = 0;
    gVirtualX->GetCharacterUp(upX, upY);
    gVirtualX->SetClipOFF(0);
    TAttLine::Modify();
    pad->PaintLineNDC(u0, v0, u1, v1);

    std::vector<Tick> ticks;
    std::vector<Label> labels;
    if (logarithmic) {
        logDivisions(wmin, wmax, ticks, labels);
    } else {
        linearDivisions(wmin, wmax, ndiv, ticks, labels);
    }
    const Double_t lmin = logarithmic ? std::log10(wmin) : wmin;
    const Double_t lspan = (logarithmic ? std::log10(wmax) : wmax) - lmin;
    const auto along = [&](Double_t value) {
        return ((logarithmic ? std::log10(value) : value) - lmin) / lspan;
    };

    const Double_t primary = static_cast<Double_t>(fTickSize) * length;
    for (const Tick& tick : ticks) {
        const Double_t t = along(tick.value);
        const Double_t u = u0 + t * (u1 - u0), v = v0 + t * (v1 - v0);
        const Double_t size = tick.level == 0 ? primary : 0.5 * primary;
        const Double_t outU = plus ? u + size * nu : u, outV = plus ? v + size * nv : v;
        const Double_t inU = minus ? u - size * nu : u, inV = minus ? v - size * nv : v;
        pad->PaintLineNDC(inU, inV, outU, outV);
    }

    if (hasOption(options, 'U')) {
        return;
    }
    gVirtualX->SetCharacterUp(0, 1);
    // Labels sit on the side away from the ticks ('=' keeps them on the tick side).
    const Double_t side = hasOption(options, '=') ? (plus ? 1.0 : -1.0) : (plus ? -1.0 : 1.0);
    const bool vertical = std::abs(du) < std::abs(dv);
    Int_t align = 0;
    if (vertical) {
        align = side * nu > 0 ? 12 : 32;
        if (hasOption(options, 'C')) {
            align = 22;
        }
    } else {
        align = side * nv < 0 ? 23 : 21;
    }
    const TAttText attributes(align, 0, static_cast<Color_t>(fLabelColor), static_cast<Style_t>(fLabelFont),
                              fLabelSize);
    const Double_t offset = static_cast<Double_t>(fLabelOffset);
    for (const Label& label : labels) {
        const Double_t t = along(label.value);
        const Double_t u = u0 + t * (u1 - u0) + side * offset * nu;
        const Double_t v = v0 + t * (v1 - v0) + side * offset * nv;
        paintLabel(attributes, pad->UtoPixel(u), pad->VtoPixel(v), label.text);
    }
}
