#include <libintl.h>

#include <functional>
#include <ios>
#include <string>
#include <thread>
#include <vector>

#include <FL/Fl_Scroll.H>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "json_spirit_value.h"
#include "previewPyramid.h"

#include "image/utilities/json_spirit_helpers.h"
#include "operators/receptorMappingUI.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

// The Receptor panel: the mapping with the statistics the controller hands over, its controls and
// their signals, the "Receptor" section, and the mapping on many threads at once. The base panel
// measures its labels, so every case needs a display.

namespace {

using json_spirit::Object;
using json_spirit::Value;
using testutil::Pyramid;

class TestReceptor : public receptorMappingUI {
public:
    using receptorMappingUI::receptorMappingUI;
    fltk::Fl_Button* defaultsWidget() const { return defaultsButton; }
    Orv_Input_Slider* compressionWidget() const { return compressionControl; }
    Orv_Input_Slider* brightnessWidget() const { return brightnessControl; }
};

class ReceptorPanelTest : public ::testing::Test {
protected:
    ReceptorPanelTest()
    {
        panel().init();
        panel().sig_tonemapChanged.connect([this] { ++tonemapSignals; });
        panel().sig_postprocessingChanged.connect([this] { ++postprocessingSignals; });
    }
    TestReceptor& panel() { return *frame.panel; }

    testutil::PanelWindow<TestReceptor> frame;
    int tonemapSignals = 0;
    int postprocessingSignals = 0;
};

TEST_F(ReceptorPanelTest, MapsTheWindowWithTheHandedOverStatistics)
{
    // The pinned values of the curve's own test, reached through the panel. Faults caught: the
    // statistics not stored or swapped, a control read from the wrong valuator, the margins mapped.
    struct {
        const char* what;
        double C, B, M, X;
        float v;
        float expected;
    } const cases[] = {
        {"defaults", 5, 5, 0.18, 40.0, -0x1.84fd02p-1f, -0x1.532188p+0f},
        {"Compression 10", 10, 5, 0.18, 40.0, 0x1.b33334p+0f, -0x1.eb7018p-1f},
        {"Brightness 10, Lw = 1", 5, 10, 1.0, 250.0, 0.0f, -0x1.27c9a8p+1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel().compression(c.C);
        panel().brightness(c.B);
        panel().logLuminanceMean(c.M);
        panel().logLuminanceMax(c.X);
        Pyramid pyramid = testutil::previewPyramid();
        pyramid.back().data(2 + 4, 2 + 3) = c.v;
        vigra::BasicImage<float> out(9, 7, 0.0f);
        panel().tonemapImage(out, pyramid, false);
        EXPECT_EQ(out(4, 3), c.expected) << std::hexfloat << out(4, 3);
        // Every other window sample went through the same curve, none of the margins' 99s.
        const orv::ReceptorCurve curve = panel().mappingCurve();
        EXPECT_EQ(out(0, 0), curve.map(pyramid.back().data(2, 2)));
        EXPECT_EQ(out(8, 6), curve.map(pyramid.back().data(10, 8)));
    }
    EXPECT_EQ(tonemapSignals + postprocessingSignals, 0);
}

TEST_F(ReceptorPanelTest, UndefinedStatisticsPassTheWindowThroughUnchanged)
{
    // A maximum luminance of 0 makes d = 0. Fault caught: infinities or NaN in the output (and then in
    // the histogram's range).
    panel().logLuminanceMean(0.18);
    panel().logLuminanceMax(0.0);
    Pyramid pyramid = testutil::previewPyramid();
    const vigra::BasicImage<float> expected = testutil::previewWindowOf(pyramid);
    vigra::BasicImage<float> out(9, 7, 0.0f);
    panel().tonemapImage(out, pyramid, true);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin()));
    EXPECT_EQ(panel().curve()->dataPoints(false).front().GetX(), double(expected(0, 0)));
}

