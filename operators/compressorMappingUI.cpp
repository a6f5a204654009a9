/*
 * Runs the Compressor's panel and applies its settings to image pyramids. The widgets hold the
 * parameters; an updating call of tonemapImage turns them into contrast factors, luminance weights
 * and sweep counts, which later calls for single windows only read. The constructor builds the
 * widgets, then init connects their signals and sets the defaults, and pyramidLevels must have
 * supplied the level count before tables are built. Setters, loading and resetting keep each
 * slider, its curve and the remembered slider value in step. The solver's pole list and pole
 * switch are process-wide, so updates reach beyond this object.
 */
#include "operators/compressorMappingUI.h"

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <FL/Enumerations.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Scroll.H>

#include "TCanvas.h"
#include "TH1.h"

#include "image/utilities/json_spirit_helpers.h"
#include "operators/compressorIcons.h"
#include "operators/compressorMapping.h"
#include "operators/panelColours.h"
#include "operators/panelShell.h"
#include "operators/solvers/fmgrbgs.h"
#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Tabs.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/widgets/OrvCollapseButton.h"
#include "toolkit/widgets/OrvCurvePointLinkage.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

namespace {

constexpr double kCompressionDefault = 5.0;
// Slider, curve and remembered base all have to start from this same value, otherwise the first
// slider move shifts the curve by the wrong amount.
constexpr double kContrastDefault = 2.0;
constexpr double kSmoothingDefault = 5.0;
constexpr double kLuminanceDefault = 0.0;
/// The names of the contrast pages in the parameter tree (the untranslated page labels).
constexpr const char* kFrequencyName = "Frequency";
// Written into documents and compared on loading, so a changed or translated name would no longer
// select the page in saved documents.
constexpr const char* kLuminanceName = "Luminance";
/// Side of the icons at the ends of the curve frames.
constexpr int kIconSize = 20;

/// A control of the panel over [minimum, maximum] with step and value, in the panels' common look. The
/// hidden solver settings differ: they commit on every change, with a 14-point field and a knob of the
/// track's grey.
Orv_Input_Slider* makeControl(int x, int y, int w, const char* label, double minimum, double maximum,
                              double step, double value, bool visible)
{
    // FLTK adds a new widget to the group currently open, so the place of this call between a
    // pack's construction and its end() decides the parent.
    Orv_Input_Slider* control = new Orv_Input_Slider(x, y, w, 20, label);
    orv::styleOperatorControl(*control);
    if (!visible) {
        // These overrides follow the common styling so that they have the last word.
        control->when(FL_WHEN_CHANGED);
        control->slider()->selection_color(orv::panelColour::kBackground);
        control->input()->textsize(14);
    }
    orv::setControlRange(*control, minimum, maximum, step);
    orv::setControlValue(*control, value);
    if (!visible) {
        control->hide();
    }
    return control;
}

/// A collapse button in the panel's style, collapsed.
OrvCollapseButton* makeCollapseButton(int x, int y)
{
    OrvCollapseButton* button = new OrvCollapseButton(x, y, 20, 20);
    button->type(FL_TOGGLE_BUTTON);
    button->box(FL_DOWN_BOX);
    button->down_box(FL_DOWN_BOX);
    button->color(orv::panelColour::kBackground);
    button->selection_color(orv::panelColour::kSelection);
    button->labeltype(FL_NORMAL_LABEL);
    button->labelfont(0);
    button->labelsize(10);
    button->labelcolor(orv::panelColour::kLabel);
    button->align(FL_ALIGN_CENTER);
    button->when(FL_WHEN_RELEASE);
    // A value of 1 means collapsed here and in the saved document; expandSection keeps the value
    // and the arrow together.
    button->value(1);
    button->copy_label("@>");
    return button;
}

/// A box of 20 × 20 showing `icon`.
void iconBox(Fl_RGB_Image& icon)
{
    Fl_Box* box = new Fl_Box(0, 0, kIconSize, kIconSize);
    // The box only refers to the image, which therefore has to outlive it; the icons live as long
    // as the program.
    box->image(icon);
}

/// Two end points at y on the curve's stored range, spline linkage.
void resetCurve(OrvCurves& curve, double y1, double y2, double y, OrvCurvePointLinkage& linkage)
{
    curve.curveType(1);
    curve.rangeY(y1, y2);
    std::vector<DataPoint> points = curve.dataPoints(false);
    // front() and back() on an empty list would be undefined.
    if (!points.empty()) {
        points.front().SetY(y);
        points.back().SetY(y);
    }
    curve.dataPoints(points, false);
    // Read back from the curve so that the switch shows the linkage really in use.
    linkage.value(curve.pointLinkageType());
}

/// Sets `control` to v, shifts the curve's points by v − base (clamped to the control's range) and
/// makes v the new base.
void shiftCurve(Orv_Input_Slider& control, double v, double& base, OrvCurves& curve)
{
    orv::setControlValue(control, v);
    // The difference comes from the remembered base, not from the control, which already shows v
    // by now.
    const double d = v - base;
    base = v;
    const double minimum = control.input()->minimum();
    const double maximum = control.input()->maximum();
    std::vector<DataPoint> points = curve.dataPoints(false);
    for (DataPoint& p : points) {
        // With the contrast range of −5 to 10, moving the slider from 2 to 3.5 lifts a point at 4
        // to 5.5, while a point at 9 stops at 10.
        p.SetY(std::max(minimum, std::min(maximum, p.GetY() + d)));
    }
    curve.dataPoints(points, false);
}

/// An expand value of the parameter tree: the low eight bits of any integer (also one above INT64_MAX)
/// as the collapse flag. Another kind counts as absent.
bool readExpand(const json_spirit::Object& object, const char* key, char& out)
{
    const json_spirit::Value& v = json_spirit::find_value(object, key);
    // A missing key ends here as well, since find_value then returns a null value, and the
    // caller's variable stays untouched.
    if (v.type() != json_spirit::int_type) {
        return false;
    }
    // Only the low byte counts: 257 reads as 1 and 256 as 0. Any non-zero result means collapsed,
    // as expandSection reduces it to 0 or 1.
    out = static_cast<char>(static_cast<std::uint8_t>(v.get_uint64() & 0xff));
    return true;
}

/// A curve's linkage from the parameter tree: 0 (line) or 1 (spline); anything else counts as absent.
void loadLinkage(const json_spirit::Object& object, const char* key, OrvCurves& curve,
                 OrvCurvePointLinkage& control)
{
    static_assert(OrvCurves::kLine == 0 && OrvCurves::kSpline == 1, "a linkage is a 0/1 switch");
    int t = 0;
    // Curve and switch change together or not at all; without a valid entry both keep their
    // present linkage.
    if (json_spirit::read_switch(object, key, t)) {
        curve.pointLinkageType(static_cast<OrvCurves::PointLinkageType>(t));
        control.value(t);
    }
}

/// ln 2 to ten digits, as the document reader divides by it.
constexpr double kLn2 = 0.6931471806;
/// Bins of the luminance table.
constexpr int kIntensityBins = 100;

/// A temporary per-level histogram of `levels` bins over [0, 1] filled from `curve`.
std::unique_ptr<TH1D> levelSamples(const char* name, unsigned levels, const OrvCurves& curve)
{
    // One bin per pyramid level, which is the layout compressorLevelSample expects.
    auto samples = std::make_unique<TH1D>(name, "", int(levels), 0.0, 1.0);
    curve.eval(*samples);
    return samples;
}

} // namespace

