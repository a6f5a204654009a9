// The Compressor panel: its widget tree, the section switches, the setters that shift the curves, and
// the parameter tree. The operator's arithmetic lives in compressorMappingUI.cpp.

#include <libintl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <FL/Enumerations.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Image.H>
#include <FL/Fl_Scroll.H>

#include "TCanvas.h"
#include "TH1.h"

#include "image/json_spirit_helpers.h"
#include "operators/compressorMappingUI.h"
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

// These defaults are used twice, in building the widgets and in resetPanel(). Each control and its
// curve start from the same number, so a flat curve at 2 always goes with Contrast 2.
constexpr double kCompressionDefault = 5.0;
constexpr double kContrastDefault = 2.0;
constexpr double kSmoothingDefault = 5.0;
// 0 is the top of the luminance curve's range of −4 to 0. With table cells of 2^curve, a flat
// curve at 0 gives each cell the weight 1, so expanding the section alone does not weight by
// luminance.
constexpr double kLuminanceDefault = 0.0;
/// Colour of the curve frames and the curves.
constexpr Fl_Color kCurveColour = 51;
/// The names of the contrast pages in the parameter tree (the untranslated page labels).
constexpr const char* kFrequencyName = "Frequency";
// These names go into saved settings and are compared on loading, so they must stay untranslated
// and unchanged. The tab labels shown to the user go through gettext() separately.
constexpr const char* kLuminanceName = "Luminance";

// ---- Icons: RGBA pixels, drawn once when the module is loaded.

constexpr int kIconSize = 20;
/// Width of the frame group that holds the panel's widgets.
constexpr int kFrameWidth = 416;
using Pixels = std::vector<unsigned char>;

