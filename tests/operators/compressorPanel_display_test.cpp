#include <functional>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Scroll.H>
#include <gtest/gtest.h>

#include "TCanvas.h"
#include "TEnv.h"
#include "displayFixture.h"
#include "json_spirit_value.h"
#include "pngWriter.h"

#include "image/utilities/json_spirit_helpers.h"
#include "operators/compressorMappingUI.h"
#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Tabs.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/widgets/OrvCollapseButton.h"
#include "toolkit/widgets/OrvCurvePointLinkage.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

// The Compressor panel: its defaults, the sections opening and closing, the signals (only user
// interactions emit), the curve shifts of the setters, and the "Compressor" section of the parameter
// tree. Every case builds the panel, which needs a display.

namespace {

using json_spirit::Array;
using json_spirit::Object;
using json_spirit::Value;

/// The panel with its widgets reachable. It is placed at the window's origin, where its widget tree
/// lies, so that clicks on "Defaults" reach it through the panel.
class TestCompressor : public compressorMappingUI {
public:
    TestCompressor() : compressorMappingUI(0, 0, 416, 435) {}
    using compressorMappingUI::borderControl;
    using compressorMappingUI::compressionControl;
    using compressorMappingUI::contrastCollapse;
    using compressorMappingUI::contrastControl;
    using compressorMappingUI::contrastSection;
    using compressorMappingUI::contrastTabs;
    using compressorMappingUI::defaultsButton;
    using compressorMappingUI::frequencyLinkage;
    using compressorMappingUI::frequencyPage;
    using compressorMappingUI::intensityPage;
    using compressorMappingUI::radiusControl;
    using compressorMappingUI::scrollArea;
    using compressorMappingUI::smoothingCollapse;
    using compressorMappingUI::smoothingControl;
    using compressorMappingUI::smoothingCurvePart;
    using compressorMappingUI::smoothingLinkage;
    using compressorMappingUI::smoothingSection;
    using compressorMappingUI::vcyclesControl;
};

/// The y values of a curve's points (curve coordinates).
std::vector<double> pointsY(const OrvCurves& curve)
{
    std::vector<double> y;
    for (const DataPoint& p : curve.dataPoints(false)) {
        y.push_back(p.GetY());
    }
    return y;
}

/// Replaces the curve's points by (x, y) pairs spread evenly over its x range.
void setPointsY(OrvCurves& curve, const std::vector<double>& y)
{
    std::vector<DataPoint> points = curve.dataPoints(false);
    const double x0 = points.front().GetX();
    const double x1 = points.back().GetX();
    points.resize(y.size(), points.front());
    for (std::size_t k = 0; k < y.size(); ++k) {
        points[k].SetX(x0 + (x1 - x0) * double(k) / double(y.size() - 1));
        points[k].SetY(y[k]);
    }
    curve.dataPoints(points, false);
}

/// The "ToneMapping" object of a saved panel.
const Object& toneMapping(const Object& saved)
{
    return json_spirit::find_value(json_spirit::find_value(saved, "Compressor").get_obj(), "ToneMapping")
        .get_obj();
}

/// A "Nimbrel" object whose "Compressor" holds "ToneMapping" = `keys`.
Object treeWith(const Object& keys)
{
    Object nimbrel;
    json_spirit::add_child_obj(json_spirit::add_child_obj(nimbrel, "Compressor"), "ToneMapping") = keys;
    return nimbrel;
}

class CompressorPanelWidgetTest : public ::testing::Test {
protected:
    CompressorPanelWidgetTest() : window(430, 470)
    {
        window.end();
        testutil::openDisplay();
        gEnv->SetValue("Root.TTFontPath", NIMBREL_CHART_FONT_DIR);
        tapp.canvas()->cd();
        window.begin();
        panel = new TestCompressor;
        window.end();
        panel->init();
        panel->sig_tonemapChanged.connect([this] { events += "T"; });
        panel->sig_marginChanged.connect([this] { events += "M"; });
        panel->sig_postprocessingChanged.connect([this] { events += "P"; });
    }
    ~CompressorPanelWidgetTest() override
    {
        window.hide();
        tapp.canvas()->cd();
    }

