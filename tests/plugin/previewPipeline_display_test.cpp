// The navigator and the preview of the controller against our host's in-memory document: what zoom,
// Fit, the navigator's selection and the input profile recompute, how often, and that the preview's
// blocks agree with one block and with the navigator.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "image/OrvBasicImage.h"
#include "image/gamma.h"
#include "image/utilities/platformUtilities.h"
#include "operators/NimbrelUI.h"
#include "plugin/OrvPSImageUI.h"
#include "plugin/nimbrel_plugin.h"
#include "plugin/previewGeometry.h"
#include "plugin/previewPipeline.h"
#include "tests/compat/lcms/profileFixtures.h"
#include "tests/plugin/controllerFixture.h"
#include "tests/plugin/previewFixture.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Choice.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Output.h"
#include "toolkit/fltk/e_size.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

namespace {

using RGBImage = vigra::BasicImage<vigra::RGBValue<float>>;

/// A smooth picture with detail on every scale: 16-bit host samples (0..32768) or floats.
double pattern(int p, int x, int y, int depth)
{
    const double v =
        0.5 + 0.45 * std::sin(0.011 * x + 0.7 * p) * std::cos(0.017 * y) + 0.05 * std::sin(0.9 * x + 1.3 * y);
    const double scaled = std::pow(v, 3.0);
    return depth == 32 ? 4.0 * scaled + 0.001 : std::round(scaled * 32768.0);
}

bool sameBits(const vigra::BasicImage<float>& a, const vigra::BasicImage<float>& b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(),
                       sizeof(float) * std::size_t(a.width()) * std::size_t(a.height())) == 0;
}

bool sameBits(const RGBImage& a, const RGBImage& b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(),
                       sizeof(float) * 3 * std::size_t(a.width()) * std::size_t(a.height())) == 0;
}

/// The largest difference of two luminance images of one size (infinite for different sizes).
double largestDifference(const vigra::BasicImage<float>& a, const vigra::BasicImage<float>& b)
{
    if (a.size() != b.size()) {
        return INFINITY;
    }
    double d = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            d = std::max(d, std::fabs(double(a(x, y)) - double(b(x, y))));
        }
    }
    return d;
}

/// Runs `body` while Fl::event() reports `event`, as inside the toolkit's handling of it.
template <class Body>
void during(int event, const Body& body)
{
    const int saved = Fl::e_number;
    Fl::e_number = event;
    body();
    Fl::e_number = saved;
}

class PreviewPipeline : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::openDisplay();
        controllertest::removePreferences();
    }

    /// A controller on a w × h document of the pattern, ready as DoCompressor leaves it before showing
    /// the dialog.
    void start(int w, int h, int depth = 16, const std::string& preferences = std::string())
    {
        controller.reset();
        host.reset();
        if (preferences.empty()) {
            controllertest::removePreferences();
        } else {
            controllertest::writePreferences(preferences);
        }
        host = std::make_unique<controllertest::HostedDocument>(w, h, depth);
        host->fill([depth](int p, int x, int y) { return pattern(p, x, y, depth); });
        controller = std::make_unique<nimbrel_plugin>();
        previewtest::startLikeTheDialog(*controller);
    }

    /// The window of the controller's preview pyramid.
    orv::preview::Window window() const
    {
        orv::preview::Window w;
        const auto& level = controller->previewPyramid.front();
        w.grid = vigra::Size2D(level.viewSize.x + 1, level.viewSize.y + 1);
        w.offset = level.viewOffset;
        w.extent = vigra::Size2D(level.viewExtent.x + 1, level.viewExtent.y + 1);
        return w;
    }

    void useOperator(NimbrelUI::Panel panel)
    {
        controller->operatorSwitch->panel(panel);
        controller->tonemap();
    }

    /// Moves the zoom slider to s and releases it.
    void zoomTo(double s)
    {
        controller->scaleValuator->value(s);
        during(FL_RELEASE, [this] { controller->scaleValuator->sig_value.emit(controller->scaleValuator); });
    }

    std::unique_ptr<controllertest::HostedDocument> host;
    std::unique_ptr<nimbrel_plugin> controller;
};