compressorMappingUI::compressorMappingUI(int x, int y, int w, int h, const char* label)
    : OrvMappingBase(x, y, w, h, label)
{
    const orv::PanelShellGeometry geometry{
        435, 40,  50,  375,
        398, 411, 424, gettext("Resets all Compressor mapping parameters to their default values.")};
    // The callback creates the controls during this call, and the connections below dereference
    // the linkage widgets, so the frame has to be built first.
    buildFrame(geometry, [this] { buildToneMappingControls(); });
    frequencyLinkage->sig_changed.connect(
        sigc::mem_fun(*this, &compressorMappingUI::contrastFrequencyCurvePointLinkageCB));
    intensityLinkage->sig_changed.connect(
        sigc::mem_fun(*this, &compressorMappingUI::contrastIntensityCurvePointLinkageCB));
    smoothingLinkage->sig_changed.connect(
        sigc::mem_fun(*this, &compressorMappingUI::smoothingCurvePointLinkageCB));
}

compressorMappingUI::~compressorMappingUI()
{
    // A collapsed section's curve part is outside the widget tree, so no group deletes it.
    if (contrastTabs != nullptr && contrastTabs->parent() == nullptr) {
        delete contrastTabs;
    }
    if (smoothingCurvePart != nullptr && smoothingCurvePart->parent() == nullptr) {
        delete smoothingCurvePart;
    }
}