TEST_F(ReceptorPanelTest, ManyThreadsMapAsOneThreadDoes)
{
    // Worker threads run plain passes on one panel at once. Fault caught: state written during a plain
    // pass (a cache, a scratch buffer), which races and changes the results.
    panel().compression(3.7);
    panel().brightness(6.2);
    panel().logLuminanceMean(0.35);
    panel().logLuminanceMax(812.0);
    Pyramid pyramid;
    pyramid.emplace_back(vigra::Size2D(300, 200), vigra::Diff2D(0, 0), vigra::Size2D(300, 200),
                         vigra::Size2D(300, 200), vigra::Rect2D(0, 0, 0, 0), vigra::Rect2D(0, 0, 0, 0),
                         vigra::Diff2D(1, 1), orv::BorderCondition(0), 0.0, 0.0, 0.0);
    vigra::BasicImage<float>& data = pyramid.back().data;
    for (int i = 0; i < data.width() * data.height(); ++i) {
        data.begin()[i] = -12.0f + 0.0004f * float(i % 60000);
    }
    vigra::BasicImage<float> single(300, 200);
    panel().tonemapImage(single, pyramid, false);

    constexpr int kThreads = 8;
    std::vector<vigra::BasicImage<float>> outs(kThreads, vigra::BasicImage<float>(300, 200));
    std::vector<std::thread> team;
    for (int t = 0; t < kThreads; ++t) {
        team.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                panel().tonemapImage(outs[t], pyramid, false);
            }
        });
    }
    for (std::thread& member : team) {
        member.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        SCOPED_TRACE(t);
        EXPECT_TRUE(std::equal(outs[t].begin(), outs[t].end(), single.begin()));
    }
}

