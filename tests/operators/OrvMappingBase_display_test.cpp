#include <libintl.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <ios>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "TCanvas.h"
#include "TEnv.h"
#include "TH1.h"
#include "displayFixture.h"
#include "json_spirit_value.h"
#include "pngWriter.h"

#include "image/utilities/json_spirit_helpers.h"
#include "operators/OrvMappingBase.h"
#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/widgets/OrvCurvePointLinkage.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/OrvHistogramAxisScaling.h"
#include "toolkit/widgets/Orv_Histogram_Display.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

// The common operator panel: defaults, the histogram update and the curve's black and white points,
// the lookup table of the colour stage, the "PostProcessing" section and which calls emit the
// post-processing signal. The panel's curve controls measure their labels, so every case needs a
// display.

namespace {

using json_spirit::Object;
using json_spirit::Value;

/// A panel as the derived panels build it: the post-processing pack laid out by whoever holds it.
class TestPanel : public OrvMappingBase {
public:
    TestPanel() : OrvMappingBase(0, 0, 430, 520) { end(); }

    fltk::Fl_Pack* pack() const { return postProcessingPack; }
    /// The children of the section, found where the constructor put them.
    ::Fl_Group* inner() const { return static_cast<::Fl_Group*>(pack()->child(0)); }
    ::Fl_Group* plotPack() const { return static_cast<::Fl_Group*>(inner()->child(0)); }
    OrvHistogramAxisScaling* axisControl() const
    {
        return dynamic_cast<OrvHistogramAxisScaling*>(plotPack()->child(1));
    }
    OrvCurvePointLinkage* linkageControl() const
    {
        return dynamic_cast<OrvCurvePointLinkage*>(plotPack()->child(2));
    }
    Orv_Input_Slider* saturationControl() const { return dynamic_cast<Orv_Input_Slider*>(inner()->child(1)); }
    void layout() { pack()->resize(pack()->x(), pack()->y(), pack()->w(), pack()->h()); }
};

/// An image of rows × columns pixels running evenly from lo to hi in row order.
vigra::BasicImage<float> ramp(float lo, float hi, int columns = 10, int rows = 2)
{
    vigra::BasicImage<float> image(columns, rows);
    const int n = columns * rows;
    for (int i = 0; i < n; ++i) {
        image.begin()[i] = lo + (hi - lo) * float(i) / float(n - 1);
    }
    return image;
}

/// The "PostProcessing" section that saveParams() writes.
Object saved(const OrvMappingBase& panel)
{
    Object root;
    panel.saveParams(root);
    return json_spirit::find_value(root, "PostProcessing").get_obj();
}

double savedReal(const OrvMappingBase& panel, const char* key)
{
    return json_spirit::find_value(saved(panel), key).get_real();
}

/// The lookup the colour stage does for one luminance value.
double lookUp(const TH1D& table, double v)
{
    return table.GetArray()[table.FindBin(v, 0, 0)];
}

class MappingBaseTest : public ::testing::Test {
protected:
    MappingBaseTest() : window(430, 540)
    {
        window.end();
        testutil::openDisplay();
        gEnv->SetValue("Root.TTFontPath", NIMBREL_CHART_FONT_DIR);
        tapp.canvas()->cd();
        window.begin();
        panel = new TestPanel();
        window.end();
        panel->layout();
        panel->sig_postprocessingChanged.connect([this] { ++emitted; });
    }
    ~MappingBaseTest() override
    {
        window.hide();
        tapp.canvas()->cd();
    }

    OrvCurves& curve() const { return *panel->curve(); }
    Orv_Histogram_Display& display() const { return *panel->histogramDisplay(); }
    std::vector<DataPoint> points() const { return curve().dataPoints(false); }
    double ymin() const { return curve().PadtoY(curve().GetUymin()); }
    double ymax() const { return curve().PadtoY(curve().GetUymax()); }

    /// A curve edit whose last step leaves the end points at x1 and x2, then the release.
    void editEnds(double x1, double x2)
    {
        curve().subRange(x1, ymin(), x2, ymax());
        curve().sig_editFinished.emit();
    }