// Creates the controls in the order they appear, relying on FLTK's current group: whatever is
// created before a pack's end() becomes its child. Signals are left unconnected, so setting values
// here triggers no tone mapping through this class.
void compressorMappingUI::buildToneMappingControls()
{
    compressionControl =
        makeControl(68, 110, 170, gettext("Compression "), 0.0, 10.0, 0.1, kCompressionDefault, true);
    compressionControl->tooltip(
        gettext("Regulates the strength of gradient compression. Particularly affects local contrast."));

    contrastSection = new fltk::Fl_Pack(60, 100, 275, 348);
    contrastSection->spacing = 1;
    {
        fltk::Fl_Pack* row = new fltk::Fl_Pack(68, 130, 222, 20);
        row->type(fltk::Fl_Pack::HORIZONTAL);
        contrastCollapse = makeCollapseButton(70, 130);
        contrastControl =
            makeControl(90, 130, 150, gettext("Contrast "), -5.0, 10.0, 0.1, kContrastDefault, true);
        contrastControl->tooltip(gettext("Substantially affects the contrast of the image. Low values "
                                         "result in smooth transitions - the "
                                         "image will look blurred. High values yield strong local "
                                         "contrasts - the image will look sharp."));
        row->end();

        // Belongs to the section only while expanded; the first contrastExpand(1), called through
        // init, takes it out again.
        contrastTabs = new fltk::Fl_Tabs(0, 0, 0, 0);
        contrastTabs->selection_color(orv::panelColour::kTabSelection);
        contrastTabs->labelsize(12);
        contrastTabs->labelcolor(orv::panelColour::kPageLabel);
        frequencyPage =
            buildCurvePage(0, 0, 0, 0, gettext("Frequency"), frequencyCurve, frequencyLinkage, false);
        // The range equals that of the contrast slider, so points shifted and clamped by
        // shiftCurve always stay within the curve's range.
        resetCurve(*frequencyCurve, -5.0, 10.0, kContrastDefault, *frequencyLinkage);
        intensityPage =
            buildCurvePage(0, 0, 0, 0, gettext("Luminance"), intensityCurve, intensityLinkage, true);
        // The curve holds powers of two: 0 at the top leaves a luminance at full weight, and −4 at
        // the bottom reduces it to 1/16.
        resetCurve(*intensityCurve, -4.0, 0.0, kLuminanceDefault, *intensityLinkage);
        // Exactly one page may be visible, since saveParams takes the first visible page as the
        // current one.
        intensityPage->hide();
        contrastTabs->end();
        contrastTabs->hide();
    }
    contrastSection->end();

    smoothingSection = new fltk::Fl_Pack(68, 100, 275, 275);
    smoothingSection->spacing = 1;
    {
        fltk::Fl_Pack* row = new fltk::Fl_Pack(68, 150, 250, 20);
        row->type(fltk::Fl_Pack::HORIZONTAL);
        smoothingCollapse = makeCollapseButton(68, 150);
        smoothingControl =
            makeControl(88, 150, 100, gettext("Smoothing"), 1.0, 10.0, 1.0, kSmoothingDefault, true);
        smoothingControl->tooltip(
            gettext("Regulates the definition of image details. Low values yield less defined details, "
                    "especially low frequency parts are less defined. High values result in well defined "
                    "image details."));
        row->end();

        smoothingCurvePart =
            buildCurvePage(68, 175, 275, 200, nullptr, smoothingCurveWidget, smoothingLinkage, false);
        // The curve reaches down to 0, below the slider's minimum of 1, so a level can be given no
        // sweeps at all by hand.
        resetCurve(*smoothingCurveWidget, 0.0, 10.0, kSmoothingDefault, *smoothingLinkage);
    }
    smoothingSection->end();

    // The three hidden controls only store solver settings. Neither loadToneMapping nor the
    // tone-mapping block of saveParams includes them, and their labels are not translated.
    vcyclesControl = makeControl(69, 170, 140, "VCycles", 1.0, 10.0, 1.0, 1.0, false);
    borderControl = makeControl(68, 190, 140, "Border", 0.0, 15.0, 1.0, 10.0, false);
    radiusControl = makeControl(68, 210, 90, "Radius", 1.0, 5.0, 1.0, 1.0, false);
}

