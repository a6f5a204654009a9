// The whole dialog with each sample photograph loaded through our host in-process, as the user first
// sees it: a screenshot per photograph (a PNG in the build tree), checked for its geometry and for
// pictures that are really drawn; then zoom, Fit, panning and the navigator driven by real X events.

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"
#include "pngWriter.h"

#include "host/ImageFile.h"
#include "operators/NimbrelUI.h"
#include "operators/OrvMappingBase.h"
#include "plugin/nimbrel_plugin.h"
#include "plugin/standardLook.h"
#include "tests/plugin/controllerFixture.h"
#include "tests/plugin/previewFixture.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"
#include "toolkit/widgets/Orv_Histogram_Display.h"

// Last: the X headers define macros (None, Bool) that clash with names above.
#include <FL/x.H>

namespace {

using RGBImage = vigra::BasicImage<vigra::RGBValue<float>>;

const char* const kPhotographs[] = {"CandleGlass", "Desk", "GoldenGate", "Ocean", "StillLife"};

struct Area {
    int x, y, w, h;
};

/// The window's pixels (RGB, rows top to bottom) with their size.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    /// Distinct colours and the standard deviation of the grey level inside `a`.
    void statistics(const Area& a, std::size_t& colours, double& deviation) const
    {
        std::set<std::uint32_t> seen;
        double sum = 0.0;
        double squares = 0.0;
        int n = 0;
        for (int y = std::max(a.y, 0); y < std::min(a.y + a.h, height); ++y) {
            for (int x = std::max(a.x, 0); x < std::min(a.x + a.w, width); ++x) {
                const unsigned char* p = &rgb[(std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3];
                seen.insert(std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2]);
                const double g = (p[0] + p[1] + p[2]) / 3.0;
                sum += g;
                squares += g * g;
                ++n;
            }
        }
        colours = seen.size();
        deviation = n > 0 ? std::sqrt(std::max(squares / n - (sum / n) * (sum / n), 0.0)) : 0.0;
    }
};

Screenshot grab(Fl_Window& window)
{
    Screenshot s;
    s.width = window.w();
    s.height = window.h();
    unsigned char* pixels = testutil::readWindow(window);
    s.rgb.assign(pixels, pixels + std::size_t(s.width) * std::size_t(s.height) * 3);
    delete[] pixels;
    return s;
}

/// A photograph of the sample folder in a hosted document, with a controller shown as DoCompressor
/// shows it.
class PhotographDialog {
public:
    explicit PhotographDialog(const std::string& name)
    {
        controllertest::removePreferences();
        nimbrel::host::ImageFile file =
            nimbrel::host::readImageFile(std::string(NIMBREL_HDR_DATA_DIR) + "/" + name + ".exr");
        const nimbrel::host::Document& source = file.document;
        host = std::make_unique<controllertest::HostedDocument>(source.width, source.height, source.depth);
        for (int p = 0; p < 3; ++p) {
            std::copy(source.planes[p].begin(), source.planes[p].end(), host->document.planes[p].begin());
        }
        controller = std::make_unique<nimbrel_plugin>();
        previewtest::startLikeTheDialog(*controller);
        controller->redrawViews();
        applyStandardLook();
        testutil::showAndWait(*controller->dialogWindow);
        testutil::pump(0.2);
    }
    ~PhotographDialog()
    {
        if (controller) {
            controller->dialogWindow->hide();
            testutil::pump(0.05);
        }
    }

    std::unique_ptr<controllertest::HostedDocument> host;
    std::unique_ptr<nimbrel_plugin> controller;
};

Area areaOf(const Fl_Widget& w)
{
    return {w.x(), w.y(), w.w(), w.h()};
}

class PreviewScreenshot : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { testutil::openDisplay(); }
};