// The zoom's percentage, canvas scale and preview grid as the slider moves. Faults caught: the
// percentage rounded down (33 at 3 is floor(33.83)), the grid not the coarsest with a sample per pixel,
// a window that does not match what the canvas shows.
TEST_F(PreviewPipeline, ZoomSetsPercentGridAndWindow)
{
    start(3000, 2000);
    const struct {
        double s;
        int percent;
        int gridWidth;
    } cases[] = {{1, 100, 3000}, {3, 33, 1500}, {4, 25, 750}, {10, 10, 375}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.s);
        zoomTo(c.s);
        nimbrel_plugin& p = *controller;
        EXPECT_EQ(p.scaleOutput->value(), c.percent);
        EXPECT_EQ(p.previewView->scale(), 1.0 / c.s);
        const orv::preview::Window w = window();
        EXPECT_EQ(w.grid.x, c.gridWidth);
        const OrvPSImageScroll& v = *p.previewView;
        const orv::preview::Window expected = orv::preview::previewWindow(
            3000, 2000, c.s,
            {v.offsetX, v.offsetY, v.visibleWidth, v.visibleHeight, v.scaledWidth, v.scaledHeight});
        EXPECT_TRUE(w == expected);
        EXPECT_EQ(p.previewRGB.size(), w.extent);
        EXPECT_EQ(p.previewLuminance.size(), w.extent);
        EXPECT_EQ(p.displayBuffer->width(), p.previewView->visibleWidth);
        EXPECT_EQ(p.displayBuffer->height(), p.previewView->visibleHeight);
    }
}

// A 4 × 4 document has no coarser level: at zoom 1 the preview grid is the document itself, and its
// colour window holds the document's own values. Zooming out (grids coarser than every pyramid level)
// still gives a picture: the slider stops where the canvas can still lay the document out, and every
// displayed value is finite. Faults caught: a read or a tone mapping outside the pyramid, a zoom the
// canvas refuses leaving a preview of another zoom under the old layout.
TEST_F(PreviewPipeline, SmallDocumentsZoomedOut)
{
    start(4, 4, 32);
    EXPECT_EQ(controller->psImage.pyramid.size(), 1u);
    const orv::preview::Window w = window();
    EXPECT_EQ(w.grid, vigra::Size2D(4, 4));
    EXPECT_EQ(w.extent, vigra::Size2D(4, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            for (int p = 0; p < 3; ++p) {
                EXPECT_EQ(controller->previewRGB(x, y)[p], float(pattern(p, x, y, 32)));
            }
        }
    }
    const struct {
        int w, h;
        double s;
        double shown; // the zoom the slider stops at
    } cases[] = {{4, 4, 2, 2}, {4, 4, 10, 2}, {16, 16, 8, 8}, {12, 1000, 8, 8}, {2000, 9, 9, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " at " + std::to_string(c.s));
        start(c.w, c.h, 32);
        for (NimbrelUI::Panel panel : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
            useOperator(panel);
            ASSERT_NO_THROW(zoomTo(c.s));
            EXPECT_EQ(controller->scaleValuator->value(), c.shown);
            const RGBImage& shown = *controller->displayBuffer;
            ASSERT_GT(shown.width(), 1);
            ASSERT_GT(shown.height(), 1);
            EXPECT_EQ(shown.width(), controller->previewView->visibleWidth);
            for (const auto& pixel : shown) {
                for (int p = 0; p < 3; ++p) {
                    ASSERT_TRUE(std::isfinite(pixel[p]));
                }
            }
            ASSERT_NO_THROW(zoomTo(1));
        }
    }
}