/// `periods` of a sine wave over w × 20 pixels, dark grey antialiased on white, from mid-height at the
/// left edge up to a crest; the outermost columns half transparent.
Pixels waveIcon(int w, int periods)
{
    // Each pixel gets its distance to the nearest of 401 points sampled along the curve, and that
    // distance becomes ink. For w = 21 the samples lie 0.05 pixels apart in x, dense enough to
    // look continuous.
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kSamples = 400;
    const double mid = (kIconSize - 1) / 2.0;
    const double amplitude = 6.0;
    Pixels pixels(std::size_t(w) * kIconSize * 4);
    for (int j = 0; j < kIconSize; ++j) {
        for (int i = 0; i < w; ++i) {
            double distance = 1e9;
            for (int s = 0; s <= kSamples; ++s) {
                const double x = double(w - 1) * s / kSamples;
                // Pixel rows count downwards, so subtracting the sine makes the wave rise first.
                // With w = 21 and one period the middle is y = 9.5, the crest y = 3.5 at x = 5 and
                // the trough y = 15.5 at x = 15.
                const double y = mid - amplitude * std::sin(2.0 * kPi * periods * x / double(w - 1));
                distance = std::min(distance, std::hypot(x - i, y - j));
            }
            // The stroke is fully covered up to half a pixel from the curve and fades to nothing
            // at 1.5 pixels. A distance of 1.0 gives coverage 0.5, and the next line turns that
            // into 255 − 95.5 = 159.5, rounded to grey 160.
            const double coverage = std::clamp(1.5 - distance, 0.0, 1.0);
            const auto grey = static_cast<unsigned char>(std::lround(255.0 - coverage * (255.0 - 64.0)));
            unsigned char* p = &pixels[(std::size_t(j) * w + i) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = (i == 0 || i == w - 1) ? 128 : 255;
        }
    }
    return pixels;
}

/// An opaque 20 × 20 square of one grey value.
Pixels flatIcon(unsigned char grey)
{
    // The fill writes the grey value into all four channels, alpha included. The loop must then
    // set each fourth byte to 255, or the black icon (grey 0) would be fully transparent.
    Pixels pixels(std::size_t(kIconSize) * kIconSize * 4, grey);
    for (std::size_t k = 3; k < pixels.size(); k += 4) {
        pixels[k] = 255;
    }
    return pixels;
}

// Objects at namespace scope in one source file are constructed in the order of their definition,
// so these buffers must stay above the images that take their data() pointers. They are const
// because a reallocation would leave the images pointing at freed memory.
const Pixels lowFrequencyPixels = waveIcon(21, 1);
const Pixels highFrequencyPixels = waveIcon(kIconSize, 2);
const Pixels darkPixels = flatIcon(0);
const Pixels lightPixels = flatIcon(255);

// Fl_RGB_Image keeps the pointer and does not copy the pixels. Width, height and the depth of 4
// (RGBA) must match what was drawn: the 21 here is the same 21 passed to waveIcon(), and another
// width would shear the picture or read past the buffer.
Fl_RGB_Image lowFrequencyIcon(lowFrequencyPixels.data(), 21, kIconSize, 4);
Fl_RGB_Image highFrequencyIcon(highFrequencyPixels.data(), kIconSize, kIconSize, 4);
Fl_RGB_Image darkIcon(darkPixels.data(), kIconSize, kIconSize, 4);
Fl_RGB_Image lightIcon(lightPixels.data(), kIconSize, kIconSize, 4);

// ---- Controls.

/// Both valuators of a control to v.
void setControl(Orv_Input_Slider& control, double v)
{
    // The getters read only the value field, while the user also sees the slider. A program change
    // therefore has to write both, or the two would show different numbers.
    control.input()->value(v);
    control.slider()->value(v);
}

/// A control of the panel over [minimum, maximum] with step and value. Visible controls commit on
/// release with a 12-point field; the hidden ones on every change with a 14-point field.
Orv_Input_Slider* makeControl(int x, int y, int w, const char* label, double minimum, double maximum,
                              double step, double value, bool visible)
{
    Orv_Input_Slider* control = new Orv_Input_Slider(x, y, w, 20, label);
    control->labeltype(FL_NORMAL_LABEL);
    control->labelfont(0);
    control->labelsize(12);
    control->labelcolor(0);
    control->align(FL_ALIGN_RIGHT);
    // A visible control reports once, when the user lets go, so dragging does not start a new tone
    // mapping at each step.
    control->when(visible ? FL_WHEN_RELEASE : FL_WHEN_CHANGED);
    fltk::Fl_Value_Input* field = control->input();
    fltk::Fl_Slider* slider = control->slider();
    slider->type(FL_HOR_SLIDER);
    field->box(FL_DOWN_BOX);
    slider->box(FL_DOWN_BOX);
    slider->color(49);
    slider->selection_color(visible ? 48 : 49);
    field->textsize(visible ? 12 : 14);
    // Field and slider get the same limits and step. The field's limits have a second use:
    // shiftCurve() reads them back to clamp the curve points, so changing a control's range also
    // changes how far its curve can be pushed.
    field->minimum(minimum);
    slider->minimum(minimum);
    field->maximum(maximum);
    slider->maximum(maximum);
    field->step(step);
    slider->step(step);
    setControl(*control, value);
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
    button->color(49);
    button->selection_color(48);
    button->labeltype(FL_NORMAL_LABEL);
    button->labelfont(0);
    button->labelsize(10);
    button->labelcolor(0);
    button->align(FL_ALIGN_CENTER);
    button->when(FL_WHEN_RELEASE);
    // Value 1 and the right-pointing arrow together mean "collapsed". expandSection() sets the
    // same pair, so a change to one place must be made in the other too.
    button->value(1);
    button->copy_label("@>");
    return button;
}

/// An etched 2-pixel line across the frame at y: a raised line over a sunken one.
fltk::Fl_Group* divider(int y)
{
    // An FLTK group becomes the current group when constructed, and new widgets join the current
    // group. Both lines thus become its children, and end() hands the role back to the enclosing
    // group, so the divider can be created in the middle of building another container.
    fltk::Fl_Group* group = new fltk::Fl_Group(0, y, kFrameWidth, 2, "divider");
    group->labeltype(FL_NO_LABEL);
    Fl_Box* down = new Fl_Box(0, y, kFrameWidth, 1, "down");
    down->box(FL_THIN_UP_BOX);
    down->labeltype(FL_NO_LABEL);
    Fl_Box* up = new Fl_Box(0, y + 1, kFrameWidth, 1, "up");
    up->box(FL_THIN_DOWN_BOX);
    up->labeltype(FL_NO_LABEL);
    group->end();
    return group;
}

/// A box of 20 × 20 showing `icon`.
void iconBox(Fl_RGB_Image& icon)
{
    // The new box joins whichever group is open at the call, so this must run before that group's
    // end(). The box refers to the image without copying it, so `icon` has to outlive the panel,
    // as the namespace-scope icons do.
    Fl_Box* box = new Fl_Box(0, 0, kIconSize, kIconSize);
    box->image(icon);
}

/// Two end points at y on the curve's stored range, spline linkage.
void resetCurve(OrvCurves& curve, double y1, double y2, double y, OrvCurvePointLinkage& linkage)
{
    curve.curveType(1);
    curve.rangeY(y1, y2);
    // Only the first and last point are given the height y, so this relies on curveType(1) having
    // left no points in between. An empty list is written back unchanged, since front() and back()
    // need at least one element.
    std::vector<DataPoint> points = curve.dataPoints(false);
    if (!points.empty()) {
        points.front().SetY(y);
        points.back().SetY(y);
    }
    curve.dataPoints(points, false);
    // The type is read back from the curve instead of being written as a constant, so the linkage
    // control shows what the curve really uses after the reset.
    linkage.value(curve.pointLinkageType());
}

/// Sets `control` to v, shifts the curve's points by v − base (clamped to the control's range) and
/// makes v the new base.
void shiftCurve(Orv_Input_Slider& control, double v, double& base, OrvCurves& curve)
{
    setControl(control, v);
    // The difference must be taken before `base` is overwritten, or it would be 0 and the curve
    // would never move.
    const double d = v - base;
    base = v;
    const double minimum = control.input()->minimum();
    const double maximum = control.input()->maximum();
    std::vector<DataPoint> points = curve.dataPoints(false);
    for (DataPoint& p : points) {
        // With base 2, v = 3.5 and a range up to 10, a point at 4 goes to 5.5 and a point at 9
        // stops at 10. Going back to 2 subtracts 1.5 again and leaves that second point at 8.5, so
        // shifts that hit a limit flatten the curve for good.
        p.SetY(std::max(minimum, std::min(maximum, p.GetY() + d)));
    }
    curve.dataPoints(points, false);
}

// ---- Parameter tree: a value of another kind than expected counts as absent.

bool readReal(const json_spirit::Object& object, const char* key, double& out)
{
    // find_value() returns a null value for a missing key, so an absent key and one of the wrong
    // kind take the same path to `return false`. `out` is untouched then, and the caller keeps its
    // setting.
    const json_spirit::Value& v = json_spirit::find_value(object, key);
    if (v.type() == json_spirit::real_type) {
        out = v.get_real();
        return true;
    }
    if (v.type() == json_spirit::int_type) {
        // An integer is accepted because a hand-written 5 parses as an integer while 5.0 parses as
        // a real. The unsigned branch is needed for numbers above INT64_MAX, which get_int64()
        // cannot represent.
        out = v.is_uint64() ? double(v.get_uint64()) : double(v.get_int64());
        return true;
    }
    return false;
}

/// An integer up to INT64_MAX; a larger one gives false with its low eight bits in out.
bool readInteger(const json_spirit::Object& object, const char* key, std::int64_t& out)
{
    const json_spirit::Value& v = json_spirit::find_value(object, key);
    if (v.type() != json_spirit::int_type) {
        return false;
    }
    // For 2^63 + 1 this stores 1 and returns false. The return value lets readLinkage() refuse the
    // number, while readExpand() can still use the low byte.
    out = v.is_uint64() ? std::int64_t(v.get_uint64() & 0xff) : v.get_int64();
    return !v.is_uint64();
}

/// An expand value: its low eight bits as the collapse flag (of any integer, also one above INT64_MAX).
bool readExpand(const json_spirit::Object& object, const char* key, char& out)
{
    std::int64_t v = 0;
    // A false result alone does not mean "absent" here, because an oversized integer also returns
    // false. The second test separates the two: only a value that is no integer at all is refused.
    if (!readInteger(object, key, v) &&
        json_spirit::find_value(object, key).type() != json_spirit::int_type) {
        return false;
    }
    // Only the low byte counts: 1 collapses, 256 becomes 0 and expands, and −1 becomes 0xff, which
    // is non-zero and collapses.
    out = static_cast<char>(static_cast<std::uint8_t>(v & 0xff));
    return true;
}

/// A linkage: 0 (line) or 1 (spline); any other number is absent.
bool readLinkage(const json_spirit::Object& object, const char* key, OrvCurves::PointLinkageType& out)
{
    std::int64_t v = 0;
    // The range is checked before the cast below, so no number outside the two enumerators ever
    // reaches a curve. An oversized integer fails in readInteger() already, so its low byte cannot
    // pass for 0 or 1.
    if (!readInteger(object, key, v) || (v != OrvCurves::kLine && v != OrvCurves::kSpline)) {
        return false;
    }
    out = static_cast<OrvCurves::PointLinkageType>(v);
    return true;
}

void loadLinkage(const json_spirit::Object& object, const char* key, OrvCurves& curve,
                 OrvCurvePointLinkage& control)
{
    // The initial value is never applied by itself. Without a valid key, curve and control both
    // keep their current linkage, and with one both change together.
    OrvCurves::PointLinkageType t = OrvCurves::kSpline;
    if (readLinkage(object, key, t)) {
        curve.pointLinkageType(t);
        control.value(t);
    }
}

} // namespace

