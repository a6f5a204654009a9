/*
 * Runs the post-processing block shared by the operator panels: a luminance histogram with an
 * editable tone curve over it, its switches and a saturation control. Each new tone-mapped image
 * enters through updateHistograms(), which sets the EV extremes, refills the histogram and places
 * the curve's ends from the stored black and white ratios. User edits take the opposite path:
 * curveCB() turns the end points back into ratios before listeners hear of the change.
 * updateCurveHistogram() then samples the curve over the display's x range, so that range must be
 * current before it runs. The resulting table and the saturation are what the colour stage reads.
 */
#include "operators/OrvMappingBase.h"

#include <libintl.h>

#include <cmath>
#include <memory>
#include <vector>

#include <FL/Enumerations.H>
#include <FL/fl_draw.H>

#include "TCanvas.h"
#include "TH1.h"

#include "image/utilities/OrvException.h"
#include "image/utilities/json_spirit_helpers.h"
#include "operators/panelColours.h"
#include "operators/panelShell.h"
#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/widgets/OrvCurvePointLinkage.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/OrvHistogramAxisScaling.h"
#include "toolkit/widgets/Orv_Histogram_Display.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

namespace {

// At 0 the colour stage raises each channel ratio to the power 0, which gives 1, so a non-black
// pixel turns grey at its output luminance.
constexpr double kSaturationMinimum = 0.0;
constexpr double kSaturationMaximum = 2.0;
constexpr double kSaturationStep = 0.02;
// Exactly 1.0 selects the colour stage's plain scaling by Y / L; other values go through pow().
constexpr double kSaturationDefault = 1.0;

/// The ratio of an end point at x to the extreme ev, or `current` where there is none.
double endRatio(double x, double ev, double current)
{
    if (ev == 0.0) {
        return current;
    }
    // With ev = -6 and x = -7.5 this is -1.5 / -6 + 1 = 1.25, and updateHistograms() gets the
    // point back as -6 × 1.25 = -7.5.
    const double ratio = (x - ev) / ev + 1.0;
    return std::isfinite(ratio) ? ratio : current;
}

} // namespace

OrvMappingBase::OrvMappingBase(int x, int y, int w, int h, const char* label)
    : fltk::Fl_Group(x, y, w, h, label)
{
    // The order matters: connectSignals() and resetPanel() dereference the widgets that
    // buildWidgets() creates.
    buildWidgets();
    connectSignals();
    resetPanel();
}

// Out of line, where TH1D is complete.
OrvMappingBase::~OrvMappingBase() = default;