    void mouse(int event, int x, int y)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_x_root = x;
        Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
        Fl::e_is_click = 0;
        Fl::handle(event, &window);
    }
    void click(::Fl_Widget& w)
    {
        mouse(FL_PUSH, w.x() + 5, w.y() + 5);
        mouse(FL_RELEASE, w.x() + 5, w.y() + 5);
    }
    /// Mouse events given to the curve itself at a point in its user coordinates.
    void curveEvent(int event, double x, double y)
    {
        Fl::e_x = curve().innerX() + curve().XtoPixel(x);
        Fl::e_y = curve().innerY() + curve().YtoPixel(y);
        Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
        curve().handle(event);
    }

    fltk::Fl_Double_Window window;
    TestPanel* panel = nullptr;
    int emitted = 0;
};

TEST_F(MappingBaseTest, ConstructorBuildsTheSectionWithItsDefaults)
{
    // After construction (the packs not yet laid out by a holder) each widget has its fixed geometry.
    TestPanel fresh;
    struct {
        const char* what;
        const ::Fl_Widget* widget;
        int x, y, w, h;
    } const geometry[] = {
        {"post-processing pack", fresh.pack(), 68, 255, 292, 235},
        {"histogram display", fresh.histogramDisplay(), 70, 260, 275, 200},
        {"tone curve", fresh.curve(), 70, 260, 275, 200},
        {"saturation control", fresh.saturationControl(), 75, 470, 150, 20},
    };
    for (const auto& g : geometry) {
        SCOPED_TRACE(g.what);
        ASSERT_NE(g.widget, nullptr);
        EXPECT_EQ(g.widget->x(), g.x);
        EXPECT_EQ(g.widget->y(), g.y);
        EXPECT_EQ(g.widget->w(), g.w);
        EXPECT_EQ(g.widget->h(), g.h);
    }
    EXPECT_STREQ(fresh.pack()->label(), gettext("Postprocessing"));
    EXPECT_STREQ(fresh.saturationControl()->label(), gettext("Saturation "));

    // The display and the curve share one plotting area: same rectangle, same paddings.
    int top = 0, right = 0, bottom = 0, left = 0;
    static_cast<const Orv_Histogram_Display*>(fresh.histogramDisplay())->padding(top, right, bottom, left);
    EXPECT_EQ(std::vector<int>({top, right, bottom, left}), std::vector<int>({10, 20, 20, 20}));
    static_cast<const OrvCurves*>(fresh.curve())->padding(top, right, bottom, left);
    EXPECT_EQ(std::vector<int>({top, right, bottom, left}), std::vector<int>({10, 20, 20, 20}));
    EXPECT_EQ(fresh.histogramDisplay()->drawingMode, 1);

    // Defaults: curve from (x min, −8) to (x max, 0) with spline linkage, linear axis, saturation 1
    // on both valuators, ratios 1, no lookup table yet.
    const std::vector<DataPoint> p = fresh.curve()->dataPoints(false);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].GetY(), -8.0);
    EXPECT_EQ(p[1].GetY(), 0.0);
    EXPECT_EQ(fresh.curve()->PadtoY(fresh.curve()->GetUymax()), 2.0);
    EXPECT_EQ(fresh.curve()->pointLinkageType(), OrvCurves::kSpline);
    EXPECT_EQ(fresh.linkageControl()->value(), OrvCurvePointLinkage::kSpline);
    EXPECT_EQ(fresh.histogramDisplay()->axisScale, 0);
    EXPECT_EQ(fresh.axisControl()->value(), OrvHistogramAxisScaling::kLinear);
    EXPECT_EQ(fresh.saturation(), 1.0);
    EXPECT_EQ(fresh.saturationControl()->slider()->value(), 1.0);
    for (const ::Fl_Valuator* v : {static_cast<const ::Fl_Valuator*>(fresh.saturationControl()->input()),
                                   static_cast<const ::Fl_Valuator*>(fresh.saturationControl()->slider())}) {
        EXPECT_EQ(v->minimum(), 0.0);
        EXPECT_EQ(v->maximum(), 2.0);
        EXPECT_EQ(v->step(), 0.02);
    }
    EXPECT_EQ(savedReal(fresh, "Black"), 1.0);
    EXPECT_EQ(savedReal(fresh, "White"), 1.0);
    EXPECT_EQ(fresh.curveHistogram(), nullptr);
}