// Fit: the divisor that shows the whole document, the slider's range following it. Faults caught: a
// document as wide as the view fitted to 1 (it is 655 wide and the view shows 651 inside its box),
// a fitted value above 10 clipped to the old range.
TEST_F(PreviewPipeline, FitChoosesTheDivisorAndExtendsTheRange)
{
    const struct {
        int w, h;
        double fit;
        int percent;
    } cases[] = {{655, 655, 2, 50}, {7000, 500, 11, 9}, {300, 200, 1, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        start(c.w, c.h);
        during(FL_RELEASE, [this] { controller->fitButton->sig_value.emit(1); });
        EXPECT_EQ(controller->scaleValuator->value(), c.fit);
        EXPECT_EQ(controller->scaleValuator->maximum(), c.fit);
        EXPECT_EQ(controller->scaleOutput->value(), c.percent);
        EXPECT_LE(controller->previewView->scaledWidth, controller->previewView->visibleWidth);
        EXPECT_LE(controller->previewView->scaledHeight, controller->previewView->visibleHeight);
        EXPECT_EQ(window().extent, window().grid);
    }
}

// A selection dragged past the right edge is pulled back to 1 − its width before the preview
// scrolls; a selection above the top becomes 0. Faults caught: the preview scrolled to an unclamped
// place (a window past the grid), the selection left where the user dropped it.
TEST_F(PreviewPipeline, SelectionIsClampedBeforeThePreviewScrolls)
{
    start(2000, 1500);
    nimbrel_plugin& p = *controller;
    const int tonemaps = p.passes.previewTonemaps;
    const double width = p.navigatorView->selection.width;
    ASSERT_GT(width, 0.2);
    ASSERT_LT(width, 0.5);
    p.navigatorView->selection.left = 0.95;
    p.navigatorView->selection.top = -0.2;
    during(FL_RELEASE, [&p] { p.navigatorView->sig_selectionDone.emit(); });
    EXPECT_EQ(p.passes.previewTonemaps, tonemaps + 1);
    EXPECT_EQ(p.previewView->offsetX, p.previewView->scaledWidth - p.previewView->visibleWidth);
    EXPECT_EQ(p.previewView->offsetY, 0);
    EXPECT_NEAR(p.navigatorView->selection.left, 1.0 - width, 1.0 / 2000);
    EXPECT_EQ(p.navigatorView->selection.top, 0.0);
    const orv::preview::Window w = window();
    EXPECT_EQ(w.offset.x + w.extent.x, w.grid.x);
    EXPECT_EQ(w.offset.y, 0);
}

// Navigation signals that arrive outside a mouse-button release (a drag step, a key, a push) leave
// the preview as it was. Faults caught: recomputing at every drag step.
TEST_F(PreviewPipeline, NavigationOutsideAReleaseChangesNothing)
{
    start(2000, 1500);
    nimbrel_plugin& p = *controller;
    const nimbrel_plugin::Passes before = p.passes;
    const RGBImage shown = *p.displayBuffer;
    const orv::preview::Window w = window();
    for (int event : {FL_DRAG, FL_PUSH, FL_KEYUP, FL_MOVE}) {
        SCOPED_TRACE(event);
        p.navigatorView->selection.left = 0.5;
        during(event, [&p] {
            p.navigatorView->sig_selectionDone.emit();
            p.previewView->sig_viewChanged.emit();
        });
        EXPECT_EQ(p.passes.documentReads, before.documentReads);
        EXPECT_EQ(p.passes.previewTonemaps, before.previewTonemaps);
        EXPECT_TRUE(window() == w);
        EXPECT_TRUE(sameBits(*p.displayBuffer, shown));
    }
}

// While the user drags the window's edge the preview waits; the layout at the final size computes it
// once, for the new visible size. Faults caught: a recomputation at every step of a live resize, a
// display buffer of the old size after it.
TEST_F(PreviewPipeline, ResizingWaitsForTheLiveResizeToEnd)
{
    start(2000, 1500);
    nimbrel_plugin& p = *controller;
    const int tonemaps = p.passes.previewTonemaps;
    OrvPSImageScroll& view = *p.previewView;
    fltk::e_size = 1;
    view.resize(view.x(), view.y(), view.w() - 100, view.h() - 50);
    fltk::e_size = 0;
    EXPECT_EQ(p.passes.previewTonemaps, tonemaps);
    view.resize(view.x(), view.y(), view.w() - 101, view.h() - 51);
    EXPECT_EQ(p.passes.previewTonemaps, tonemaps + 1);
    EXPECT_EQ(p.displayBuffer->width(), view.visibleWidth);
    EXPECT_EQ(p.displayBuffer->height(), view.visibleHeight);
    EXPECT_EQ(window().extent, vigra::Size2D(view.visibleWidth, view.visibleHeight));
}

// A preview view larger than the zoomed document shows the whole document at the new zoom, the same
// picture that a run started at that zoom shows. Faults caught: pixels of the previous zoom left in the
// display buffer, a buffer of the old size.
TEST_F(PreviewPipeline, ZoomingOutShowsNoStalePixels)
{
    start(900, 600, 16, R"({"load": 1, "scale": 3.0})");
    const RGBImage fresh = *controller->displayBuffer;
    const int freshWidth = controller->previewView->visibleWidth;
    start(900, 600);
    zoomTo(3);
    EXPECT_EQ(controller->previewView->visibleWidth, freshWidth);
    EXPECT_EQ(controller->displayBuffer->width(), 300);
    EXPECT_EQ(controller->displayBuffer->height(), 200);
    EXPECT_TRUE(sameBits(*controller->displayBuffer, fresh));
}

// Another input profile: the document is read once more through the new tables, the navigator and
// the preview are computed once, and what they show changes. A file that does not open as a profile
// changes nothing, and the options panel keeps showing the profile still in effect. Faults caught:
// the document read twice or not at all, a recomputation per signal, tables or transform thrown away
// for a profile that cannot be used.
TEST_F(PreviewPipeline, AnotherProfileRecomputesOnceAndABrokenOneNothing)
{
    start(400, 300);
    nimbrel_plugin& p = *controller;
    const nimbrel_plugin::Passes before = p.passes;
    const RGBImage firstRGB = p.previewRGB;
    const std::uint16_t midTone = orv::gamma_[1][30000];

    p.psImage.profile(fixtures::kColordAdobe);
    EXPECT_EQ(p.passes.documentReads, before.documentReads + 1);
    EXPECT_EQ(p.passes.navigatorTonemaps, before.navigatorTonemaps + 1);
    EXPECT_EQ(p.passes.previewTonemaps, before.previewTonemaps + 1);
    EXPECT_NE(orv::gamma_[1][30000], midTone);
    EXPECT_FALSE(sameBits(p.previewRGB, firstRGB));
    EXPECT_EQ(p.previewView->transform, p.displayTransform);
    EXPECT_EQ(p.navigatorView->transform, p.displayTransform);

    const lcms1::Transform* const transform = p.displayTransform;
    const std::vector<std::uint16_t> tables(&orv::gamma_[0][0], &orv::gamma_[0][0] + 3 * 65536);
    const std::vector<std::uint16_t> output(&p.outputTables[0][0], &p.outputTables[0][0] + 3 * 65536);
    const Fl_Menu_Item* selected = p.documentOptions->profileChoice->mvalue();
    const nimbrel_plugin::Passes adobe = p.passes;
    fixtures::TempFolder folder;
    fixtures::writeBytes(folder / "broken.icc", fixtures::Bytes(200, 7));
    for (const std::string& path : {folder / "broken.icc", folder / "missing.icc"}) {
        SCOPED_TRACE(path);
        p.psImage.profile(path);
        EXPECT_EQ(p.displayTransform, transform);
        EXPECT_EQ(p.previewView->transform, transform);
        EXPECT_TRUE(std::equal(tables.begin(), tables.end(), &orv::gamma_[0][0]));
        EXPECT_TRUE(std::equal(output.begin(), output.end(), &p.outputTables[0][0]));
        EXPECT_EQ(p.passes.documentReads, adobe.documentReads);
        EXPECT_EQ(p.passes.navigatorTonemaps, adobe.navigatorTonemaps);
        EXPECT_EQ(p.documentOptions->profileChoice->mvalue(), selected);
    }
}

// Before any transform exists, a profile that cannot be used leaves the reader's and the render's
// tables identities of each other; the first usable one installs its transform in both views.
// Faults caught: all-zero tables (a black document, a black render), output tables left zero.
TEST_F(PreviewPipeline, WithoutATransformTheTablesAreIdentities)
{
    auto fresh = std::make_unique<nimbrel_plugin>();
    std::memset(orv::gamma_, 0, sizeof orv::gamma_);
    fresh->updateDisplayTransform("/nonexistent/profile.icc");
    EXPECT_EQ(fresh->displayTransform, nullptr);
    EXPECT_EQ(fresh->previewView->transform, nullptr);
    for (int c = 0; c < 3; ++c) {
        for (int i : {0, 1, 255, 30000, 65535}) {
            EXPECT_EQ(orv::gamma_[c][i], i);
            EXPECT_EQ(fresh->outputTables[c][i], i);
        }
    }
    fresh->updateDisplayTransform(fixtures::kFreeSRGB);
    ASSERT_NE(fresh->displayTransform, nullptr);
    EXPECT_EQ(fresh->previewView->transform, fresh->displayTransform);
    EXPECT_EQ(fresh->navigatorView->transform, fresh->displayTransform);
    EXPECT_EQ(fresh->previewView->gammaTables, nullptr);
    EXPECT_LT(orv::gamma_[0][32768], 32768); // sRGB's mid-grey is darker in linear light
}

// The output tables come from input curves reversed into 4096 entries, so they are linear between
// those 4096 points even for an input curve of 8192 entries: inside every segment between two
// points the table stays within rounding of its chord. Faults caught: tables inverted at full
// resolution (their curvature shows inside the segments near black, by hundreds of units), a
// reversal of another size (segments that bend across a node).
TEST_F(PreviewPipeline, OutputTablesAreLinearBetween4096Points)
{
    std::vector<std::uint16_t> curve(8192);
    for (std::size_t i = 0; i < curve.size(); ++i) {
        curve[i] = std::uint16_t(std::lround(65535.0 * std::pow(double(i) / 8191.0, 2.2)));
    }
    const fixtures::Bytes trc = fixtures::curvTag(curve);
    const cms::ProfileHandle profile = fixtures::profileWithTrcs(trc, trc, trc);
    fixtures::TempFolder folder;
    const std::string path = folder / "gamma22-8192.icc";
    fixtures::writeBytes(path, fixtures::profileBytes(profile.get()));

    auto fresh = std::make_unique<nimbrel_plugin>();
    fresh->updateDisplayTransform(path);
    ASSERT_NE(fresh->displayTransform, nullptr);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        const std::uint16_t* t = fresh->outputTables[c];
        double worst = 0.0;
        for (int j = 0; j < 4095; ++j) {
            // Segment j covers the inputs from j × 65535 / 4095 to (j + 1) × 65535 / 4095; its ends
            // are left out, where the fixed-point cell boundary may fall either side.
            const int a = int(std::ceil(double(j) * 65535.0 / 4095.0)) + 1;
            const int b = int(std::floor(double(j + 1) * 65535.0 / 4095.0)) - 1;
            for (int i = a; i <= b; ++i) {
                const double chord =
                    double(t[a]) + (double(t[b]) - double(t[a])) * double(i - a) / double(b - a);
                worst = std::max(worst, std::fabs(double(t[i]) - chord));
            }
        }
        EXPECT_LE(worst, 2.0);
        EXPECT_GT(t[40000], 40000 + 10000); // gamma 2.2 reversed brightens
    }
}