void OrvMappingBase::buildWidgets()
{
    // The chart widgets hang their pads under the shared canvas.
    tapp.canvas()->cd();

    postProcessingPack = new fltk::Fl_Pack(68, 255, 292, 235, gettext("Postprocessing"));
    postProcessingPack->type(fltk::Fl_Pack::HORIZONTAL);
    postProcessingPack->box(FL_FLAT_BOX);
    postProcessingPack->leading_margin = 10;
    postProcessingPack->trailing_margin = 10;
    postProcessingPack->labelfont(0);
    postProcessingPack->labelsize(14);
    postProcessingPack->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
    {
        fltk::Fl_Pack* inner = new fltk::Fl_Pack(70, 255, 275, 235);
        inner->leading_margin = 8;
        inner->trailing_margin = 8;
        inner->spacing = 8;
        {
            plotPack = new fltk::Fl_Pack(70, 255, 275, 235);
            plotPack->leading_margin = 0;
            plotPack->trailing_margin = 4;
            plotPack->spacing = 4;
            {
                // A plain group, not a pack: display and curve share one rectangle and must
                // overlap, where a pack would lay them out one after the other.
                fltk::Fl_Group* plot = new fltk::Fl_Group(70, 260, 275, 200);
                display = new Orv_Histogram_Display(70, 260, 275, 200);
                display->box(FL_DOWN_BOX);
                display->color(orv::panelColour::kChart);
                display->selection_color(FL_BACKGROUND_COLOR);
                display->labelfont(0);
                display->labelsize(14);
                display->labelcolor(orv::panelColour::kLabel);
                display->align(FL_ALIGN_TOP);
                display->when(FL_WHEN_RELEASE);
                display->columnColour = fl_color_average(FL_DARK_BLUE, display->color(), 0.5f);
                display->padding(10, 20, 20, 20);
                display->axisScale = Orv_Histogram_Display::kLinear;
                display->drawingMode = 1;

                // Created after the display, so it is drawn on top of it. Having no box keeps the
                // histogram visible underneath, and padding equal to the display's lines up the
                // two plot areas.
                toneCurve = new OrvCurves(70, 260, 275, 200);
                toneCurve->box(FL_NO_BOX);
                toneCurve->selection_color(FL_BACKGROUND_COLOR);
                toneCurve->labelfont(0);
                toneCurve->labelsize(14);
                toneCurve->labelcolor(orv::panelColour::kLabel);
                toneCurve->align(FL_ALIGN_CENTER);
                toneCurve->when(FL_WHEN_RELEASE);
                toneCurve->rangeY(kCurveYMin, kCurveYMax);
                toneCurve->padding(10, 20, 20, 20);
                toneCurve->fixedEnds = true;
                plot->end();
            }
            axisScaling = new OrvHistogramAxisScaling(70, 255, 275, 235);
            pointLinkage = new OrvCurvePointLinkage(70, 255, 275, 235);
            plotPack->end();
        }
        saturationControl = new Orv_Input_Slider(75, 470, 150, 20, gettext("Saturation "));
        saturationControl->tooltip(gettext("Regulates the color saturation."));
        orv::styleOperatorControl(*saturationControl);
        orv::setControlRange(*saturationControl, kSaturationMinimum, kSaturationMaximum, kSaturationStep);
        inner->end();
    }
    postProcessingPack->end();
    // The packs' end() made this panel the current group again: the derived panel goes on from here.

    tapp.canvas()->cd();
}

void OrvMappingBase::buildFrame(const orv::PanelShellGeometry& geometry,
                                const std::function<void()>& toneMappingControls)
{
    const orv::PanelShell shell =
        orv::buildPanelShell(*this, *postProcessingPack, geometry, toneMappingControls);
    defaultsButton = shell.defaultsButton;
    scrollArea = shell.scroll;
    toneMappingPack = shell.toneMappingPack;
    // Widgets created after this no longer become children of the panel.
    end();
}

void OrvMappingBase::resize(int x, int y, int w, int h)
{
    orv::resizePanelShell(*this, scrollArea, x, y, w, h);
}

void OrvMappingBase::connectSignals()
{
    ::Fl_Widget& shown = *display;
    // The curve has no background of its own, so the display beneath must be redrawn to wipe the
    // curve's previous shape.
    const auto redrawDisplay = sigc::mem_fun(shown, &::Fl_Widget::redraw);
    toneCurve->sig_pointDragged.connect(redrawDisplay);
    toneCurve->sig_hover.connect(redrawDisplay);
    toneCurve->sig_pointPressed.connect(redrawDisplay);
    toneCurve->sig_editFinished.connect(redrawDisplay);
    // Connected before the forwarding slot below, because slots run in connection order: listeners
    // of sig_postprocessingChanged then find Black and White already updated. The other way round,
    // a listener calling updateHistograms() would move the end points back to the old ratios.
    toneCurve->sig_editFinished.connect(sigc::mem_fun(*this, &OrvMappingBase::curveCB));
    toneCurve->sig_editFinished.connect(sig_postprocessingChanged.make_slot());
    toneCurve->sig_subRange.connect(sigc::mem_fun(*this, &OrvMappingBase::curveRangeChanged));
    axisScaling->sig_changed.connect(sigc::mem_fun(*this, &OrvMappingBase::curveLeftAxisScalingCB));
    pointLinkage->sig_changed.connect(sigc::mem_fun(*this, &OrvMappingBase::curvePointLinkageCB));
    // saturation is overloaded as getter and setter; the pointer's type picks the setter.
    void (OrvMappingBase::*setSaturation)(double) = &OrvMappingBase::saturation;
    saturationControl->sig_value.connect(sigc::mem_fun(*this, setSaturation));
}

