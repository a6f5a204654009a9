/*
 * Turns two slider settings and two luminance statistics into a logarithmic curve and runs the
 * view's samples through it. mappingCurve() collects the four inputs into a ReceptorCurve once per
 * call; tonemapWindow() then maps each window sample, and tonemapImage() can refit the histograms
 * afterwards. The controls themselves store the two settings, so the signal handlers, the reset
 * and the loading all go through the same setters. init() has to follow construction, because it
 * connects the signals.
 */
#include "operators/receptorMappingUI.h"

#include <libintl.h>

#include <cmath>
#include <optional>

#include "image/utilities/json_spirit_helpers.h"
#include "operators/panelShell.h"
#include "operators/previewWindow.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

namespace orv {

namespace {

/// −ln 2 exactly as a double: the bias exponent is ln(bias) / ln(0.5).
constexpr double kMinusLn2 = -0.6931471805599453;
/// ln 2 rounded to ten decimals: the final log2 divides by this, not by the exact value.
constexpr double kLn2TenDigits = 0.6931471806;

} // namespace

// With C and B at 5, c is 0.85 and g is ln 0.85 / -ln 2, about 0.234. With M 1 and X 99, r is 99
// and d is log10(100) = 2.
ReceptorCurve ReceptorCurve::make(double C, double B, double M, double X)
{
    ReceptorCurve curve;
    curve.c = static_cast<float>(0.03 * B + 0.7);
    curve.g = std::log(0.03 * C + 0.7) / kMinusLn2;
    // A zero M makes this infinite or NaN, and d inherits that, so defined() needs to look at d
    // alone.
    curve.r = X / M;
    curve.d = std::log10(curve.r + 1.0);
    curve.mean = M;
    return curve;
}

bool ReceptorCurve::defined() const
{
    // NaN fails the first comparison and infinity the second test.
    return d > 0.0 && std::isfinite(d);
}

float ReceptorCurve::map(float v) const
{
    const float a = static_cast<float>(std::pow(2.0, double(v)));
    // The brightness exponent acts on the absolute luminance, before the division by the mean.
    const float Lw = static_cast<float>(std::pow(double(a), double(c)) / mean);
    // The logarithm's base depends on the sample: at Lw = r the power is 1 and den is ln 10, while
    // for a positive g it falls towards ln 2 as Lw nears 0.
    const double den = std::log(8.0 * std::pow(double(Lw) / r, g) + 2.0);
    const double num = std::log(double(Lw) + 1.0);
    // Dividing by d scales the document's maximum to 1 when c is 1. With M 1, X 99 and Lw 99, num
    // is ln 100 and den ln 10, their quotient 2 is divided by d = 2, and the returned log2 value
    // is 0.
    const float q = static_cast<float>((num / den) / d);
    return static_cast<float>(std::log(double(q)) / kLn2TenDigits);
}

} // namespace orv

namespace {

constexpr double kControlMinimum = 0.0;
constexpr double kControlMaximum = 10.0;
constexpr double kControlStep = 0.1;
constexpr double kCompressionDefault = 5.0;
constexpr double kBrightnessDefault = 5.0;
constexpr double kSaturationDefault = 1.0;

/// One of the section's two controls at (80, y, 170, 20), 0 to 10 in steps of 0.1.
Orv_Input_Slider* makeControl(int y, const char* label, const char* tooltip)
{
    // FLTK adds a new widget to the current group, which then owns it, so this has to run while
    // the section's pack is current.
    Orv_Input_Slider* control = new Orv_Input_Slider(80, y, 170, 20, label);
    control->tooltip(tooltip);
    orv::styleOperatorControl(*control);
    orv::setControlRange(*control, kControlMinimum, kControlMaximum, kControlStep);
    return control;
}

} // namespace

receptorMappingUI::receptorMappingUI(int x, int y, int w, int h, const char* label)
    : OrvMappingBase(x, y, w, h, label)
{
    // The numbers follow the member order of PanelShellGeometry: group height, scroll corner,
    // scroll and pack heights, then the resizable box.
    const orv::PanelShellGeometry geometry{
        470, 50,  60,  480,
        480, 411, 465, gettext("Resets all Receptor mapping parameters to their default values.")};
    // The callback must have run when buildFrame() returns, since the next two lines dereference
    // the controls it creates.
    buildFrame(geometry, [this] { buildToneMappingControls(); });
    orv::setControlValue(*compressionControl, kCompressionDefault);
    orv::setControlValue(*brightnessControl, kBrightnessDefault);
}

void receptorMappingUI::buildToneMappingControls()
{
    compressionControl =
        makeControl(95, gettext("Compression "), gettext("Controls dynamic range compression."));
    brightnessControl = makeControl(130, gettext("Brightness"), gettext("Regulates image brightness."));
}

