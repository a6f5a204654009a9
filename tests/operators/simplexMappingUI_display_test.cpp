#include <libintl.h>

#include <string>
#include <vector>

#include <FL/Fl_Scroll.H>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "json_spirit_value.h"
#include "previewPyramid.h"

#include "image/utilities/json_spirit_helpers.h"
#include "operators/simplexMappingUI.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/Orv_Histogram_Display.h"

// The Simplex panel: the copy of the preview window, its empty-image errors, "Defaults", the
// "Simplex" section and the frame's resize. The base panel measures its labels, so every case needs a
// display.

namespace {

using json_spirit::Object;
using json_spirit::Value;
using testutil::Pyramid;

class TestSimplex : public simplexMappingUI {
public:
    using simplexMappingUI::simplexMappingUI;
    fltk::Fl_Button* defaultsWidget() const { return defaultsButton; }
    ::Fl_Scroll* scrollWidget() const { return scrollArea; }
};

class SimplexPanelTest : public ::testing::Test {
protected:
    SimplexPanelTest()
    {
        panel().init();
        panel().sig_tonemapChanged.connect([this] { ++tonemapSignals; });
        panel().sig_postprocessingChanged.connect([this] { ++postprocessingSignals; });
    }
    TestSimplex& panel() { return *frame.panel; }
    std::vector<DataPoint> points() { return panel().curve()->dataPoints(false); }

    testutil::PanelWindow<TestSimplex> frame;
    int tonemapSignals = 0;
    int postprocessingSignals = 0;
};

TEST_F(SimplexPanelTest, CopiesThePreviewWindowBitForBitWhateverTheSettings)
{
    // Faults caught: the stored margins copied, a coarser level taken, a value changed on the way, the
    // histograms refitted by a plain pass.
    panel().saturation(1.7);
    panel().curve()->curveType(5);
    Pyramid pyramid = testutil::previewPyramid();
    const vigra::BasicImage<float> expected = testutil::previewWindowOf(pyramid);
    const std::vector<DataPoint> before = points();
    const double xMin = panel().histogramDisplay()->xMin;
    const double xMax = panel().histogramDisplay()->xMax;

    vigra::BasicImage<float> out(9, 7, 0.0f);
    panel().tonemapImage(out, pyramid, false);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), expected.begin()));
    EXPECT_EQ(points().size(), before.size());
    EXPECT_EQ(points().front().GetX(), before.front().GetX());
    EXPECT_EQ(panel().histogramDisplay()->xMin, xMin);
    EXPECT_EQ(panel().histogramDisplay()->xMax, xMax);

    // The update pass fits the curve to the copied window: from its smallest to its largest value.
    panel().resetPanel();
    panel().tonemapImage(out, pyramid, true);
    EXPECT_EQ(points().front().GetX(), double(expected(0, 0)));
    EXPECT_EQ(points().back().GetX(), double(expected(8, 6)));
    EXPECT_EQ(tonemapSignals + postprocessingSignals, 0);
}

TEST_F(SimplexPanelTest, OutputsLargerOrSmallerThanTheWindowGetWhatFits)
{
    // Fault caught: a copy sized by the window writes past a smaller output, or into a larger one's
    // cells beyond the window.
    Pyramid pyramid = testutil::previewPyramid();
    const vigra::BasicImage<float> expected = testutil::previewWindowOf(pyramid);
    vigra::BasicImage<float> large(12, 9, 55.0f);
    panel().tonemapWindow(large, pyramid);
    vigra::BasicImage<float> small(4, 3, 55.0f);
    panel().tonemapWindow(small, pyramid);
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 12; ++x) {
            const bool inWindow = x < 9 && y < 7;
            EXPECT_EQ(large(x, y), inWindow ? expected(x, y) : 55.0f) << x << ", " << y;
            if (x < 4 && y < 3) {
                EXPECT_EQ(small(x, y), expected(x, y)) << x << ", " << y;
            }
        }
    }
}