// Builds the whole widget tree by nesting: each container is open from its construction until its
// end(), and everything created in between becomes its child. The order of the statements is
// therefore the layout order, and a missing or misplaced end() would put later widgets into the
// wrong parent. User signals other than the linkage switches stay unconnected until init().
compressorMappingUI::compressorMappingUI(int x, int y, int w, int h, const char* label)
    : OrvMappingBase(x, y, w, h, label)
{
    box(FL_NO_BOX);
    color(FL_BACKGROUND_COLOR);
    selection_color(FL_BACKGROUND_COLOR);
    labeltype(FL_NO_LABEL);
    labelfont(0);
    labelsize(14);
    labelcolor(0);
    align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    when(FL_WHEN_RELEASE);
    fltk::Fl_Group* frame = new fltk::Fl_Group(0, 0, kFrameWidth, 435);
    frame->align(FL_ALIGN_CENTER);
    {
        divider(0)->hide();
        defaultsButton = new fltk::Fl_Button(10, 10, 70, 20, gettext("Defaults"));
        defaultsButton->tooltip(gettext("Resets all Compressor mapping parameters to their default values."));
        defaultsButton->box(FL_DOWN_BOX);
        defaultsButton->down_box(FL_UP_BOX);
        // Drawn raised (the down box) while its value is 1; it sinks while pressed.
        defaultsButton->value(char(1));
        defaultsButton->labelsize(12);
        defaultsButton->align(FL_ALIGN_INSIDE);
        divider(38);
        scrollArea = new ::Fl_Scroll(40, 50, 320, 375);
        scrollArea->type(::Fl_Scroll::VERTICAL);
        {
            fltk::Fl_Pack* outer = new fltk::Fl_Pack(45, 50, 299, 398);
            outer->spacing = 20;
            outer->leading_margin = 15;
            outer->trailing_margin = 5;
            buildToneMappingSection();
            // The post-processing block already exists at this point. add() moves it into the
            // outer pack behind the tone-mapping section, so it is laid out below it and scrolls
            // with it.
            outer->add(*postProcessingPack);
            outer->end();
        }
        scrollArea->end();
        Fl_Box* resizableBox = new Fl_Box(411, 424, 1, 1, gettext("resizable"));
        resizableBox->labeltype(FL_NO_LABEL);
        resizableBox->hide();
        frame->resizable(resizableBox);
    }
    frame->end();
    resizable(this);
    // Closes the panel itself, so widgets the caller creates next do not become its children.
    end();
    // The linkage switches are connected here, after the first resetCurve() calls, because the
    // callbacks need the curves and linkage controls that the section builder has just created.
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

void compressorMappingUI::buildToneMappingSection()
{
    toneMappingPack = new fltk::Fl_Pack(45, 75, 295, 373, gettext("Tonemapping"));
    toneMappingPack->type(fltk::Fl_Pack::HORIZONTAL);
    toneMappingPack->leading_margin = 10;
    toneMappingPack->trailing_margin = 10;
    toneMappingPack->labelfont(0);
    toneMappingPack->labelsize(14);
    toneMappingPack->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);
    {
        fltk::Fl_Pack* inner = new fltk::Fl_Pack(45, 75, 295, 373);
        inner->spacing = 7;
        inner->leading_margin = 8;
        inner->trailing_margin = 8;
        inner->align(FL_ALIGN_TOP | FL_ALIGN_LEFT);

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

            contrastTabs = new fltk::Fl_Tabs(0, 0, 0, 0);
            contrastTabs->selection_color(12);
            contrastTabs->labelsize(12);
            contrastTabs->labelcolor(7);
            frequencyPage =
                buildCurvePage(0, 0, 0, 0, gettext("Frequency"), frequencyCurve, frequencyLinkage, false);
            // The curve's y range repeats the Contrast control's −5 to 10. The two must agree,
            // because shiftCurve() clamps curve points to the control's limits.
            resetCurve(*frequencyCurve, -5.0, 10.0, kContrastDefault, *frequencyLinkage);
            intensityPage =
                buildCurvePage(0, 0, 0, 0, gettext("Luminance"), intensityCurve, intensityLinkage, true);
            resetCurve(*intensityCurve, -4.0, 0.0, kLuminanceDefault, *intensityLinkage);
            // Exactly one page has to be visible from the start: saveParams() finds the active
            // page by its visible flag.
            intensityPage->hide();
            contrastTabs->end();
            // The tabs are only hidden here and remain children of the section. They are detached
            // when resetPanel(), called from init(), collapses the section for the first time.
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
            // The curve reaches down to 0 but the Smoothing control starts at 1. A point drawn at
            // 0.5 is therefore lifted to 1 at the next Smoothing change, as shiftCurve() clamps to
            // the control's range.
            resetCurve(*smoothingCurveWidget, 0.0, 10.0, kSmoothingDefault, *smoothingLinkage);
        }
        smoothingSection->end();

        // These three are built hidden but are real controls: their values can be set and read,
        // and init() connects them. Their labels are never displayed, so they are not translated.
        vcyclesControl = makeControl(69, 170, 140, "VCycles", 1.0, 10.0, 1.0, 1.0, false);
        borderControl = makeControl(68, 190, 140, "Border", 0.0, 15.0, 1.0, 10.0, false);
        radiusControl = makeControl(68, 210, 90, "Radius", 1.0, 5.0, 1.0, 1.0, false);
        inner->end();
    }
    toneMappingPack->end();
}