// Builds one curve page: a framed chart, a row with an icon at each end, and the linkage switch
// below. The curve and the switch are handed back through the reference arguments, which are valid
// only after the call.
fltk::Fl_Pack* compressorMappingUI::buildCurvePage(int x, int y, int w, int h, const char* label,
                                                   OrvCurves*& curve, OrvCurvePointLinkage*& linkage,
                                                   bool luminanceIcons)
{
    fltk::Fl_Pack* page = new fltk::Fl_Pack(x, y, w, h, label);
    page->leading_margin = 0;
    page->trailing_margin = 4;
    page->spacing = 4;
    page->labelsize(12);
    {
        fltk::Fl_Pack* frame = new fltk::Fl_Pack(0, 0, 0, 0);
        frame->box(FL_DOWN_BOX);
        frame->color(orv::panelColour::kChart);
        frame->leading_margin = 2;
        frame->trailing_margin = 2;
        frame->clip_children(1);
        // ROOT works on a global current pad. The canvas is selected before the curve is built and
        // again afterwards, so that neither step depends on the pad another chart left selected.
        tapp.canvas()->cd();
        curve = new OrvCurves(0, 0, 275, 180);
        curve->color(orv::panelColour::kChart);
        curve->fixedEnds = false;
        curve->padding(5, 20, 5, 5);
        tapp.canvas()->cd();
        fltk::Fl_Pack* icons = new fltk::Fl_Pack(0, 0, 0, 0);
        icons->type(fltk::Fl_Pack::HORIZONTAL);
        icons->leading_margin = 2;
        icons->trailing_margin = 2;
        iconBox(luminanceIcons ? orv::darkIcon() : orv::lowFrequencyIcon());
        // An empty spacer that pushes the second icon to the far end of the row.
        new Fl_Box(0, 0, 210, kIconSize);
        iconBox(luminanceIcons ? orv::lightIcon() : orv::highFrequencyIcon());
        icons->end();
        frame->end();
        // Created after the frame is closed, so it becomes a child of the page and sits below the
        // chart.
        linkage = new OrvCurvePointLinkage(70, 255, 275, 235);
    }
    page->end();
    return page;
}

// Connects the widgets to the setters and to the change signals, then applies the defaults. Slots
// run in the order they were connected, so each setter precedes the notification that makes
// listeners read the new state. Calling this twice would connect everything twice.
void compressorMappingUI::init()
{
    intensityHistogram.reset();
    // hide() drops the button's value, which neither defaults() nor the change signal takes.
    defaultsButton->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &compressorMappingUI::defaults)));
    defaultsButton->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    // The typed member pointer picks the setter, because the getter shares its name and mem_fun
    // alone could not choose between them.
    void (compressorMappingUI::*setCompression)(double) = &compressorMappingUI::compression;
    // No separate notification is connected here, as the setter emits one itself; contrast and
    // smoothing work the same way.
    compressionControl->sig_value.connect(sigc::mem_fun(*this, setCompression));
    contrastCollapse->sig_value.connect(sigc::mem_fun(*this, &compressorMappingUI::contrastExpand));
    contrastCollapse->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    void (compressorMappingUI::*setContrast)(double) = &compressorMappingUI::contrast;
    contrastControl->sig_value.connect(sigc::mem_fun(*this, setContrast));
    // Connected to the end of an edit, so dragging a point does not start a tone mapping for each
    // step.
    frequencyCurve->sig_editFinished.connect(sig_tonemapChanged.make_slot());
    intensityCurve->sig_editFinished.connect(sig_tonemapChanged.make_slot());
    smoothingCollapse->sig_value.connect(sigc::mem_fun(*this, &compressorMappingUI::smoothingExpand));
    smoothingCollapse->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    void (compressorMappingUI::*setSmoothing)(double) = &compressorMappingUI::smoothing;
    smoothingControl->sig_value.connect(sigc::mem_fun(*this, setSmoothing));
    smoothingCurveWidget->sig_editFinished.connect(sig_tonemapChanged.make_slot());
    // Needs no setter: vcycles() reads the value from the control when the solve starts.
    vcyclesControl->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    void (compressorMappingUI::*setRadius)(double) = &compressorMappingUI::radius;
    radiusControl->sig_value.connect(sigc::mem_fun(*this, setRadius));
    // The margin notification goes out before the tone-mapping one, so listeners can adapt their
    // margins before they compute again.
    radiusControl->sig_value.connect(sigc::hide(sig_marginChanged.make_slot()));
    radiusControl->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    void (compressorMappingUI::*setMargin)(double) = &compressorMappingUI::margin;
    borderControl->sig_value.connect(sigc::mem_fun(*this, setMargin));
    borderControl->sig_value.connect(sigc::hide(sig_marginChanged.make_slot()));
    borderControl->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    resetPanel();
}