// Faults caught: a blank, black or uniform preview or navigator (a colour stage that never ran, a
// display buffer of another size than the view, no transform installed), no histogram or tone curve
// drawn, a selection box that does not mark the preview's part.
TEST_P(PreviewScreenshot, TheDialogShowsThePhotograph)
{
    PhotographDialog dialog(GetParam());
    nimbrel_plugin& c = *dialog.controller;
    const Screenshot shot = grab(*c.dialogWindow);
    const std::string png = std::string(NIMBREL_SCREENSHOT_DIR) + "/dialog-" + GetParam() + ".png";
    EXPECT_TRUE(testutil::writePng(png, shot.rgb.data(), shot.width, shot.height)) << png;
    EXPECT_EQ(shot.width, 1000);
    EXPECT_EQ(shot.height, 665);

    const OrvPSImageScroll& preview = *c.previewView;
    EXPECT_EQ(c.displayBuffer->width(), preview.visibleWidth);
    EXPECT_EQ(c.displayBuffer->height(), preview.visibleHeight);
    EXPECT_GT(preview.visibleWidth, 100);
    EXPECT_GT(preview.visibleHeight, 100);
    EXPECT_NE(preview.transform, nullptr);
    std::size_t colours = 0;
    double deviation = 0.0;
    shot.statistics({preview.imageArea.x, preview.imageArea.y, preview.imageArea.w, preview.imageArea.h},
                    colours, deviation);
    EXPECT_GT(colours, 500u);
    EXPECT_GT(deviation, 4.0); // the night scene deviates by 9 grey levels, a uniform picture by 0

    const OrvPSImageNavigator& navigator = *c.navigatorView;
    shot.statistics(
        {navigator.contentArea.x, navigator.contentArea.y, navigator.contentArea.w, navigator.contentArea.h},
        colours, deviation);
    EXPECT_GT(colours, 200u);
    EXPECT_GT(deviation, 4.0);

    OrvMappingBase& panel = *c.operatorSwitch->base();
    shot.statistics(areaOf(*panel.histogramDisplay()), colours, deviation);
    EXPECT_GE(colours, 3u) << "histogram";
    shot.statistics(areaOf(*panel.curve()), colours, deviation);
    EXPECT_GE(colours, 3u) << "tone curve";

    // The box marks the preview's part of the document.
    EXPECT_TRUE(navigator.boxShown);
    EXPECT_NEAR(navigator.selection.left, double(preview.offsetX) / preview.scaledWidth, 1e-9);
    EXPECT_NEAR(navigator.selection.top, double(preview.offsetY) / preview.scaledHeight, 1e-9);
    EXPECT_NEAR(navigator.selection.width, double(preview.visibleWidth) / preview.scaledWidth, 1e-9);
    EXPECT_NEAR(navigator.selection.height, double(preview.visibleHeight) / preview.scaledHeight, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Samples, PreviewScreenshot, ::testing::ValuesIn(kPhotographs),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

/// Runs xdotool with `arguments` (separate words, no shell) and waits for it.
bool xdotool(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    std::vector<std::string> words = {"xdotool"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp("xdotool", argv.data());
        ::_exit(127);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

/// Runs the event loop until `done` holds or `seconds` have passed; @returns `done()`.
bool pumpUntil(const std::function<bool()>& done, double seconds = 5.0)
{
    for (double t = 0.0; t < seconds && !done(); t += 0.02) {
        testutil::pump(0.02);
    }
    return done();
}

class PreviewEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::openDisplay();
        if (!xdotool({"getmouselocation"})) {
            GTEST_SKIP() << "xdotool cannot reach the display";
        }
        dialog = std::make_unique<PhotographDialog>("GoldenGate");
    }

    /// Screen position of window point (x, y).
    std::vector<std::string> at(int x, int y) const
    {
        const Fl_Window& w = *dialog->controller->dialogWindow;
        return {std::to_string(w.x() + x), std::to_string(w.y() + y)};
    }
    void moveTo(int x, int y)
    {
        std::vector<std::string> a = {"mousemove", "--sync"};
        const std::vector<std::string> p = at(x, y);
        a.insert(a.end(), p.begin(), p.end());
        ASSERT_TRUE(xdotool(a));
        testutil::pump(0.05);
    }
    void button(const char* what, int b = 1)
    {
        ASSERT_TRUE(xdotool({what, std::to_string(b)}));
        testutil::pump(0.05);
    }

    std::unique_ptr<PhotographDialog> dialog;
};

// Real clicks and drags: the zoom slider, Fit, a pan of the picture and a click in the navigator each
// recompute the preview once, on the release, for the part the Part's geometry gives. Faults caught:
// a navigation that recomputes at every drag step or never, a preview left at the old part.
TEST_F(PreviewEvents, ZoomFitPanAndNavigatorChangeThePreview)
{
    nimbrel_plugin& c = *dialog->controller;
    const OrvPSImageScroll& preview = *c.previewView;

    // Fit: the whole photograph.
    int tonemaps = c.passes.previewTonemaps;
    RGBImage before = *c.displayBuffer;
    moveTo(c.fitButton->x() + c.fitButton->w() / 2, c.fitButton->y() + c.fitButton->h() / 2);
    button("click");
    ASSERT_TRUE(pumpUntil([&] { return c.passes.previewTonemaps > tonemaps; }));
    EXPECT_EQ(c.passes.previewTonemaps, tonemaps + 1);
    EXPECT_GT(c.scaleValuator->value(), 1.0);
    EXPECT_LE(preview.scaledWidth, preview.visibleWidth);
    EXPECT_LE(preview.scaledHeight, preview.visibleHeight);
    EXPECT_FALSE(before.size() == c.displayBuffer->size() &&
                 std::equal(before.begin(), before.end(), c.displayBuffer->begin()));

    // The zoom slider's top end: zoom 1 again, 100 %.
    tonemaps = c.passes.previewTonemaps;
    const fltk::Fl_Slider& slider = *c.scaleValuator;
    moveTo(slider.x() + slider.w() / 2, slider.y() + 3);
    button("click");
    ASSERT_TRUE(pumpUntil([&] { return c.passes.previewTonemaps > tonemaps; }));
    EXPECT_EQ(c.scaleValuator->value(), 1.0);
    EXPECT_EQ(preview.scale(), 1.0);

    // A pan: dragging the picture left and up moves the view right and down, recomputed once at the
    // release.
    tonemaps = c.passes.previewTonemaps;
    const int offsetX = preview.offsetX;
    const int offsetY = preview.offsetY;
    const int cx = preview.imageArea.x + preview.imageArea.w / 2;
    const int cy = preview.imageArea.y + preview.imageArea.h / 2;
    moveTo(cx, cy);
    button("mousedown");
    for (int step = 1; step <= 4; ++step) {
        moveTo(cx - 20 * step, cy - 15 * step);
    }
    EXPECT_EQ(c.passes.previewTonemaps, tonemaps); // nothing while dragging
    button("mouseup");
    ASSERT_TRUE(pumpUntil([&] { return c.passes.previewTonemaps > tonemaps; }));
    EXPECT_EQ(c.passes.previewTonemaps, tonemaps + 1);
    const int movedX = std::min(offsetX + 80, preview.scaledWidth - preview.visibleWidth);
    const int movedY = std::min(offsetY + 60, preview.scaledHeight - preview.visibleHeight);
    EXPECT_EQ(preview.offsetX, movedX);
    EXPECT_EQ(preview.offsetY, movedY);
    const orv::PyramidPreviewImage<float>& level = c.previewPyramid.front();
    EXPECT_EQ(level.viewOffset.x, movedX);
    EXPECT_EQ(level.viewOffset.y, movedY);
    EXPECT_NEAR(c.navigatorView->selection.left, double(movedX) / preview.scaledWidth, 1e-9);

    // The navigator: a left click at its content's top-left corner centres the box there, pulled back
    // into the picture, and the preview scrolls to the top-left.
    tonemaps = c.passes.previewTonemaps;
    const OrvPSImageNavigator& navigator = *c.navigatorView;
    moveTo(navigator.contentArea.x + 2, navigator.contentArea.y + 2);
    button("click");
    ASSERT_TRUE(pumpUntil([&] { return c.passes.previewTonemaps > tonemaps; }));
    EXPECT_EQ(preview.offsetX, 0);
    EXPECT_EQ(preview.offsetY, 0);
    EXPECT_EQ(c.previewPyramid.front().viewOffset, vigra::Diff2D(0, 0));
    EXPECT_EQ(navigator.selection.left, 0.0);
    EXPECT_EQ(navigator.selection.top, 0.0);
}

} // namespace