// The preview in the thread team's blocks gives what one block gives: the same bits for the operators
// that work pixel by pixel; for the Compressor, whose solve depends on each block's own margins, a
// difference within 0.02 EV (measured up to 0.008 EV on this document with 2 to 15 blocks a row). Faults
// caught: blocks placed at the wrong offset, a block's margins or pyramid window not its own, rows left out,
// members writing each other's blocks.
TEST_F(PreviewPipeline, TeamBlocksAgreeWithOneBlock)
{
    start(1400, 1000);
    const int teams[] = {2, 8, int(orv::get_num_procs())};
    const struct {
        NimbrelUI::Panel panel;
        double bound; // EV
    } operators[] = {{NimbrelUI::Simplex, 0.0}, {NimbrelUI::Receptor, 0.0}, {NimbrelUI::Compressor, 0.02}};
    for (const auto& o : operators) {
        SCOPED_TRACE(int(o.panel));
        useOperator(o.panel);
        const orv::preview::Window w = window();
        vigra::BasicImage<float> one;
        orv::preview::tonemapBlocks(controller->psImage, *controller->operatorSwitch, w, 1, one);
        ASSERT_EQ(one.size(), w.extent);
        EXPECT_TRUE(sameBits(one, controller->previewLuminance) || o.bound > 0.0);
        for (int threads : teams) {
            SCOPED_TRACE(threads);
            vigra::BasicImage<float> team;
            orv::preview::tonemapBlocks(controller->psImage, *controller->operatorSwitch, w, threads, team);
            if (o.bound == 0.0) {
                EXPECT_TRUE(sameBits(team, one));
            } else {
                const double d = largestDifference(team, one);
                EXPECT_LE(d, o.bound);
                RecordProperty("compressor_block_difference_" + std::to_string(threads), std::to_string(d));
            }
        }
    }
}