TEST_F(ReceptorPanelTest, EmptyImagesRaiseThePreconditionViolationBeforeWriting)
{
    // Fault caught: a write through an empty image, or another check reported.
    Pyramid emptyLevel = testutil::previewPyramid();
    emptyLevel.back().data = vigra::BasicImage<float>();
    Pyramid none;
    Pyramid good = testutil::previewPyramid();
    struct {
        const char* what;
        Pyramid* pyramid;
        int outWidth;
    } const cases[] = {
        {"empty output", &good, 0},
        {"empty preview level", &emptyLevel, 9},
        {"empty pyramid", &none, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vigra::BasicImage<float> out(c.outWidth, c.outWidth == 0 ? 0 : 7, 3.0f);
        try {
            panel().tonemapImage(out, *c.pyramid, true);
            ADD_FAILURE() << "no exception";
        } catch (const vigra::PreconditionViolation& e) {
            EXPECT_THAT(e.what(),
                        ::testing::HasSubstr("BasicImage::upperLeft(): image must have non-zero size."));
        }
        if (out.width() > 0) {
            for (const float v : out) {
                EXPECT_EQ(v, 3.0f);
            }
        }
    }
}

TEST_F(ReceptorPanelTest, BuildsTheToneMappingSectionWithItsDefaults)
{
    // Faults caught: a control with another range or step, the defaults on one valuator only.
    struct {
        const char* what;
        const Orv_Input_Slider* control;
        int y;
        const char* label;
        const char* tooltip;
    } const controls[] = {
        {"Compression", panel().compressionWidget(), 95, "Compression ",
         "Controls dynamic range compression."},
        {"Brightness", panel().brightnessWidget(), 130, "Brightness", "Regulates image brightness."},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(std::vector<int>({c.control->x(), c.control->y(), c.control->w(), c.control->h()}),
                  std::vector<int>({80, c.y, 170, 20}));
        EXPECT_STREQ(c.control->label(), gettext(c.label));
        EXPECT_STREQ(c.control->tooltip(), gettext(c.tooltip));
        for (const ::Fl_Valuator* v : {static_cast<const ::Fl_Valuator*>(c.control->input()),
                                       static_cast<const ::Fl_Valuator*>(c.control->slider())}) {
            EXPECT_EQ(std::vector<double>({v->minimum(), v->maximum(), v->step(), v->value()}),
                      std::vector<double>({0.0, 10.0, 0.1, 5.0}));
        }
    }
    EXPECT_STREQ(panel().defaultsWidget()->tooltip(),
                 gettext("Resets all Receptor mapping parameters to their default values."));
}

TEST_F(ReceptorPanelTest, OnlyCommitsAndDefaultsAskForToneMapping)
{
    // Faults caught: a setter or a load that emits, a commit that emits twice or before the value is
    // stored, "Defaults" emitting before the reset.
    testutil::showAndWait(frame.window);
    Object load;
    json_spirit::add_child_obj(json_spirit::add_child_obj(load, "Receptor"), "ToneMapping")
        .emplace_back("Compression", Value(7.3));
    double compressionAtSignal = -1.0;
    panel().sig_tonemapChanged.connect([&] { compressionAtSignal = panel().compression(); });
    fltk::Fl_Slider& compressionSlider = *panel().compressionWidget()->slider();
    fltk::Fl_Slider& brightnessSlider = *panel().brightnessWidget()->slider();
    // compression: the value afterwards; kMoved: the drag changed it; kKept: as before the action.
    constexpr double kMoved = -1.0;
    constexpr double kKept = -2.0;
    struct {
        const char* what;
        std::function<void()> act;
        int signals;
        double compression;
    } const cases[] = {
        {"compression setter", [&] { panel().compression(2.5); }, 0, 2.5},
        {"brightness setter", [&] { panel().brightness(8.0); }, 0, kKept},
        {"loading Compression 7.3", [&] { panel().loadParams(load); }, 0, 7.3},
        {"reset", [&] { panel().resetPanel(); }, 0, 5.0},
        {"Compression drag and release", [&] { frame.drag(compressionSlider); }, 1, kMoved},
        {"Brightness drag and release", [&] { frame.drag(brightnessSlider); }, 1, kKept},
        {"Defaults", [&] { frame.click(*panel().defaultsWidget()); }, 1, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tonemapSignals = 0;
        compressionAtSignal = -1.0;
        const double before = panel().compression();
        c.act();
        EXPECT_EQ(tonemapSignals, c.signals);
        if (c.signals > 0) {
            EXPECT_EQ(compressionAtSignal, panel().compression());
        }
        if (c.compression == kMoved) {
            EXPECT_NE(panel().compression(), before);
        } else {
            EXPECT_EQ(panel().compression(), c.compression == kKept ? before : c.compression);
        }
        EXPECT_EQ(panel().compressionWidget()->slider()->value(), panel().compression());
    }
    // The drags moved the values; "Defaults" put them back.
    EXPECT_EQ(panel().brightness(), 5.0);
    EXPECT_EQ(panel().saturation(), 1.0);
    EXPECT_EQ(postprocessingSignals, 0);
}

TEST_F(ReceptorPanelTest, SaveAndLoadRoundTripAndIncompleteTreesChangeNothing)
{
    // Faults caught: keys out of order or under another section, a load that resets what the tree
    // lacks, a mistyped value taken, a signal from loading.
    panel().compression(7.3);
    panel().brightness(2.1);
    panel().saturation(1.4);
    Object saved;
    panel().saveParams(saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name_, "Receptor");
    const Object& receptor = saved[0].value_.get_obj();
    ASSERT_EQ(receptor.size(), 2u);
    EXPECT_EQ(receptor[0].name_, "ToneMapping");
    EXPECT_EQ(receptor[1].name_, "PostProcessing");
    const Object& toneMapping = receptor[0].value_.get_obj();
    ASSERT_EQ(toneMapping.size(), 2u);
    EXPECT_EQ(toneMapping[0].name_, "Compression");
    EXPECT_EQ(toneMapping[0].value_, Value(7.3));
    EXPECT_EQ(toneMapping[1].name_, "Brightness");
    EXPECT_EQ(toneMapping[1].value_, Value(2.1));

    testutil::PanelWindow<TestReceptor> other;
    other.panel->init();
    other.panel->loadParams(saved);
    EXPECT_EQ(std::vector<double>(
                  {other.panel->compression(), other.panel->brightness(), other.panel->saturation()}),
              std::vector<double>({7.3, 2.1, 1.4}));

    const auto tree = [](const char* key, const Value& value) {
        Object root;
        json_spirit::add_child_obj(json_spirit::add_child_obj(root, "Receptor"), "ToneMapping")
            .emplace_back(key, value);
        return root;
    };
    Object notAnObject;
    notAnObject.emplace_back("Receptor", Value(1.0));
    Object noToneMapping;
    json_spirit::add_child_obj(noToneMapping, "Receptor").emplace_back("ToneMapping", Value("5"));
    struct {
        const char* what;
        Object tree;
        double compression, brightness;
    } const cases[] = {
        {"no \"Receptor\"", Object(), 4.0, 6.0},
        {"\"Receptor\" not an object", notAnObject, 4.0, 6.0},
        {"\"ToneMapping\" not an object", noToneMapping, 4.0, 6.0},
        {"only \"Brightness\"", tree("Brightness", Value(1.5)), 4.0, 1.5},
        {"\"Compression\" as text", tree("Compression", Value("7")), 4.0, 6.0},
        {"\"Compression\" as an integer", tree("Compression", Value(7)), 7.0, 6.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel().compression(4.0);
        panel().brightness(6.0);
        panel().loadParams(c.tree);
        EXPECT_EQ(panel().compression(), c.compression);
        EXPECT_EQ(panel().brightness(), c.brightness);
        EXPECT_EQ(panel().compressionWidget()->slider()->value(), c.compression);
        EXPECT_EQ(panel().brightnessWidget()->slider()->value(), c.brightness);
    }
    EXPECT_EQ(tonemapSignals + postprocessingSignals, 0);
}

} // namespace