// Returns the finished page and hands out the curve and its linkage control through the two
// pointer references, which the caller may use only after the call. The page stacks a framed part
// (the curve over a row of two icons) above the linkage control. It joins the group open at the
// call.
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
        frame->color(kCurveColour);
        frame->leading_margin = 2;
        frame->trailing_margin = 2;
        frame->clip_children(1);
        // ROOT draws into a process-wide current pad. The application's canvas is made current
        // before the curve is built and again afterwards, so the widgets that follow do not depend
        // on which pad the curve's constructor left selected.
        tapp.canvas()->cd();
        curve = new OrvCurves(0, 0, 275, 180);
        curve->color(kCurveColour);
        curve->fixedEnds = false;
        curve->padding(5, 20, 5, 5);
        tapp.canvas()->cd();
        fltk::Fl_Pack* icons = new fltk::Fl_Pack(0, 0, 0, 0);
        icons->type(fltk::Fl_Pack::HORIZONTAL);
        icons->leading_margin = 2;
        icons->trailing_margin = 2;
        iconBox(luminanceIcons ? darkIcon : lowFrequencyIcon);
        // An empty spacer that pushes the second icon towards the right end of the curve, so the
        // icons mark the low and high ends of the x axis.
        new Fl_Box(0, 0, 210, kIconSize);
        iconBox(luminanceIcons ? lightIcon : highFrequencyIcon);
        icons->end();
        frame->end();
        // The frame is already closed, so the linkage control becomes a child of the page and sits
        // below the frame.
        linkage = new OrvCurvePointLinkage(70, 255, 275, 235);
    }
    page->end();
    return page;
}