double OrvMappingBase::saturation() const
{
    return saturationControl->input()->value();
}

void OrvMappingBase::saturation(double v)
{
    orv::setControlValue(*saturationControl, v);
    // Tested after the control holds v, so a listener calling saturation() reads the new value.
    if (saturationControl->changed()) {
        sig_postprocessingChanged.emit();
    }
}

void OrvMappingBase::ev_range(double min, double max)
{
    // The next curveCB() measures its ratios against these values.
    evMin = min;
    evMax = max;
}

void OrvMappingBase::updateHistograms(const vigra::BasicImage<float>& image)
{
    // Raises the image library's precondition violation on an empty image, before any change.
    (void)image.lowerRight();

    // Seeded from a pixel, not from 0, since log2 luminance may be negative throughout: for pixels
    // -5 and -3 a zero seed would report a maximum of 0.
    float lowest = *image.begin();
    float highest = lowest;
    for (vigra::BasicImage<float>::const_iterator p = image.begin(); p != image.end(); ++p) {
        if (*p < lowest) {
            lowest = *p;
        }
        if (*p > highest) {
            highest = *p;
        }
    }
    evMin = lowest;
    evMax = highest;

    TH1& counts = *dataHistogram.hist;
    // Must come before the counting loop, because bin lookup depends on the axis limits.
    counts.GetXaxis()->SetLimits(evMin, evMax);
    counts.Reset("");
    for (vigra::BasicImage<float>::const_iterator p = image.begin(); p != image.end(); ++p) {
        // Adds 1 straight to the cell, bypassing the statistics that TH1::Fill would keep.
        counts.AddBinContent(dataHistogram.FindBin(*p));
    }

    // An image of one uniform value has no width to span, so the curve and the display keep their
    // previous range.
    if (evMax > evMin) {
        // The y limits are read before range() changes the axes, so that they can be handed back
        // unchanged.
        const double ymin = toneCurve->PadtoY(toneCurve->GetUymin());
        const double ymax = toneCurve->PadtoY(toneCurve->GetUymax());
        toneCurve->range(evMin, ymin, evMax, ymax);
        // With extremes -6 and 2, Black 1.25 and White 0.5, the end points land at x = -7.5 and x
        // = 1.
        toneCurve->subRange(evMin * black, ymin, evMax * white, ymax);
        curveRangeChanged();
    }
    postProcessingPack->redraw();
}

void OrvMappingBase::throwNoCurveHistogram()
{
    // Being out of line, the throw spares the finaliseImage() template in the header from needing
    // OrvException's definition.
    throw OrvException("OrvMappingBase::finaliseImage(): no curve lookup histogram");
}

void OrvMappingBase::updateCurveHistogram()
{
    const double lo = display->xMin;
    const double hi = display->xMax;
    // Keeps the table about as fine as the data histogram. If lo falls in bin 1 and hi in the
    // overflow cell 4096, n is 4096 + 1 - 1 = 4096.
    const int n = dataHistogram.FindBin(hi) + 1 - dataHistogram.FindBin(lo);
    // Pointers obtained earlier from curveHistogram() dangle from here on.
    lookup.reset();
    lookup = std::make_unique<TH1D>("curve_histogram", "", n, lo, hi);
    // Otherwise ROOT's current directory could also own the histogram and delete it a second time.
    lookup->SetDirectory(nullptr);
    toneCurve->eval(*lookup);
}