void compressorMappingUI::defaults()
{
    // The tone-mapping notification for a press of the button comes from the second connection
    // made in init.
    resetPanel();
}

// Restores sliders, curves, remembered bases and collapse states together. It writes the controls
// directly instead of calling contrast(v) or smoothing(v), because those would shift the curves
// that have just been reset.
void compressorMappingUI::resetPanel()
{
    orv::setControlValue(*compressionControl, kCompressionDefault);
    contrastTabs->value(frequencyPage);
    contrastExpand(1);
    resetCurve(*frequencyCurve, -5.0, 10.0, kContrastDefault, *frequencyLinkage);
    orv::setControlValue(*contrastControl, kContrastDefault);
    // If an old base of 6 stayed here, moving the slider from 2 to 3 would shift the curve by −3
    // instead of +1.
    contrastValue = kContrastDefault;
    resetCurve(*intensityCurve, -4.0, 0.0, kLuminanceDefault, *intensityLinkage);
    smoothingExpand(1);
    resetCurve(*smoothingCurveWidget, 0.0, 10.0, kSmoothingDefault, *smoothingLinkage);
    orv::setControlValue(*smoothingControl, kSmoothingDefault);
    smoothingValue = kSmoothingDefault;
    OrvMappingBase::resetPanel();
}

void compressorMappingUI::compression(double v)
{
    orv::setControlValue(*compressionControl, v);
    // Both the slider's signal and loadToneMapping arrive here; a notification goes out only if
    // the control still reports a change after the value has been stored.
    if (compressionControl->changed()) {
        sig_tonemapChanged.emit();
    }
}

// Moves the whole frequency curve along with the slider, so the shape drawn by the user is kept
// apart from clamping. The luminance curve is not affected.
void compressorMappingUI::contrast(double v)
{
    shiftCurve(*contrastControl, v, contrastValue, *frequencyCurve);
    if (contrastControl->changed()) {
        sig_tonemapChanged.emit();
    }
}

// Works like contrast(v), on the smoothing curve and its own remembered base.
void compressorMappingUI::smoothing(double v)
{
    shiftCurve(*smoothingControl, v, smoothingValue, *smoothingCurveWidget);
    if (smoothingControl->changed()) {
        sig_tonemapChanged.emit();
    }
}

void compressorMappingUI::margin(double v)
{
    // Emits nothing, unlike compression(v): init connects both the margin and the tone-mapping
    // notification to this control directly.
    orv::setControlValue(*borderControl, v);
}

void compressorMappingUI::radius(double v)
{
    orv::setControlValue(*radiusControl, v);
}

double compressorMappingUI::contrast() const
{
    return contrastControl->input()->value();
}

double compressorMappingUI::smoothing() const
{
    return smoothingControl->input()->value();
}

double compressorMappingUI::margin() const
{
    return borderControl->input()->value();
}

double compressorMappingUI::radius() const
{
    return radiusControl->input()->value();
}

// Shows or hides the detailed part of a section by moving it into or out of the widget tree; c = 0
// expands and any other value collapses. A collapsed part has no parent, which is why the
// destructor has to look after it.
void compressorMappingUI::expandSection(char c, OrvCollapseButton& button, fltk::Fl_Pack& section,
                                        ::Fl_Widget& part)
{
    button.value(c != 0 ? 1 : 0);
    // The digit in an FLTK symbol label turns the arrow: plain it points right, with 2 it points
    // down.
    button.copy_label(c != 0 ? "@>" : "@2>");
    if (c == 0) {
        section.add(part);
        part.show();
    } else {
        // Collapsing an already collapsed section is normal, for example in resetPanel, and the
        // part is then no longer a child that could be removed.
        if (part.parent() == &section) {
            section.remove(part);
        }
        part.hide();
    }
    // Resizing to the unchanged size makes the scroll area lay out its content again after the
    // section has grown or shrunk.
    scrollArea->resize(scrollArea->x(), scrollArea->y(), scrollArea->w(), scrollArea->h());
    scrollArea->redraw();
}