void receptorMappingUI::init()
{
    // sigc::hide drops the value that the button's signal carries. Slots run in the order of
    // connection, so listeners of sig_tonemapChanged already find the reset settings.
    defaultsButton->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &receptorMappingUI::defaults)));
    defaultsButton->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    // The typed member pointer picks the setter, because compression names both a setter and a
    // getter.
    void (receptorMappingUI::*setCompression)(double) = &receptorMappingUI::compression;
    // Writing the committed value back brings the field and the slider together before the next
    // slot tells listeners to read it.
    compressionControl->sig_value.connect(sigc::mem_fun(*this, setCompression));
    compressionControl->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    void (receptorMappingUI::*setBrightness)(double) = &receptorMappingUI::brightness;
    brightnessControl->sig_value.connect(sigc::mem_fun(*this, setBrightness));
    brightnessControl->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    resetPanel();
}

void receptorMappingUI::resetPanel()
{
    orv::setControlValue(*compressionControl, kCompressionDefault);
    orv::setControlValue(*brightnessControl, kBrightnessDefault);
    saturation(kSaturationDefault);
    OrvMappingBase::resetPanel();
}

void receptorMappingUI::defaults()
{
    resetPanel();
}

void receptorMappingUI::compression(double v)
{
    orv::setControlValue(*compressionControl, v);
}

double receptorMappingUI::compression() const
{
    // The field is read as the setting; the setter keeps the slider in step with it.
    return compressionControl->input()->value();
}

void receptorMappingUI::brightness(double v)
{
    orv::setControlValue(*brightnessControl, v);
}

double receptorMappingUI::brightness() const
{
    return brightnessControl->input()->value();
}

orv::ReceptorCurve receptorMappingUI::mappingCurve() const
{
    return orv::ReceptorCurve::make(compression(), brightness(), meanLuminance, maxLuminance);
}

void receptorMappingUI::tonemapImage(vigra::BasicImage<float>& out,
                                     std::vector<orv::PyramidPreviewImage<float>>& pyramid, bool update)
{
    tonemapWindow(out, pyramid);
    // The histograms are fitted on the mapped samples, so the mapping has to be finished first.
    if (update) {
        updateHistograms(out);
    }
}

void receptorMappingUI::tonemapWindow(vigra::BasicImage<float>& out,
                                      const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const
{
    // Taken once before the loops, so that every row is mapped with the same settings and
    // statistics.
    const orv::ReceptorCurve curve = mappingCurve();
    // Declared at this level because `level` may point into it until the last row is done.
    std::optional<orv::PyramidPreviewImage<float>> own;
    const orv::PyramidPreviewImage<float>* level = orv::previewLevel(pyramid, own);
    // The image library's empty-image check, before anything is written.
    (void)out.upperLeft();
    // The check on an empty temporary image throws, so the null pointer is not dereferenced below.
    if (level == nullptr) {
        (void)vigra::BasicImage<float>().upperLeft();
    }
    (void)level->data.upperLeft();

    const orv::PreviewWindow window = orv::previewWindow(*level, out);
    if (!curve.defined()) {
        orv::copyPreviewWindow(out, *level, window);
        return;
    }
    for (int row = 0; row < window.rows; ++row) {
        const float* source = &level->data(window.x0, window.y0 + row);
        float* target = &out(0, row);
        for (int column = 0; column < window.columns; ++column) {
            target[column] = curve.map(source[column]);
        }
    }
}

void receptorMappingUI::saveParams(json_spirit::Object& parent) const
{
    json_spirit::Object& object = json_spirit::add_child_obj(parent, "Receptor");
    {
        // Filled completely before the next append to `object` may move it.
        json_spirit::Object& toneMapping = json_spirit::add_child_obj(object, "ToneMapping");
        toneMapping.emplace_back("Compression", json_spirit::Value(compression()));
        toneMapping.emplace_back("Brightness", json_spirit::Value(brightness()));
    }
    OrvMappingBase::saveParams(object);
}

void receptorMappingUI::loadParams(const json_spirit::Object& parent)
{
    const json_spirit::Object* section = json_spirit::find_object(parent, "Receptor");
    if (section == nullptr) {
        return;
    }
    if (const json_spirit::Object* toneMapping = json_spirit::find_object(*section, "ToneMapping")) {
        double v = 0.0;
        if (json_spirit::read_number(*toneMapping, "Compression", v)) {
            compression(v);
        }
        // After a failed read v can still hold the Compression value, so the setter runs only on
        // success.
        if (json_spirit::read_number(*toneMapping, "Brightness", v)) {
            brightness(v);
        }
    }
    // Reached even when "ToneMapping" is absent, so post-processing settings load on their own.
    OrvMappingBase::loadParams(*section, "PostProcessing");
}