void compressorMappingUI::init()
{
    intensityHistogram.reset();
    // Slots run in the order they were connected. The reset comes first, so listeners of the
    // change signal on the next line already see the default values. hide() drops the button's
    // value, which neither slot takes.
    defaultsButton->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &compressorMappingUI::defaults)));
    defaultsButton->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    // The name is both a getter and a setter. The typed member pointer picks the setter, which
    // mem_fun() could not deduce from the bare name.
    void (compressorMappingUI::*setCompression)(double) = &compressorMappingUI::compression;
    // No second connection to the change signal follows here, nor for Contrast and Smoothing,
    // because these setters emit it themselves on a user's commit. Adding one would announce each
    // change twice.
    compressionControl->sig_value.connect(sigc::mem_fun(*this, setCompression));
    contrastCollapse->sig_value.connect(sigc::mem_fun(*this, &compressorMappingUI::contrastExpand));
    contrastCollapse->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    void (compressorMappingUI::*setContrast)(double) = &compressorMappingUI::contrast;
    contrastControl->sig_value.connect(sigc::mem_fun(*this, setContrast));
    frequencyCurve->sig_editFinished.connect(sig_tonemapChanged.make_slot());
    intensityCurve->sig_editFinished.connect(sig_tonemapChanged.make_slot());
    smoothingCollapse->sig_value.connect(sigc::mem_fun(*this, &compressorMappingUI::smoothingExpand));
    smoothingCollapse->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    void (compressorMappingUI::*setSmoothing)(double) = &compressorMappingUI::smoothing;
    smoothingControl->sig_value.connect(sigc::mem_fun(*this, setSmoothing));
    smoothingCurveWidget->sig_editFinished.connect(sig_tonemapChanged.make_slot());
    vcyclesControl->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    void (compressorMappingUI::*setRadius)(double) = &compressorMappingUI::radius;
    radiusControl->sig_value.connect(sigc::mem_fun(*this, setRadius));
    // The radius() and margin() setters emit nothing, so both signals are connected here. The
    // margin signal comes first, letting its listeners adapt before the tone mapping is requested.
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
    resetPanel();
}