// The state also changes the result: collapsed, one slider value serves all levels and luminance
// weights are 1; expanded, both curves are used. This method does not announce that itself, init
// connects the notification to the button.
void compressorMappingUI::contrastExpand(char c)
{
    expandSection(c, *contrastCollapse, *contrastSection, *contrastTabs);
}

// Switches between one sweep count for all levels and counts taken from the curve; as with
// contrast, the button's second connection sends the notification.
void compressorMappingUI::smoothingExpand(char c)
{
    expandSection(c, *smoothingCollapse, *smoothingSection, *smoothingCurvePart);
}

void compressorMappingUI::contrastFrequencyCurvePointLinkageCB()
{
    // The curve has to take over the new linkage before the signal, because listeners may sample
    // it at once.
    frequencyCurve->pointLinkageType(static_cast<OrvCurves::PointLinkageType>(frequencyLinkage->value()));
    sig_tonemapChanged.emit();
}

void compressorMappingUI::contrastIntensityCurvePointLinkageCB()
{
    intensityCurve->pointLinkageType(static_cast<OrvCurves::PointLinkageType>(intensityLinkage->value()));
    sig_tonemapChanged.emit();
}

void compressorMappingUI::smoothingCurvePointLinkageCB()
{
    smoothingCurveWidget->pointLinkageType(
        static_cast<OrvCurves::PointLinkageType>(smoothingLinkage->value()));
    sig_tonemapChanged.emit();
}

// Applies whatever entries are present and valid, leaving the other settings at their current
// values. Within each group the slider is read before its curve, and that order matters.
void compressorMappingUI::loadToneMapping(const json_spirit::Object& toneMapping)
{
    double v = 0.0;
    if (json_spirit::read_number(toneMapping, "Compression", v)) {
        compression(v);
    }
    char expand = 0;
    // The active page is looked up only when a collapse state was stored, and an unknown page name
    // leaves the current page selected.
    if (readExpand(toneMapping, "ContrastExpand", expand)) {
        contrastExpand(expand);
        const json_spirit::Value& active = json_spirit::find_value(toneMapping, "ContrastActive");
        if (active.type() == json_spirit::str_type) {
            if (active.get_str() == kFrequencyName) {
                contrastTabs->value(frequencyPage);
            } else if (active.get_str() == kLuminanceName) {
                contrastTabs->value(intensityPage);
            }
        }
    }
    // Must precede the frequency curve: contrast(v) shifts the existing points and sets the new
    // base, and the stored points then replace them. The other way round, the loaded curve would
    // be shifted away from its saved position.
    if (json_spirit::read_number(toneMapping, "Contrast", v)) {
        contrast(v);
    }
    frequencyCurve->loadParams(toneMapping, "ContrastFrequencyCurve");
    loadLinkage(toneMapping, "ContrastFrequencyCurvePL", *frequencyCurve, *frequencyLinkage);
    intensityCurve->loadParams(toneMapping, "ContrastIntensityCurve");
    loadLinkage(toneMapping, "ContrastIntensityCurvePL", *intensityCurve, *intensityLinkage);
    if (readExpand(toneMapping, "SmoothingExpand", expand)) {
        smoothingExpand(expand);
    }
    // Read before its curve for the same reason as the contrast.
    if (json_spirit::read_number(toneMapping, "Smoothing", v)) {
        smoothing(v);
    }
    smoothingCurveWidget->loadParams(toneMapping, "SmoothingCurve");
    loadLinkage(toneMapping, "SmoothingCurvePL", *smoothingCurveWidget, *smoothingLinkage);
}