TEST_F(SimplexPanelTest, WithoutAViewResolutionLevelTheFinestLevelIsResampled)
{
    // Small documents zoomed out and elongated ones after Fit have no level at the view's resolution.
    // Faults caught: a crash, a window left unwritten, a refused resampling when the finest level has
    // the view's size on one axis only. A constant level must come out as that constant everywhere.
    struct {
        const char* what;
        int width, height;
    } const cases[] = {
        {"coarser on both axes", 12, 10},
        {"the view's width, coarser rows", 24, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Pyramid pyramid;
        pyramid.push_back(testutil::viewLevel(6, 5, vigra::Rect2D(-1, -1, 1, 1)));
        pyramid.push_back(testutil::viewLevel(c.width, c.height, vigra::Rect2D(-2, -2, 3, 3)));
        pyramid.back().data.init(2.5f);
        vigra::BasicImage<float> out(9, 7, 0.0f);
        panel().tonemapWindow(out, pyramid);
        for (const float v : out) {
            EXPECT_EQ(v, 2.5f);
        }
    }
}

TEST_F(SimplexPanelTest, EmptyImagesRaiseThePreconditionViolationBeforeWriting)
{
    // Fault caught: a write through an empty image, or the wrong check reported.
    Pyramid emptyLevel = testutil::previewPyramid();
    emptyLevel.back().data = vigra::BasicImage<float>();
    Pyramid none;
    Pyramid good = testutil::previewPyramid();
    struct {
        const char* what;
        Pyramid* pyramid;
        int outWidth;
        const char* message;
    } const cases[] = {
        {"empty output", &good, 0, "BasicImage::upperLeft(): image must have non-zero size."},
        {"empty preview level", &emptyLevel, 9, "BasicImage::lowerRight(): image must have non-zero size."},
        {"empty pyramid", &none, 9, "BasicImage::lowerRight(): image must have non-zero size."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vigra::BasicImage<float> out(c.outWidth, c.outWidth == 0 ? 0 : 7, 3.0f);
        try {
            panel().tonemapImage(out, *c.pyramid, true);
            ADD_FAILURE() << "no exception";
        } catch (const vigra::PreconditionViolation& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        }
        if (out.width() > 0) {
            for (const float v : out) {
                EXPECT_EQ(v, 3.0f);
            }
        }
    }
}

TEST_F(SimplexPanelTest, DefaultsResetsThePanelThenAsksForToneMappingOnce)
{
    // Faults caught: the signal before the reset, no reset, a signal per slot or none.
    testutil::showAndWait(frame.window);
    panel().saturation(1.6);
    panel().curve()->curveType(5);
    double saturationAtSignal = -1.0;
    size_t pointsAtSignal = 0;
    panel().sig_tonemapChanged.connect([&] {
        saturationAtSignal = panel().saturation();
        pointsAtSignal = points().size();
    });
    frame.click(*panel().defaultsWidget());
    EXPECT_EQ(tonemapSignals, 1);
    EXPECT_EQ(saturationAtSignal, 1.0);
    EXPECT_EQ(pointsAtSignal, 2u);
    ASSERT_EQ(points().size(), 2u);
    EXPECT_EQ(points().back().GetY(), 0.0);
    EXPECT_EQ(postprocessingSignals, 0);
}

TEST_F(SimplexPanelTest, SaveAndLoadRoundTripAndIncompleteTreesChangeNothing)
{
    // Faults caught: the section under another key, a load that resets what the tree lacks, a
    // non-object "Simplex" read as one, a signal from loading.
    panel().saturation(1.4);
    Object saved;
    panel().saveParams(saved);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].name_, "Simplex");
    const Object& simplex = saved[0].value_.get_obj();
    ASSERT_EQ(simplex.size(), 1u);
    EXPECT_EQ(simplex[0].name_, "PostProcessing");

    testutil::PanelWindow<TestSimplex> other;
    other.panel->init();
    other.panel->loadParams(saved);
    EXPECT_EQ(other.panel->saturation(), 1.4);

    Object noPostProcessing;
    json_spirit::add_child_obj(noPostProcessing, "Simplex");
    Object notAnObject;
    notAnObject.emplace_back("Simplex", Value(3));
    Object elsewhere;
    json_spirit::add_child_obj(elsewhere, "Receptor") = simplex;
    struct {
        const char* what;
        const Object* tree;
    } const cases[] = {
        {"no \"Simplex\"", &elsewhere},
        {"\"Simplex\" without \"PostProcessing\"", &noPostProcessing},
        {"\"Simplex\" not an object", &notAnObject},
    };
    panel().saturation(0.6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel().loadParams(*c.tree);
        EXPECT_EQ(panel().saturation(), 0.6);
    }
    panel().loadParams(saved);
    EXPECT_EQ(panel().saturation(), 1.4);
    EXPECT_EQ(tonemapSignals + postprocessingSignals, 0);
}

TEST_F(SimplexPanelTest, FrameHasItsGeometryAndResizeCentresTheScrollArea)
{
    // Faults caught: the frame built elsewhere, the centring computed with the new width or rounded.
    const ::Fl_Widget& defaults = *panel().defaultsWidget();
    EXPECT_EQ(std::vector<int>({defaults.x(), defaults.y(), defaults.w(), defaults.h()}),
              std::vector<int>({10, 10, 70, 20}));
    EXPECT_STREQ(defaults.tooltip(),
                 gettext("Resets all Simplex mapping parameters to their default values."));
    ::Fl_Scroll& scroll = *panel().scrollWidget();
    EXPECT_EQ(std::vector<int>({scroll.x(), scroll.y(), scroll.w(), scroll.h()}),
              std::vector<int>({40, 50, 320, 480}));
    EXPECT_EQ(scroll.type(), ::Fl_Scroll::VERTICAL);

    struct {
        const char* what;
        int x, w;
        int scrollX;
    } const cases[] = {
        {"wider", 0, 500, 90},
        {"odd width, truncated", 0, 417, 48},
        {"moved right", 5, 416, 53},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel().resize(c.x, 0, c.w, 470);
        EXPECT_EQ(scroll.x(), c.scrollX);
        EXPECT_EQ(scroll.y(), 50);
        EXPECT_EQ(scroll.w(), 320);
    }
}

} // namespace