void compressorMappingUI::resetPanel()
{
    setControl(*compressionControl, kCompressionDefault);
    contrastTabs->value(frequencyPage);
    contrastExpand(1);
    // The curve, the control and the shift base are set separately instead of through contrast().
    // With a previous Contrast of 7, contrast(2) would shift the freshly reset points by −5, from
    // 2 down to −3.
    resetCurve(*frequencyCurve, -5.0, 10.0, kContrastDefault, *frequencyLinkage);
    setControl(*contrastControl, kContrastDefault);
    contrastValue = kContrastDefault;
    resetCurve(*intensityCurve, -4.0, 0.0, kLuminanceDefault, *intensityLinkage);
    smoothingExpand(1);
    resetCurve(*smoothingCurveWidget, 0.0, 10.0, kSmoothingDefault, *smoothingLinkage);
    setControl(*smoothingControl, kSmoothingDefault);
    smoothingValue = kSmoothingDefault;
    OrvMappingBase::resetPanel();
}

void compressorMappingUI::compression(double v)
{
    setControl(*compressionControl, v);
    // FLTK's changed() flag tells a user's commit from a call by the program. loadParams() can
    // therefore use the same setter without starting a tone mapping.
    if (compressionControl->changed()) {
        sig_tonemapChanged.emit();
    }
}