// A preview window inside the navigator's view at the navigator's resolution gives the navigator's
// picture: bit for bit pixel by pixel, within the block bound for the Compressor. Faults caught: the
// preview's grid or offset shifted against the navigator's, tables of the navigator pass not used.
TEST_F(PreviewPipeline, PreviewAgreesWithTheNavigator)
{
    start(840, 630);
    const vigra::Size2D thumbnail = controller->navigatorLuminance.size();
    ASSERT_EQ(thumbnail, vigra::Size2D(210, 158));
    const struct {
        NimbrelUI::Panel panel;
        double bound;
    } operators[] = {{NimbrelUI::Simplex, 0.0}, {NimbrelUI::Receptor, 0.0}, {NimbrelUI::Compressor, 0.02}};
    const orv::preview::Window whole{thumbnail, vigra::Diff2D(0, 0), thumbnail};
    const orv::preview::Window inside{thumbnail, vigra::Diff2D(40, 30), vigra::Size2D(100, 80)};
    for (const auto& o : operators) {
        SCOPED_TRACE(int(o.panel));
        useOperator(o.panel);
        const vigra::BasicImage<float>& navigator = controller->navigatorLuminance;
        for (const orv::preview::Window& w : {whole, inside}) {
            vigra::BasicImage<float> preview;
            orv::preview::tonemapBlocks(controller->psImage, *controller->operatorSwitch, w, 1, preview);
            vigra::BasicImage<float> part(w.extent);
            for (int y = 0; y < w.extent.y; ++y) {
                for (int x = 0; x < w.extent.x; ++x) {
                    part(x, y) = navigator(x + w.offset.x, y + w.offset.y);
                }
            }
            if (o.bound == 0.0 || w.extent == thumbnail) {
                EXPECT_TRUE(sameBits(preview, part)) << largestDifference(preview, part);
            } else {
                const double d = largestDifference(preview, part);
                EXPECT_LE(d, o.bound);
                RecordProperty("compressor_navigator_difference", std::to_string(d));
            }
        }
    }
    // The dialog at zoom 4 shows the navigator's grid whole.
    useOperator(NimbrelUI::Simplex);
    zoomTo(4);
    EXPECT_TRUE(window() == whole);
    EXPECT_TRUE(sameBits(controller->previewLuminance, controller->navigatorLuminance));
}