TEST_F(MappingBaseTest, ResetPanelRestoresEveryDefaultWithoutASignal)
{
    panel->updateHistograms(ramp(-6, 3));
    Object root;
    Object& pp = json_spirit::add_child_obj(root, "PostProcessing");
    pp.emplace_back("Black", Value(0.5));
    pp.emplace_back("White", Value(0.25));
    pp.emplace_back("Curve", Value(json_spirit::Array{Value(0.0), Value(0.5), Value(0.5), Value(0.1),
                                                      Value(1.0), Value(0.9)}));
    pp.emplace_back("LeftAxisScaling", Value(1));
    pp.emplace_back("CurvePL", Value(0));
    pp.emplace_back("Saturation", Value(1.5));
    panel->loadParams(root, "PostProcessing");
    const Object defaults = [] {
        TestPanel reference;
        reference.updateHistograms(ramp(-6, 3));
        reference.resetPanel();
        return saved(reference);
    }();
    ASSERT_NE(saved(*panel), defaults);

    panel->resetPanel();
    EXPECT_EQ(saved(*panel), defaults);
    EXPECT_EQ(display().axisScale, 0);
    EXPECT_EQ(panel->axisControl()->value(), 0);
    EXPECT_EQ(panel->linkageControl()->value(), 1);
    EXPECT_EQ(panel->saturationControl()->slider()->value(), 1.0);
    EXPECT_EQ(emitted, 0);
}

TEST_F(MappingBaseTest, UpdateFitsTheCurveAndCountsEveryPixel)
{
    const vigra::BasicImage<float> image = ramp(-6, 3);
    panel->updateHistograms(image);
    const std::vector<DataPoint> p = points();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0].GetX(), -6.0);
    EXPECT_EQ(p[0].GetY(), -8.0);
    EXPECT_EQ(p[1].GetX(), 3.0);
    EXPECT_EQ(p[1].GetY(), 0.0);
    EXPECT_EQ(display().xMin, -6.0);
    EXPECT_EQ(display().xMax, 3.0);

    // The display shows the panel's record: 4095 bins over the image's range, each pixel counted
    // once, the brightest in the overflow cell.
    const Histogram<double>* record = display().histogram();
    ASSERT_NE(record, nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "%p", static_cast<const void*>(record));
    EXPECT_STREQ(record->hist->GetName(), name);
    EXPECT_EQ(record->hist->GetNbinsX(), 4095);
    EXPECT_EQ(record->hist->GetXaxis()->GetXmin(), -6.0);
    EXPECT_EQ(record->hist->GetXaxis()->GetXmax(), 3.0);
    EXPECT_EQ(record->hist->Integral(0, 4096), 20.0);
    EXPECT_EQ(record->hist->GetBinContent(4096), 1.0);
    EXPECT_EQ(record->hist->GetBinContent(1), 1.0);

    // A second update counts afresh (a missing Reset would double the counts).
    panel->updateHistograms(image);
    EXPECT_EQ(record->hist->Integral(0, 4096), 20.0);
    EXPECT_EQ(emitted, 0);
}