void OrvMappingBase::curveRangeChanged()
{
    const std::vector<DataPoint> points = toneCurve->dataPoints(false);
    if (points.empty()) {
        return;
    }
    // These limits also become the extent of the next lookup table.
    display->xMin = points.front().GetX();
    display->xMax = points.back().GetX();
    display->histogram(&dataHistogram);
}

void OrvMappingBase::curveCB()
{
    const std::vector<DataPoint> points = toneCurve->dataPoints(false);
    if (points.empty()) {
        return;
    }
    // The old ratio is passed in as the fallback. For White, an end point at 1 with EV max 2 gives
    // (1 - 2) / 2 + 1 = 0.5.
    black = endRatio(points.front().GetX(), evMin, black);
    white = endRatio(points.back().GetX(), evMax, white);
}

void OrvMappingBase::curveLeftAxisScalingCB()
{
    display->axisScale = axisScaling->value();
    display->histogram(&dataHistogram);
    postProcessingPack->redraw();
}

void OrvMappingBase::curvePointLinkageCB()
{
    // Set before the signal, so a listener that resamples the curve gets the new linkage.
    toneCurve->pointLinkageType(OrvCurves::PointLinkageType(pointLinkage->value()));
    sig_postprocessingChanged.emit();
}

void OrvMappingBase::resetPanel()
{
    black = 1.0;
    white = 1.0;
    display->axisScale = Orv_Histogram_Display::kLinear;
    axisScaling->value(OrvHistogramAxisScaling::kLinear);
    toneCurve->curveType(2);
    // This is a copy; the lowered end point takes effect only when the points are written back
    // below.
    std::vector<DataPoint> points = toneCurve->dataPoints(false);
    if (!points.empty()) {
        points.back().SetY(0.0);
    }
    toneCurve->dataPoints(points, false);
    // Read back from the curve, so the switch shows the linkage the curve really has.
    pointLinkage->value(toneCurve->pointLinkageType());
    // Bypasses saturation(double), which could emit if the control's changed flag were set.
    orv::setControlValue(*saturationControl, kSaturationDefault);
}

void OrvMappingBase::loadParams(const json_spirit::Object& parent, const std::string& key)
{
    const json_spirit::Object* section = json_spirit::find_object(parent, key);
    if (section == nullptr) {
        return;
    }
    const json_spirit::Object& object = *section;
    double number = 0.0;
    int flag = 0;
    // number is copied only after a successful read, so a missing key cannot pass on the value of
    // an earlier one.
    if (json_spirit::read_number(object, "Black", number)) {
        black = number;
    }
    if (json_spirit::read_number(object, "White", number)) {
        white = number;
    }
    toneCurve->loadParams(object, "Curve");
    if (json_spirit::read_switch(object, "LeftAxisScaling", flag)) {
        display->axisScale = flag;
        axisScaling->value(flag);
    }
    // Applied after the curve is loaded, so this linkage has the last word. The curve and its
    // switch are set together to stay in step.
    if (json_spirit::read_switch(object, "CurvePL", flag)) {
        toneCurve->pointLinkageType(OrvCurves::PointLinkageType(flag));
        pointLinkage->value(flag);
    }
    if (json_spirit::read_number(object, "Saturation", number)) {
        saturation(number);
    }
}

void OrvMappingBase::saveParams(json_spirit::Object& parent) const
{
    // The key is fixed here but a parameter in loadParams(), so a caller must pass this same name
    // to read the settings back.
    json_spirit::Object& object = json_spirit::add_child_obj(parent, "PostProcessing");
    // Ratios are stored, not EV positions, so the settings carry over to an image with other
    // extremes.
    object.emplace_back("Black", json_spirit::Value(black));
    object.emplace_back("White", json_spirit::Value(white));
    toneCurve->saveParams(object, "Curve");
    object.emplace_back("LeftAxisScaling", json_spirit::Value(display->axisScale));
    object.emplace_back("CurvePL", json_spirit::Value(int(toneCurve->pointLinkageType())));
    object.emplace_back("Saturation", json_spirit::Value(saturation()));
}