// Windows of a single sample, a single row or a single column reach the operators and the display
// buffer soundly. Faults caught: the nearest-neighbour resize's two-sample precondition, an operator's
// solve on a one-sample rectangle.
TEST_F(PreviewPipeline, WindowsOfOneSample)
{
    start(300, 200);
    for (NimbrelUI::Panel panel : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
        SCOPED_TRACE(int(panel));
        useOperator(panel);
        for (const vigra::Size2D& extent :
             {vigra::Size2D(1, 1), vigra::Size2D(1, 50), vigra::Size2D(50, 1)}) {
            const orv::preview::Window w{vigra::Size2D(300, 200), vigra::Diff2D(120, 80), extent};
            vigra::BasicImage<float> lum;
            ASSERT_NO_THROW(
                orv::preview::tonemapBlocks(controller->psImage, *controller->operatorSwitch, w, 8, lum));
            ASSERT_EQ(lum.size(), extent);
            for (float v : lum) {
                EXPECT_TRUE(std::isfinite(v));
            }
        }
    }
    RGBImage one(1, 1, vigra::RGBValue<float>(5.0f, 6.0f, 7.0f));
    RGBImage shown(4, 3);
    orv::preview::resizeNearest(one, shown);
    for (const auto& pixel : shown) {
        EXPECT_EQ(pixel, vigra::RGBValue<float>(5.0f, 6.0f, 7.0f));
    }
    RGBImage row(3, 1);
    for (int x = 0; x < 3; ++x) {
        row(x, 0) = vigra::RGBValue<float>(float(x));
    }
    RGBImage wide(5, 2);
    orv::preview::resizeNearest(row, wide);
    const float expected[5] = {0, 1, 1, 2, 2}; // ends onto ends, as vigra's resize steps
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(wide(x, 1)[0], expected[x]) << x;
    }
}

} // namespace