void compressorMappingUI::loadParams(const json_spirit::Object& parent)
{
    const json_spirit::Object* section = json_spirit::find_object(parent, "Compressor");
    // A document without this section leaves the panel exactly as it is.
    if (section == nullptr) {
        return;
    }
    // The tone-mapping block is optional, and the post-processing block is loaded whether or not
    // it exists.
    if (const json_spirit::Object* toneMapping = json_spirit::find_object(*section, "ToneMapping")) {
        loadToneMapping(*toneMapping);
    }
    OrvMappingBase::loadParams(*section, "PostProcessing");
}

void compressorMappingUI::saveParams(json_spirit::Object& parent) const
{
    json_spirit::Object& object = json_spirit::add_child_obj(parent, "Compressor");
    {
        // Filled completely before the next append to `object` may move it.
        json_spirit::Object& toneMapping = json_spirit::add_child_obj(object, "ToneMapping");
        toneMapping.emplace_back("Compression", json_spirit::Value(compression()));
        toneMapping.emplace_back("Contrast", json_spirit::Value(contrast()));
        // Despite the key's name, 1 stands for collapsed and 0 for expanded, matching what
        // readExpand passes to contrastExpand.
        toneMapping.emplace_back("ContrastExpand", json_spirit::Value(int(contrastCollapse->value())));
        // The current page is the first visible one (as the tabs count it, without re-laying them out).
        if (frequencyPage->visible()) {
            toneMapping.emplace_back("ContrastActive", json_spirit::Value(std::string(kFrequencyName)));
        } else if (intensityPage->visible()) {
            toneMapping.emplace_back("ContrastActive", json_spirit::Value(std::string(kLuminanceName)));
        }
        frequencyCurve->saveParams(toneMapping, "ContrastFrequencyCurve");
        toneMapping.emplace_back("ContrastFrequencyCurvePL",
                                 json_spirit::Value(int(frequencyCurve->pointLinkageType())));
        intensityCurve->saveParams(toneMapping, "ContrastIntensityCurve");
        toneMapping.emplace_back("ContrastIntensityCurvePL",
                                 json_spirit::Value(int(intensityCurve->pointLinkageType())));
        toneMapping.emplace_back("Smoothing", json_spirit::Value(smoothing()));
        toneMapping.emplace_back("SmoothingExpand", json_spirit::Value(int(smoothingCollapse->value())));
        smoothingCurveWidget->saveParams(toneMapping, "SmoothingCurve");
        toneMapping.emplace_back("SmoothingCurvePL",
                                 json_spirit::Value(int(smoothingCurveWidget->pointLinkageType())));
    }
    OrvMappingBase::saveParams(object);
}

double compressorMappingUI::compression() const
{
    return compressionControl->input()->value();
}

int compressorMappingUI::vcycles() const
{
    return int(vcyclesControl->input()->value());
}

// Sets the length of the per-level tables. It takes effect with the next updating pass, so it has
// to be called before that pass whenever the pyramid's depth changes.
void compressorMappingUI::pyramidLevels(unsigned char n)
{
    levelCount = n;
}

void compressorMappingUI::contrastIntensityRange(double min, double max)
{
    // Converts linear luminance limits to the log2 axis of the curve: 0.25 and 1024 become −2 and
    // 10. Both limits must be above zero for the logarithms to be finite.
    intensityCurve->rangeX(std::log(min) / kLn2, std::log(max) / kLn2);
}

void compressorMappingUI::calculatePoles(bool on)
{
    // The switch is shared by the whole process; tonemapImage also reads it to decide whether a
    // panorama wraps without poles.
    orv::fmgrbgs_calculate_poles_ = on;
}

void compressorMappingUI::updateContrastVector()
{
    // Sampled even when collapsed, although compressorContrastFactors then uses only the slider
    // value.
    const std::unique_ptr<TH1D> samples =
        levelSamples("contrast_frequency_histogram", levelCount, *frequencyCurve);
    contrastFactors = orv::compressorContrastFactors(levelCount, contrastCollapse->value() != 0,
                                                     contrastControl->input()->value(), *samples);
}

void compressorMappingUI::updateContrastIntensityHistogram()
{
    // The old table goes first so that two histograms of the same name never exist together, as
    // ROOT may look them up by name.
    intensityHistogram.reset();
    // Converts the visible limits from pad to axis coordinates, so the table spans the same log2
    // range as the curve set by contrastIntensityRange.
    const double x0 = intensityCurve->PadtoX(intensityCurve->GetUxmin());
    const double x1 = intensityCurve->PadtoX(intensityCurve->GetUxmax());
    intensityHistogram = std::make_unique<TH1D>("contrast_intensity_histogram", "", kIntensityBins, x0, x1);
    intensityCurve->eval(*intensityHistogram);
    // The flag is the reverse of the button's value, which is 0 when expanded. Collapsed, the
    // curve is ignored and every cell becomes 1.
    orv::compressorIntensityWeights(*intensityHistogram, contrastCollapse->value() == 0);
}