    void mouse(int event, int x, int y)
    {
        Fl::e_x = Fl::e_x_root = x;
        Fl::e_y = Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
        Fl::e_is_click = 0;
        Fl::handle(event, &window);
    }
    void click(const ::Fl_Widget& w)
    {
        mouse(FL_PUSH, w.x() + 5, w.y() + 5);
        mouse(FL_RELEASE, w.x() + 5, w.y() + 5);
    }
    /// A drag on a slider from its middle to three quarters of its width, then the release.
    void drag(const ::Fl_Widget& w)
    {
        mouse(FL_PUSH, w.x() + w.w() / 2, w.y() + 5);
        mouse(FL_DRAG, w.x() + 3 * w.w() / 4, w.y() + 5);
        mouse(FL_RELEASE, w.x() + 3 * w.w() / 4, w.y() + 5);
    }
    Object saved() const
    {
        Object nimbrel;
        panel->saveParams(nimbrel);
        return nimbrel;
    }

    fltk::Fl_Double_Window window;
    TestCompressor* panel = nullptr;
    std::string events;
};

TEST_F(CompressorPanelWidgetTest, ResetPanelWritesTheDefaults)
{
    // Faults caught: a default value or key order off, a section left open, a stray page, the
    // post-processing block not after "ToneMapping".
    const Object nimbrel = saved();
    const Object& compressor = json_spirit::find_value(nimbrel, "Compressor").get_obj();
    ASSERT_EQ(compressor.size(), 2u);
    EXPECT_EQ(compressor[0].name_, "ToneMapping");
    EXPECT_EQ(compressor[1].name_, "PostProcessing");
    const Array twoPoints = {Value(0.0), Value(7.0 / 15.0), Value(1.0), Value(7.0 / 15.0)};
    const Array luminanceTwoPoints = {Value(0.0), Value(1.0), Value(1.0), Value(1.0)};
    const Array smoothingTwoPoints = {Value(0.0), Value(0.5), Value(1.0), Value(0.5)};
    const Object expected = {
        {"Compression", Value(5.0)},
        {"Contrast", Value(2.0)},
        {"ContrastExpand", Value(1)},
        {"ContrastActive", Value(std::string("Frequency"))},
        {"ContrastFrequencyCurve", Value(twoPoints)},
        {"ContrastFrequencyCurvePL", Value(1)},
        {"ContrastIntensityCurve", Value(luminanceTwoPoints)},
        {"ContrastIntensityCurvePL", Value(1)},
        {"Smoothing", Value(5.0)},
        {"SmoothingExpand", Value(1)},
        {"SmoothingCurve", Value(smoothingTwoPoints)},
        {"SmoothingCurvePL", Value(1)},
    };
    const Object& tm = toneMapping(nimbrel);
    ASSERT_EQ(tm.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        SCOPED_TRACE(expected[k].name_);
        EXPECT_EQ(tm[k].name_, expected[k].name_);
        if (expected[k].value_.type() == json_spirit::array_type) {
            const Array& got = tm[k].value_.get_array();
            ASSERT_EQ(got.size(), 4u);
            for (std::size_t i = 0; i < 4; ++i) {
                EXPECT_NEAR(got[i].get_real(), expected[k].value_.get_array()[i].get_real(), 1e-12);
            }
        } else {
            EXPECT_TRUE(tm[k].value_ == expected[k].value_);
        }
    }
    // Collapsed sections hold only their rows; the hidden controls keep their construction values.
    EXPECT_EQ(panel->contrastTabs->parent(), nullptr);
    EXPECT_EQ(panel->smoothingCurvePart->parent(), nullptr);
    const struct {
        const char* what;
        Orv_Input_Slider* control;
        const char* label;
        double minimum, maximum, step, value;
        bool visible;
    } controls[] = {
        {"Compression", panel->compressionControl, "Compression ", 0, 10, 0.1, 5, true},
        {"Contrast", panel->contrastControl, "Contrast ", -5, 10, 0.1, 2, true},
        {"Smoothing", panel->smoothingControl, "Smoothing", 1, 10, 1, 5, true},
        {"VCycles", panel->vcyclesControl, "VCycles", 1, 10, 1, 1, false},
        {"Border", panel->borderControl, "Border", 0, 15, 1, 10, false},
        {"Radius", panel->radiusControl, "Radius", 1, 5, 1, 1, false},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(c.control->label(), c.label);
        EXPECT_EQ(c.control->input()->minimum(), c.minimum);
        EXPECT_EQ(c.control->slider()->maximum(), c.maximum);
        EXPECT_EQ(c.control->input()->step(), c.step);
        EXPECT_EQ(c.control->input()->value(), c.value);
        EXPECT_EQ(c.control->slider()->value(), c.value);
        EXPECT_EQ(c.control->visible() != 0, c.visible);
    }
}

TEST_F(CompressorPanelWidgetTest, CollapseButtonsOpenAndCloseTheirSections)
{
    // Faults caught: the part not appended or not shown, the packs not re-laid out (the blocks below
    // keep their places), a missing or doubled signal, the arrow not following.
    testutil::showAndWait(window);
    struct {
        const char* what;
        OrvCollapseButton* button;
        fltk::Fl_Pack* section;
        ::Fl_Widget* part;
    } const sections[] = {
        {"contrast", panel->contrastCollapse, panel->contrastSection, panel->contrastTabs},
        {"smoothing", panel->smoothingCollapse, panel->smoothingSection, panel->smoothingCurvePart},
    };
    for (const auto& s : sections) {
        SCOPED_TRACE(s.what);
        const int sectionHeight = s.section->h();
        const int smoothingY = panel->smoothingSection->y();
        const int vcyclesY = panel->vcyclesControl->y();
        events.clear();
        click(*s.button);
        EXPECT_EQ(events, "T");
        EXPECT_EQ(s.button->value(), 0);
        EXPECT_STREQ(s.button->label(), "@2>");
        ASSERT_EQ(s.part->parent(), s.section);
        EXPECT_EQ(s.section->find(s.part), s.section->children() - 1);
        EXPECT_TRUE(s.part->visible());
        // The section grew by the part and the spacing of 1; everything below it moved down.
        EXPECT_EQ(s.section->h(), sectionHeight + 1 + s.part->h());
        EXPECT_GT(s.part->h(), 180);
        EXPECT_EQ(s.part->y(), s.section->y() + sectionHeight + 1);
        EXPECT_EQ(panel->vcyclesControl->y(), vcyclesY + 1 + s.part->h());
        if (s.section == panel->contrastSection) {
            EXPECT_EQ(panel->smoothingSection->y(), smoothingY + 1 + s.part->h());
        }
        events.clear();
        click(*s.button);
        EXPECT_EQ(events, "T");
        EXPECT_EQ(s.button->value(), 1);
        EXPECT_STREQ(s.button->label(), "@>");
        EXPECT_EQ(s.part->parent(), nullptr);
        EXPECT_FALSE(s.part->visible());
        EXPECT_EQ(s.section->h(), sectionHeight);
        EXPECT_EQ(panel->vcyclesControl->y(), vcyclesY);
    }
}

TEST_F(CompressorPanelWidgetTest, OnlyUserInteractionsEmit)
{
    // Faults caught: a setter, a load or a reset that emits; a commit that emits twice; Border
    // not announcing the margin before the tone mapping; a page switch that emits.
    testutil::showAndWait(window);
    Object load =
        treeWith({{"Compression", Value(7.0)}, {"Contrast", Value(4.0)}, {"ContrastExpand", Value(0)}});
    struct {
        const char* what;
        std::function<void()> act;
        const char* events;
    } const cases[] = {
        {"setters",
         [&] {
             panel->compression(3.0);
             panel->contrast(3.0);
             panel->smoothing(3.0);
             panel->margin(4.0);
             panel->radius(2.0);
         },
         ""},
        {"expand calls",
         [&] {
             panel->contrastExpand(0);
             panel->smoothingExpand(0);
         },
         ""},
        {"page switch", [&] { panel->contrastTabs->value(panel->intensityPage); }, ""},
        {"loading", [&] { panel->loadParams(load); }, ""},
        {"reset", [&] { panel->resetPanel(); }, ""},
        {"Compression drag", [&] { drag(*panel->compressionControl->slider()); }, "T"},
        {"Contrast drag", [&] { drag(*panel->contrastControl->slider()); }, "T"},
        {"Smoothing drag", [&] { drag(*panel->smoothingControl->slider()); }, "T"},
        {"Defaults", [&] { click(*panel->defaultsButton); }, "T"},
        {"smoothing linkage Line",
         [&] {
             panel->smoothingExpand(0);
             window.redraw();
             Fl::flush();
             click(*panel->smoothingLinkage->child(2));
         },
         "T"},
        {"Border commit",
         [&] {
             panel->borderControl->show();
             panel->scrollArea->resize(panel->scrollArea->x(), panel->scrollArea->y(), panel->scrollArea->w(),
                                       panel->scrollArea->h());
             panel->scrollArea->scroll_to(0, panel->borderControl->y() - panel->scrollArea->y() - 20);
             drag(*panel->borderControl->slider());
             panel->borderControl->hide();
         },
         "MT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        events.clear();
        c.act();
        EXPECT_EQ(events, c.events);
    }
    EXPECT_EQ(panel->smoothingCurve()->pointLinkageType(), OrvCurves::kLine);
    EXPECT_NE(panel->margin(), 4.0);
}

TEST_F(CompressorPanelWidgetTest, SettersShiftTheCurvesWithinTheControlsRange)
{
    // Faults caught: a shift from 0 instead of the last value, the clamp at the curve's range instead
    // of the control's, the base not moving with the value.
    struct {
        const char* what;
        std::function<void(double)> set;
        OrvCurves* curve;
        double before;
        std::vector<double> points;
        double value;
        std::vector<double> expected;
    } const cases[] = {
        {"Contrast 2 to 3",
         [&](double v) { panel->contrast(v); },
         panel->contrastFrequencyCurve(),
         2.0,
         {2.0, 9.5, -4.0},
         3.0,
         {3.0, 10.0, -3.0}},
        {"Contrast 2 to 2",
         [&](double v) { panel->contrast(v); },
         panel->contrastFrequencyCurve(),
         2.0,
         {2.0, 9.5},
         2.0,
         {2.0, 9.5}},
        {"Contrast 2 to -5",
         [&](double v) { panel->contrast(v); },
         panel->contrastFrequencyCurve(),
         2.0,
         {2.0, 0.0},
         -5.0,
         {-5.0, -5.0}},
        {"Smoothing 5 to 5 lifts below 1",
         [&](double v) { panel->smoothing(v); },
         panel->smoothingCurve(),
         5.0,
         {0.0, 0.5, 7.0},
         5.0,
         {1.0, 1.0, 7.0}},
        {"Smoothing 5 to 8",
         [&](double v) { panel->smoothing(v); },
         panel->smoothingCurve(),
         5.0,
         {5.0, 9.0},
         8.0,
         {8.0, 10.0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->resetPanel();
        setPointsY(*c.curve, c.points);
        c.set(c.value);
        EXPECT_EQ(pointsY(*c.curve), c.expected);
    }
    // The base follows: a second step shifts from the last value, not from the default.
    panel->resetPanel();
    panel->contrast(4.0);
    panel->contrast(5.0);
    EXPECT_EQ(pointsY(*panel->contrastFrequencyCurve()), (std::vector<double>{5.0, 5.0}));
    EXPECT_EQ(panel->contrastControl->slider()->value(), 5.0);
}

TEST_F(CompressorPanelWidgetTest, SaveLoadRoundTrip)
{
    // Faults caught: a key saved but not loaded (or the other way), the page or a linkage lost, the
    // Contrast shift overwriting a stored curve, a section's state lost.
    panel->compression(7.5);
    panel->contrastExpand(0);
    panel->contrastTabs->value(panel->intensityPage);
    panel->contrast(4.0);
    setPointsY(*panel->contrastFrequencyCurve(), {1.0, 6.0, -2.0});
    panel->contrastFrequencyCurve()->pointLinkageType(OrvCurves::kLine);
    setPointsY(*panel->contrastIntensityCurve(), {-1.0, -3.0});
    panel->smoothingExpand(0);
    panel->smoothing(3.0);
    setPointsY(*panel->smoothingCurve(), {2.0, 4.0, 6.0, 8.0});
    panel->smoothingCurve()->pointLinkageType(OrvCurves::kLine);
    panel->saturation(1.5);
    const Object first = saved();

    // A second panel, freshly reset, takes every setting from the tree.
    delete panel;
    tapp.canvas()->cd();
    window.begin();
    panel = new TestCompressor;
    window.end();
    panel->init();
    panel->loadParams(first);
    EXPECT_TRUE(saved() == first);
    EXPECT_EQ(panel->contrastCollapse->value(), 0);
    EXPECT_TRUE(panel->intensityPage->visible());
    EXPECT_EQ(panel->frequencyLinkage->value(), OrvCurvePointLinkage::kLine);
    EXPECT_EQ(panel->smoothingLinkage->value(), OrvCurvePointLinkage::kLine);
    EXPECT_EQ(panel->saturation(), 1.5);
    // contrast(4) from 2 shifted the stored curve's points only before the stored curve replaced them.
    const std::vector<double> y = pointsY(*panel->contrastFrequencyCurve());
    ASSERT_EQ(y.size(), 3u);
    EXPECT_NEAR(y[1], 6.0, 1e-12);
}

TEST_F(CompressorPanelWidgetTest, AbsentAndWrongKindKeysLeaveSettingsUnchanged)
{
    // Faults caught: a wrong-kind value that throws or is taken anyway, "ContrastActive" read
    // without "ContrastExpand", a missing "Compressor" reading the post-processing block.
    const Object defaults = saved();
    const Array notACurve = {Value(0.0), Value(0.1)};
    struct {
        const char* what;
        Object keys;
    } const cases[] = {
        {"empty", {}},
        {"Compression as string", {{"Compression", Value(std::string("7"))}}},
        {"Contrast as array", {{"Contrast", Value(Array{Value(4.0)})}}},
        {"Smoothing as bool", {{"Smoothing", Value(true)}}},
        {"ContrastExpand as real", {{"ContrastExpand", Value(0.0)}}},
        {"SmoothingExpand as string", {{"SmoothingExpand", Value(std::string("0"))}}},
        {"ContrastActive without ContrastExpand", {{"ContrastActive", Value(std::string("Luminance"))}}},
        {"ContrastActive of another text",
         {{"ContrastExpand", Value(1)}, {"ContrastActive", Value(std::string("x"))}}},
        {"ContrastActive as integer", {{"ContrastExpand", Value(1)}, {"ContrastActive", Value(1)}}},
        {"linkage 2", {{"ContrastFrequencyCurvePL", Value(2)}}},
        {"linkage as real", {{"SmoothingCurvePL", Value(0.0)}}},
        {"linkage -1", {{"ContrastIntensityCurvePL", Value(-1)}}},
        {"curve too short", {{"SmoothingCurve", Value(notACurve)}}},
        {"curve as object", {{"ContrastFrequencyCurve", Value(Object{})}}},
        {"ContrastExpand 257 (low bits 1: collapsed)", {{"ContrastExpand", Value(257)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->resetPanel();
        panel->loadParams(treeWith(c.keys));
        EXPECT_TRUE(saved() == defaults);
    }
    // Trees without the objects: nothing is read, except that the post-processing block is still
    // read when only "ToneMapping" is missing.
    Object postOnly;
    json_spirit::add_child_obj(json_spirit::add_child_obj(postOnly, "Compressor"), "PostProcessing")
        .emplace_back("Saturation", Value(1.5));
    Object notAnObject = {{"Compressor", Value(1)}};
    Object postWithoutCompressor;
    json_spirit::add_child_obj(postWithoutCompressor, "PostProcessing")
        .emplace_back("Saturation", Value(1.5));
    struct {
        const char* what;
        Object tree;
        double saturation;
    } const trees[] = {
        {"no Compressor", postWithoutCompressor, 1.0},
        {"Compressor not an object", notAnObject, 1.0},
        {"no ToneMapping", postOnly, 1.5},
    };
    for (const auto& t : trees) {
        SCOPED_TRACE(t.what);
        panel->resetPanel();
        panel->loadParams(t.tree);
        EXPECT_EQ(panel->saturation(), t.saturation);
        EXPECT_TRUE(toneMapping(saved()) == toneMapping(defaults));
    }
    // Integers where reals are expected are widened; the low eight bits of 256 are 0 (expand).
    panel->resetPanel();
    panel->loadParams(treeWith({{"Compression", Value(7)},
                                {"ContrastExpand", Value(256)},
                                {"ContrastActive", Value(std::string("Luminance"))}}));
    EXPECT_EQ(panel->compression(), 7.0);
    EXPECT_EQ(panel->contrastCollapse->value(), 0);
    EXPECT_TRUE(panel->intensityPage->visible());
    // Without a stored frequency curve the Contrast shift stays.
    panel->resetPanel();
    panel->loadParams(treeWith({{"Contrast", Value(4.0)}}));
    EXPECT_EQ(pointsY(*panel->contrastFrequencyCurve()), (std::vector<double>{4.0, 4.0}));
}

TEST_F(CompressorPanelWidgetTest, ResizeCentresTheScrollArea)
{
    // Fault caught: the scroll area stretched with the panel or left at its old place.
    struct {
        int w;
        int expectedX;
    } const cases[] = {{416, 48}, {600, 140}, {321, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        panel->resize(0, 0, c.w, 435);
        EXPECT_EQ(panel->scrollArea->x(), c.expectedX);
        EXPECT_EQ(panel->scrollArea->w(), 320);
        EXPECT_EQ(panel->scrollArea->y(), 50); // kept
    }
}

TEST_F(CompressorPanelWidgetTest, Screenshot)
{
    // Looked at by eye: both sections open, the Frequency page with its wave icons, the smoothing curve.
    panel->contrastExpand(0);
    panel->smoothingExpand(0);
    testutil::showAndWait(window);
    testutil::pump(0.2);
    unsigned char* rgb = testutil::readWindow(window);
    ASSERT_TRUE(testutil::writePng(std::string(NIMBREL_SCREENSHOT_DIR) + "/compressorPanel.png", rgb,
                                   window.w(), window.h()));
    // The curve frames are drawn in colour 51, a light grey, not left black.
    const int x = panel->contrastFrequencyCurve()->x() + 40;
    const int y = panel->contrastFrequencyCurve()->y() + 40;
    const unsigned char* p = rgb + (std::size_t(y) * window.w() + x) * 3;
    EXPECT_GT(int(p[0]), 128);
    delete[] rgb;
}

} // namespace