void compressorMappingUI::contrast(double v)
{
    shiftCurve(*contrastControl, v, contrastValue, *frequencyCurve);
    if (contrastControl->changed()) {
        sig_tonemapChanged.emit();
    }
}

void compressorMappingUI::smoothing(double v)
{
    shiftCurve(*smoothingControl, v, smoothingValue, *smoothingCurveWidget);
    if (smoothingControl->changed()) {
        sig_tonemapChanged.emit();
    }
}

void compressorMappingUI::margin(double v)
{
    setControl(*borderControl, v);
}

void compressorMappingUI::radius(double v)
{
    setControl(*radiusControl, v);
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

void compressorMappingUI::expandSection(char c, OrvCollapseButton& button, fltk::Fl_Pack& section,
                                        ::Fl_Widget& part)
{
    button.value(c != 0 ? 1 : 0);
    button.copy_label(c != 0 ? "@>" : "@2>");
    if (c == 0) {
        // add() appends, which puts the curve part below the row with the button and the control.
        // A part already in the section is moved and not added twice, so expanding repeatedly does
        // no harm.
        section.add(part);
        part.show();
    } else {
        // Hiding is not enough for the layout, so the part leaves the section entirely. From then
        // on no group owns it, and the destructor has to delete it. The parent test lets a second
        // collapse pass without removing anything.
        if (part.parent() == &section) {
            section.remove(part);
        }
        part.hide();
    }
    // The rectangle stays the same; the call is made to have the contents laid out again now that
    // the section's height has changed.
    scrollArea->resize(scrollArea->x(), scrollArea->y(), scrollArea->w(), scrollArea->h());
    scrollArea->redraw();
}

void compressorMappingUI::contrastExpand(char c)
{
    expandSection(c, *contrastCollapse, *contrastSection, *contrastTabs);
}

void compressorMappingUI::smoothingExpand(char c)
{
    expandSection(c, *smoothingCollapse, *smoothingSection, *smoothingCurvePart);
}

void compressorMappingUI::contrastFrequencyCurvePointLinkageCB()
{
    // The curve takes the new type before the signal goes out, since listeners may recompute from
    // the curve at once.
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

void compressorMappingUI::resize(int x, int y, int w, int h)
{
    if (scrollArea == nullptr) {
        // Not yet framed (a resize from inside the constructor): a plain group's resize.
        Fl_Group::resize(x, y, w, h);
        return;
    }
    // The resizable box lies right of the scroll area, so the group keeps the scroll area's width.
    const int scrollWidth = scrollArea->w();
    Fl_Group::resize(x, y, w, h);
    // Centres the scroll area in the new width: for w = 416 and a scroll area of 320 its left edge
    // lies 48 pixels from x. Its y is left as the group's resize placed it.
    scrollArea->position(x + (w - scrollWidth) / 2, scrollArea->y());
}

void compressorMappingUI::loadToneMapping(const json_spirit::Object& toneMapping)
{
    double v = 0.0;
    if (readReal(toneMapping, "Compression", v)) {
        compression(v);
    }
    char expand = 0;
    if (readExpand(toneMapping, "ContrastExpand", expand)) {
        contrastExpand(expand);
        const json_spirit::Value& active = json_spirit::find_value(toneMapping, "ContrastActive");
        if (active.type() == json_spirit::str_type) {
            // An unknown page name matches neither branch and leaves the current page selected.
            if (active.get_str() == kFrequencyName) {
                contrastTabs->value(frequencyPage);
            } else if (active.get_str() == kLuminanceName) {
                contrastTabs->value(intensityPage);
            }
        }
    }
    if (readReal(toneMapping, "Contrast", v)) {
        // Must come before the frequency curve is loaded, because contrast() shifts the existing
        // points. With Contrast going from 2 to 4, curve points loaded first would end up 2 too
        // high. In this order the stored curve replaces the shifted one, and if none is stored the
        // shifted one remains.
        contrast(v);
    }
    frequencyCurve->loadParams(toneMapping, "ContrastFrequencyCurve");
    loadLinkage(toneMapping, "ContrastFrequencyCurvePL", *frequencyCurve, *frequencyLinkage);
    intensityCurve->loadParams(toneMapping, "ContrastIntensityCurve");
    loadLinkage(toneMapping, "ContrastIntensityCurvePL", *intensityCurve, *intensityLinkage);
    if (readExpand(toneMapping, "SmoothingExpand", expand)) {
        smoothingExpand(expand);
    }
    if (readReal(toneMapping, "Smoothing", v)) {
        // The same order as for Contrast: the shift first, then the stored smoothing curve over
        // it.
        smoothing(v);
    }
    smoothingCurveWidget->loadParams(toneMapping, "SmoothingCurve");
    loadLinkage(toneMapping, "SmoothingCurvePL", *smoothingCurveWidget, *smoothingLinkage);
}

void compressorMappingUI::loadParams(const json_spirit::Object& parent)
{
    const json_spirit::Value& section = json_spirit::find_value(parent, "Compressor");
    if (section.type() != json_spirit::obj_type) {
        return;
    }
    const json_spirit::Object& object = section.get_obj();
    const json_spirit::Value& toneMapping = json_spirit::find_value(object, "ToneMapping");
    if (toneMapping.type() == json_spirit::obj_type) {
        loadToneMapping(toneMapping.get_obj());
    }
    // Runs even when "ToneMapping" is absent or of another kind, so the post-processing settings
    // load independently.
    OrvMappingBase::loadParams(object, "PostProcessing");
}

void compressorMappingUI::saveParams(json_spirit::Object& parent) const
{
    json_spirit::Object& object = json_spirit::add_child_obj(parent, "Compressor");
    {
        // Filled completely before the next append to `object` may move it.
        json_spirit::Object& toneMapping = json_spirit::add_child_obj(object, "ToneMapping");
        toneMapping.emplace_back("Compression", json_spirit::Value(compression()));
        toneMapping.emplace_back("Contrast", json_spirit::Value(contrast()));
        // The flag is a char and is stored as a plain number, 1 for collapsed, which is the kind
        // readExpand() accepts.
        toneMapping.emplace_back("ContrastExpand", json_spirit::Value(int(contrastCollapse->value())));
        // The current page is the first visible one (as the tabs count it, without re-laying them out).
        if (frequencyPage->visible()) {
            toneMapping.emplace_back("ContrastActive", json_spirit::Value(std::string(kFrequencyName)));
        } else if (intensityPage->visible()) {
            toneMapping.emplace_back("ContrastActive", json_spirit::Value(std::string(kLuminanceName)));
        }
        frequencyCurve->saveParams(toneMapping, "ContrastFrequencyCurve");
        // Written from the curve, not from the linkage control, as the integer 0 or 1 that
        // readLinkage() takes back.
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
    // Appends to the same object, so it has to stay after the block in which the `toneMapping`
    // reference is used.
    OrvMappingBase::saveParams(object);
}