void compressorMappingUI::updateSmoothingVector()
{
    const std::unique_ptr<TH1D> samples =
        levelSamples("smoothing_histogram", levelCount, *smoothingCurveWidget);
    sweeps = orv::compressorSweeps(levelCount, smoothingCollapse->value() != 0,
                                   smoothingControl->input()->value(), *samples);
    // The pole list is process-wide and must match the sweep counts, so both are replaced
    // together. No solve may be running meanwhile, since the solver reads this list.
    orv::fmgrbgs_poles_ = orv::compressorPoleList(sweeps);
}

void compressorMappingUI::buildPhiPyramid(std::vector<orv::PyramidPreviewImage<float>>& phi,
                                          const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const
{
    orv::compressorBuildPhi(phi, pyramid, compression());
}

void compressorMappingUI::buildFPyramid(std::vector<orv::PyramidPreviewImage<float>>& F,
                                        const std::vector<orv::PyramidPreviewImage<float>>& pyramid,
                                        const std::vector<orv::PyramidPreviewImage<float>>& phi) const
{
    orv::compressorBuildF(F, pyramid, phi, contrastFactors, intensityHistogram.get());
}

// Solves the pyramid with the tables of the last update and returns false for an empty one,
// leaving U untouched. It changes no member, so windows can be solved side by side as long as no
// update is running.
bool compressorMappingUI::solve(orv::CompressorPyramid& U, const orv::CompressorPyramid& pyramid) const
{
    if (pyramid.empty()) {
        return false;
    }
    // Only this case works on a copy with widened levels; otherwise the caller's pyramid goes in
    // directly and no level is marked as going around.
    if (wrapsWithoutPoles) {
        std::vector<bool> around;
        const orv::CompressorPyramid wrapped = orv::compressorWrappedLevels(pyramid, around);
        orv::compressorSolve(U, wrapped, compression(), contrastFactors, intensityHistogram.get(), sweeps,
                             vcycles(), around);
        return true;
    }
    orv::compressorSolve(U, pyramid, compression(), contrastFactors, intensityHistogram.get(), sweeps,
                         vcycles());
    return true;
}

// Needs an earlier updating call of tonemapImage, because it neither builds nor checks the tables.
// An empty pyramid leaves the output as it was.
void compressorMappingUI::tonemapWindow(vigra::BasicImage<float>& out,
                                        const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const
{
    orv::CompressorPyramid U;
    if (solve(U, pyramid)) {
        orv::compressorWriteView(out, U);
    }
}

void compressorMappingUI::tonemapImage(vigra::BasicImage<float>& out,
                                       std::vector<orv::PyramidPreviewImage<float>>& pyramid, bool update)
{
    // Without an update, the tables, the wrap decision and the histograms of the last updating
    // pass stay in force, so windows of one image agree with each other.
    if (!update) {
        tonemapWindow(out, pyramid);
        return;
    }
    // All three tables are rebuilt before the solve, which reads them as members; a table left out
    // here would still describe the previous settings or level count.
    updateContrastVector();
    updateContrastIntensityHistogram();
    updateSmoothingVector();
    // The recording switch is on exactly when the document has a pole.
    const orv::CompressorLevel* finest = pyramid.empty() ? nullptr : &pyramid.back();
    // Kept as a member so that later calls for single windows take the same path as this pass. A
    // non-zero overhang on either side marks a panorama.
    wrapsWithoutPoles = finest != nullptr && !orv::fmgrbgs_calculate_poles_ &&
                        (finest->overhang.left() < 0 || finest->overhang.right() > 0);
    // The post-processing block is fitted on the whole finest solution level, before the window is cut
    // out of it.
    orv::CompressorPyramid U;
    // Ends before the histograms are touched, as U has no finest level when the pyramid is empty.
    if (!solve(U, pyramid)) {
        return;
    }
    updateHistograms(U.back().data);
    orv::compressorWriteView(out, U);
}