TEST_F(MappingBaseTest, UpdateOverAConstantOrEmptyImageKeepsTheCurve)
{
    panel->updateHistograms(ramp(-6, 3));
    const Histogram<double>* record = display().histogram();
    ASSERT_NE(record, nullptr);
    const std::vector<DataPoint> before = points();

    // EV min = EV max: the counts are refilled over a zero-width axis (all in overflow), the
    // curve and the display's range stay.
    panel->updateHistograms(ramp(2, 2));
    EXPECT_EQ(record->hist->GetXaxis()->GetXmin(), 2.0);
    EXPECT_EQ(record->hist->GetXaxis()->GetXmax(), 2.0);
    EXPECT_EQ(record->hist->GetBinContent(4096), 20.0);
    ASSERT_EQ(points().size(), before.size());
    EXPECT_EQ(points()[0].GetX(), before[0].GetX());
    EXPECT_EQ(points()[1].GetX(), before[1].GetX());
    EXPECT_EQ(display().xMin, -6.0);
    EXPECT_EQ(display().xMax, 3.0);

    // An empty image raises the image library's violation before anything changes.
    try {
        panel->updateHistograms(vigra::BasicImage<float>());
        ADD_FAILURE() << "no exception";
    } catch (const vigra::PreconditionViolation& e) {
        EXPECT_NE(std::string(e.what()).find("BasicImage::lowerRight(): image must have non-zero size."),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(record->hist->GetXaxis()->GetXmin(), 2.0);
    EXPECT_EQ(record->hist->GetBinContent(4096), 20.0);
}

TEST_F(MappingBaseTest, CurveEditsKeepTheEndPointsAsRatiosToTheImageExtremes)
{
    struct {
        const char* what;
        float lo, hi;  // first image
        double x1, x2; // end points after the edit
        double black, white;
        float lo2, hi2; // second image
        double newX1, newX2;
    } const cases[] = {
        // Black = (−3 − −6) / −6 + 1 = 0.5; on −10 … 3 the black point lies at −5.
        {"black point", -6, 3, -3, 3, 0.5, 1.0, -10, 3, -5, 3},
        // White = (1.5 − 3) / 3 + 1 = 0.5; on −6 … 4 the white point lies at 2.
        {"white point", -6, 3, -6, 1.5, 1.0, 0.5, -6, 4, -6, 2},
        // EV min exactly 0 has no ratio: Black stays 1, so the black point returns to 0.
        {"black point at EV min 0", 0, 3, 1, 3, 1.0, 1.0, 0, 2, 0, 2},
        // EV max exactly 0 likewise for White.
        {"white point at EV max 0", -6, 0, -6, -1, 1.0, 1.0, -4, 0, -4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->resetPanel();
        panel->updateHistograms(ramp(c.lo, c.hi));
        editEnds(c.x1, c.x2);
        EXPECT_EQ(savedReal(*panel, "Black"), c.black) << std::hexfloat << savedReal(*panel, "Black");
        EXPECT_EQ(savedReal(*panel, "White"), c.white) << std::hexfloat << savedReal(*panel, "White");
        // The curve itself is not changed by the edit's end.
        EXPECT_EQ(points().front().GetX(), c.x1);
        EXPECT_EQ(points().back().GetX(), c.x2);
        panel->updateHistograms(ramp(c.lo2, c.hi2));
        EXPECT_EQ(points().front().GetX(), c.newX1);
        EXPECT_EQ(points().back().GetX(), c.newX2);
        EXPECT_EQ(display().xMin, c.newX1);
        EXPECT_EQ(display().xMax, c.newX2);
    }
}

TEST_F(MappingBaseTest, CurveEditBeforeAnyImageStoresNoUndefinedRatio)
{
    // EV min and EV max start at 0: an edit then keeps the ratios (a division by them would store
    // an infinite or undefined value that the parameter file cannot hold).
    editEnds(0.25, 0.75);
    EXPECT_EQ(savedReal(*panel, "Black"), 1.0);
    EXPECT_EQ(savedReal(*panel, "White"), 1.0);
    EXPECT_EQ(emitted, 1);
}

TEST_F(MappingBaseTest, LookupTableSamplesTheCurveAtTheDataBinCentres)
{
    struct {
        const char* what;
        double black, white;
        double lo, hi; // the curve's end points, the table's range
    } const cases[] = {
        {"default end points", 1.0, 1.0, -6, 3},
        {"black point raised", 0.5, 1.0, -3, 3},
        {"white point lowered", 1.0, 0.5, -6, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->resetPanel();
        Object root;
        Object& pp = json_spirit::add_child_obj(root, "PostProcessing");
        pp.emplace_back("Black", Value(c.black));
        pp.emplace_back("White", Value(c.white));
        panel->loadParams(root, "PostProcessing");
        panel->updateHistograms(ramp(-6, 3));
        panel->updateCurveHistogram();
        const TH1D* table = panel->curveHistogram();
        ASSERT_NE(table, nullptr);
        EXPECT_STREQ(table->GetName(), "curve_histogram");
        EXPECT_EQ(table->GetXaxis()->GetXmin(), c.lo);
        EXPECT_EQ(table->GetXaxis()->GetXmax(), c.hi);

        // As many bins as the data histogram has from the bin of lo to the bin of hi, both
        // included (an off-by-one here shifts every looked-up value by a bin).
        const Histogram<double>& data = *display().histogram();
        const int n = table->GetNbinsX();
        EXPECT_EQ(n, data.FindBin(c.hi) + 1 - data.FindBin(c.lo));

        // The default curve is the straight line from (lo, −8) to (hi, 0): each bin holds it at the
        // bin's centre; underflow and overflow repeat the end bins.
        for (int i : {1, 2, n / 2, n - 1, n}) {
            SCOPED_TRACE("bin " + std::to_string(i));
            const double centre = table->GetBinCenter(i);
            EXPECT_NEAR(table->GetBinContent(i), -8.0 + (centre - c.lo) * 8.0 / (c.hi - c.lo), 1e-12);
        }
        EXPECT_EQ(table->GetBinContent(0), table->GetBinContent(1));
        EXPECT_EQ(table->GetBinContent(n + 1), table->GetBinContent(n));
        // The colour stage's lookup: values below the first end point read the underflow cell, at
        // or above the last the overflow cell, so they get the curve's end values (−8 and 0 within
        // half a table bin: black and white of the colour stage).
        EXPECT_EQ(lookUp(*table, c.lo - 1.0), table->GetBinContent(1));
        EXPECT_EQ(lookUp(*table, c.hi), table->GetBinContent(n));
        EXPECT_EQ(lookUp(*table, c.hi + 1.0), table->GetBinContent(n));
        const double halfBin = 4.0 / n * (1.0 + 1e-9);
        EXPECT_NEAR(table->GetBinContent(1), -8.0, halfBin);
        EXPECT_NEAR(table->GetBinContent(n), 0.0, halfBin);
    }
    EXPECT_EQ(emitted, 0);
}

TEST_F(MappingBaseTest, SaturationIsReadByTheColourStageAndLeavesTheTableAlone)
{
    panel->updateHistograms(ramp(-6, 3));
    panel->updateCurveHistogram();
    const TH1D* table = panel->curveHistogram();
    const std::vector<double> before(table->GetArray(), table->GetArray() + table->GetNbinsX() + 2);
    panel->saturation(1.5);
    EXPECT_EQ(panel->saturation(), 1.5);
    EXPECT_EQ(panel->saturationControl()->slider()->value(), 1.5);
    EXPECT_EQ(panel->curveHistogram(), table);
    EXPECT_EQ(std::vector<double>(table->GetArray(), table->GetArray() + table->GetNbinsX() + 2), before);
    EXPECT_EQ(emitted, 0);
}

TEST_F(MappingBaseTest, SaveAndLoadRoundTripThePostProcessingSection)
{
    panel->updateHistograms(ramp(-6, 3));
    editEnds(-3, 1.5);
    curve().pointLinkageType(OrvCurves::kLine);
    curve().dataPoints({DataPoint(-3, -8), DataPoint(-1, -2), DataPoint(1.5, 0)}, false);
    Object pp;
    Object& in = json_spirit::add_child_obj(pp, "PostProcessing");
    in.emplace_back("LeftAxisScaling", Value(1));
    in.emplace_back("CurvePL", Value(0));
    in.emplace_back("Saturation", Value(1.5));
    panel->loadParams(pp, "PostProcessing");
    emitted = 0;

    Object root;
    panel->saveParams(root);
    ASSERT_EQ(root.size(), 1u);
    const Object& out = json_spirit::find_value(root, "PostProcessing").get_obj();
    std::vector<std::string> keys;
    for (const json_spirit::Pair& p : out) {
        keys.push_back(p.name_);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Black", "White", "Curve", "LeftAxisScaling", "CurvePL",
                                              "Saturation"}));
    EXPECT_EQ(json_spirit::find_value(out, "Black"), Value(0.5));
    EXPECT_EQ(json_spirit::find_value(out, "White"), Value(0.5));
    EXPECT_EQ(json_spirit::find_value(out, "LeftAxisScaling"), Value(1));
    EXPECT_EQ(json_spirit::find_value(out, "CurvePL"), Value(0));
    EXPECT_EQ(json_spirit::find_value(out, "Saturation"), Value(1.5));

    TestPanel other;
    other.updateHistograms(ramp(-6, 3));
    other.loadParams(root, "PostProcessing");
    EXPECT_EQ(saved(other), out);
    EXPECT_EQ(other.histogramDisplay()->axisScale, 1);
    EXPECT_EQ(other.axisControl()->value(), 1);
    EXPECT_EQ(other.linkageControl()->value(), 0);
    EXPECT_EQ(other.saturationControl()->slider()->value(), 1.5);
    // The loaded ratios place the end points at the next update.
    other.updateHistograms(ramp(-6, 3));
    EXPECT_EQ(other.curve()->dataPoints(false).front().GetX(), -3.0);
    EXPECT_EQ(other.curve()->dataPoints(false).back().GetX(), 1.5);
    EXPECT_EQ(emitted, 0);
}

TEST_F(MappingBaseTest, LoadLeavesAbsentOrMistypedSettingsUnchanged)
{
    using Fill = std::function<void(Object&)>;
    struct {
        const char* what;
        Fill fill;              // the "PostProcessing" object
        const char* changedKey; // the one key of the saved section that differs, or null
        Value expected;
    } const cases[] = {
        {"empty object", [](Object&) {}, nullptr, Value()},
        {"only Saturation", [](Object& o) { o.emplace_back("Saturation", Value(0.4)); }, "Saturation",
         Value(0.4)},
        {"integer Saturation is widened", [](Object& o) { o.emplace_back("Saturation", Value(2)); },
         "Saturation", Value(2.0)},
        {"only Black", [](Object& o) { o.emplace_back("Black", Value(0.75)); }, "Black", Value(0.75)},
        {"only LeftAxisScaling", [](Object& o) { o.emplace_back("LeftAxisScaling", Value(1)); },
         "LeftAxisScaling", Value(1)},
        {"Black as a string", [](Object& o) { o.emplace_back("Black", Value("0.5")); }, nullptr, Value()},
        {"Saturation as a bool", [](Object& o) { o.emplace_back("Saturation", Value(true)); }, nullptr,
         Value()},
        {"LeftAxisScaling as a real", [](Object& o) { o.emplace_back("LeftAxisScaling", Value(1.0)); },
         nullptr, Value()},
        {"LeftAxisScaling out of range", [](Object& o) { o.emplace_back("LeftAxisScaling", Value(2)); },
         nullptr, Value()},
        {"CurvePL negative", [](Object& o) { o.emplace_back("CurvePL", Value(-1)); }, nullptr, Value()},
        {"Curve not an array", [](Object& o) { o.emplace_back("Curve", Value(3)); }, nullptr, Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->resetPanel();
        panel->updateHistograms(ramp(-6, 3));
        const Object before = saved(*panel);
        Object root;
        c.fill(json_spirit::add_child_obj(root, "PostProcessing"));
        panel->loadParams(root, "PostProcessing");
        const Object after = saved(*panel);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < after.size(); ++i) {
            SCOPED_TRACE(after[i].name_);
            if (c.changedKey && after[i].name_ == c.changedKey) {
                EXPECT_EQ(after[i].value_, c.expected);
            } else {
                EXPECT_EQ(after[i].value_, before[i].value_);
            }
        }
    }

    // No "PostProcessing", or one that is not an object: nothing changes.
    panel->resetPanel();
    const Object before = saved(*panel);
    for (const Value& v : {Value(), Value(1.5), Value(json_spirit::Array{Value(1)})}) {
        Object root;
        if (!v.is_null()) {
            root.emplace_back("PostProcessing", v);
        }
        panel->loadParams(root, "PostProcessing");
        EXPECT_EQ(saved(*panel), before);
    }
    EXPECT_EQ(emitted, 0);
}

TEST_F(MappingBaseTest, OnlyUserInteractionsEmitThePostProcessingSignal)
{
    testutil::showAndWait(window);
    panel->updateHistograms(ramp(-6, 3));
    Orv_Input_Slider& sat = *panel->saturationControl();
    fltk::Fl_Slider& slider = *sat.slider();
    ::Fl_Widget& linear = *panel->axisControl()->child(1);
    ::Fl_Widget& logarithmic = *panel->axisControl()->child(2);
    ::Fl_Widget& line = *panel->linkageControl()->child(2);
    struct {
        const char* what;
        std::function<void()> act;
        int signals;
    } const cases[] = {
        {"saturation setter", [&] { panel->saturation(1.3); }, 0},
        {"reset", [&] { panel->resetPanel(); }, 0},
        {"update", [&] { panel->updateHistograms(ramp(-6, 3)); }, 0},
        {"lookup rebuild", [&] { panel->updateCurveHistogram(); }, 0},
        {"axis scaling click", [&] { click(logarithmic); }, 0},
        {"axis scaling back", [&] { click(linear); }, 0},
        {"point linkage click", [&] { click(line); }, 1},
        {"saturation slider drag and release",
         [&] {
             mouse(FL_PUSH, slider.x() + slider.w() / 2, slider.y() + 5);
             mouse(FL_DRAG, slider.x() + 3 * slider.w() / 4, slider.y() + 5);
             mouse(FL_RELEASE, slider.x() + 3 * slider.w() / 4, slider.y() + 5);
         },
         1},
        {"hover over the curve", [&] { curveEvent(FL_MOVE, -1.5, -4); }, 0},
        {"press, drag and release on the curve",
         [&] {
             curveEvent(FL_MOVE, -1.5, -4);
             curveEvent(FL_PUSH, -1.5, -4);
             curveEvent(FL_DRAG, -1.0, -3);
             curveEvent(FL_RELEASE, -1.0, -3);
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        emitted = 0;
        c.act();
        EXPECT_EQ(emitted, c.signals);
    }
    // What the interactions did beyond the signal.
    EXPECT_EQ(display().axisScale, 0);
    EXPECT_EQ(curve().pointLinkageType(), OrvCurves::kLine);
    EXPECT_GT(panel->saturation(), 1.3);
    EXPECT_EQ(slider.value(), panel->saturation());
    EXPECT_EQ(points().size(), 3u);
}

TEST_F(MappingBaseTest, DraggingTheWhitePointMovesTheDisplayAndTheRatio)
{
    testutil::showAndWait(window);
    panel->updateHistograms(ramp(-6, 3));
    // At the signal the ratio is already recomputed from the edit (the release runs the display
    // redraw, then curveCB, then the panel's signal).
    double whiteAtSignal = 0.0;
    panel->sig_postprocessingChanged.connect([&] { whiteAtSignal = savedReal(*panel, "White"); });
    curveEvent(FL_MOVE, 3, 0);
    curveEvent(FL_PUSH, 3, 0);
    Fl::e_x = curve().innerX() + curve().innerW() / 2;
    curve().handle(FL_DRAG);
    const double shown = display().xMax;
    EXPECT_LT(shown, 3.0);
    EXPECT_EQ(shown, points().back().GetX());
    curve().handle(FL_RELEASE);
    EXPECT_EQ(emitted, 1);
    EXPECT_EQ(whiteAtSignal, (shown - 3.0) / 3.0 + 1.0);
}

TEST_F(MappingBaseTest, ScreenshotOfThePanel)
{
    // A bell of tone-mapped luminance around −1.5 EV over −6 … 3.
    vigra::BasicImage<float> image(200, 100);
    std::mt19937 random(7);
    std::normal_distribution<float> bell(-1.5f, 1.2f);
    for (float& v : image) {
        v = std::fmin(3.0f, std::fmax(-6.0f, bell(random)));
    }
    panel->updateHistograms(image);
    panel->updateCurveHistogram();
    testutil::showAndWait(window);
    std::unique_ptr<unsigned char[]> pixels(testutil::readWindow(window));
    const std::string path = std::string(NIMBREL_SCREENSHOT_DIR) + "/mapping-base.png";
    EXPECT_TRUE(testutil::writePng(path, pixels.get(), window.w(), window.h())) << path;
    // The frame of the plotting area is drawn black where the display's inner area begins.
    const Orv_Histogram_Display& d = display();
    const unsigned char* edge = pixels.get() + ((d.innerY() + d.innerH() / 2) * window.w() + d.innerX()) * 3;
    EXPECT_EQ(edge[0] + edge[1] + edge[2], 0);
}

} // namespace
