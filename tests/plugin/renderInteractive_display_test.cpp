// The interactive road as a person takes it: nimbrel-host without --silent on a real photograph, the
// dialog driven with real key and mouse events (xdotool, through the X server): a drag on the zoom
// slider, "Fit", "Defaults", the "Receptor" tab, then Return renders and writes the output; Escape
// instead ends with the user's cancel, no output and no preferences file. Screenshots of the dialog
// go to render-artifacts/ in the build tree.
//
// Where the controls sit is taken from a dialog built in this process by the same code: the layout
// is fixed, and the host's dialog is the same window.

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <FL/Fl_Group.H>
#include <FL/Fl_Widget.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "host/Document.h"
#include "host/ImageFile.h"
#include "operators/NimbrelUI.h"
#include "plugin/nimbrel_plugin.h"
#include "tests/plugin/hostProcess.h"
#include "tests/plugin/screenGrab.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Return_Button.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Tabs.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

namespace {

namespace fs = std::filesystem;

struct Point {
    int x = 0, y = 0;
};
struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

Point centre(const ::Fl_Widget& w)
{
    return {w.x() + w.w() / 2, w.y() + w.h() / 2};
}

// The dialog's controls, in window coordinates.
struct Layout {
    Point ok, fit, defaults, receptorTab;
    Box slider, preview, operators;
};

Layout measureLayout()
{
    testutil::openDisplay();
    nimbrel_plugin controller;
    Layout layout;
    layout.ok = centre(*controller.okButton);
    layout.fit = centre(*controller.fitButton);
    layout.defaults = centre(*controller.defaultsButton);
    const ::Fl_Widget& s = *controller.scaleValuator;
    layout.slider = {s.x(), s.y(), s.w(), s.h()};
    const ::Fl_Widget& p = *controller.previewView;
    layout.preview = {p.x() + 4, p.y() + 4, p.w() - 8, p.h() - 8};
    const NimbrelUI& ops = *controller.operatorSwitch;
    layout.operators = {ops.x(), ops.y() + 30, ops.w(), 400};
    for (int i = 0; i < ops.children(); ++i) {
        if (auto* tabs = dynamic_cast<fltk::Fl_Tabs*>(ops.child(i))) {
            for (int x = tabs->x(); x < tabs->x() + tabs->w(); ++x) {
                ::Fl_Widget* page = tabs->which(x, tabs->y() + 10);
                if (page != nullptr && page->label() != nullptr && std::string(page->label()) == "Receptor") {
                    layout.receptorTab = {x + 15, tabs->y() + 10};
                    break;
                }
            }
        }
    }
    return layout;
}

std::string xdotool(const std::vector<std::string>& args, double timeout = 20.0)
{
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return hosttest::runProcess(argv, {}, timeout).out;
}

void pause(double seconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(int(seconds * 1000)));
}

std::vector<unsigned char> grab(const Box& box)
{
    return hosttest::grabScreen(box.x, box.y, box.w, box.h);
}

void savePng(const fs::path& path, const std::vector<unsigned char>& rgb, int w, int h)
{
    nimbrel::host::ImageFile file;
    file.document = nimbrel::host::Document(w, h, 8);
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < w * h; ++i) {
            file.document.planes[p][std::size_t(i)] = rgb[std::size_t(i) * 3 + std::size_t(p)];
        }
    }
    file.format = nimbrel::host::FileFormat::Png;
    nimbrel::host::writeImageFile(path.string(), file);
}

// The dialog of the host process: its window id and its place on the screen, once it is shown.
struct Dialog {
    std::string id;
    Point origin;
    bool found = false;

    Point at(Point p) const { return {origin.x + p.x, origin.y + p.y}; }
    Box at(Box b) const { return {origin.x + b.x, origin.y + b.y, b.w, b.h}; }
};

Dialog waitForDialog()
{
    Dialog dialog;
    std::istringstream ids(
        xdotool({"search", "--sync", "--onlyvisible", "--name", "^Nimbrel Plug-In 3.0.1$"}, 90.0));
    ids >> dialog.id;
    if (dialog.id.empty()) {
        return dialog;
    }
    std::istringstream shell(xdotool({"getwindowgeometry", "--shell", dialog.id}));
    for (std::string line; std::getline(shell, line);) {
        if (line.rfind("X=", 0) == 0) {
            dialog.origin.x = std::stoi(line.substr(2));
        } else if (line.rfind("Y=", 0) == 0) {
            dialog.origin.y = std::stoi(line.substr(2));
        }
    }
    dialog.found = true;
    xdotool({"windowfocus", "--sync", dialog.id});
    return dialog;
}

void click(const Point& p)
{
    xdotool({"mousemove", "--sync", std::to_string(p.x), std::to_string(p.y), "click", "1"});
}

// Debian's toolkit library (1.3.8) frees the buffer of fl_overlay_rect(), which the navigator's
// selection box uses, with free() after allocating it with new[]; under AddressSanitizer the dialog
// would end there. The mismatch lies inside the library, so only that check is turned off, and only
// for the host process.
std::string sanitizerOptions()
{
    const char* given = std::getenv("ASAN_OPTIONS");
    return std::string("ASAN_OPTIONS=") +
           (given != nullptr && *given != '\0' ? std::string(given) + ":" : "") + "alloc_dealloc_mismatch=0";
}

class InteractiveRender : public ::testing::Test {
protected:
    void SetUp() override
    {
        home = fs::temp_directory_path() / ("nimbrel-interactive-" + std::to_string(::getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        artifacts = fs::path(NIMBREL_ARTIFACT_DIR) / "render-artifacts";
        fs::create_directories(artifacts);
    }
    void TearDown() override { fs::remove_all(home); }

    fs::path preferences() const { return home / ".fltk/nimbrel.org/nimbrel 3.0.1.prefs"; }

    // Runs nimbrel-host with the dialog on StillLife; `script` acts on the dialog once it is shown.
    hosttest::ProcessResult runDialog(const fs::path& output,
                                      const std::function<void(const Dialog&)>& script)
    {
        const fs::path input = fs::path(NIMBREL_HDR_DATA_DIR) / "StillLife.exr";
        bool started = false;
        return hosttest::runProcess(
            {NIMBREL_HOST_PATH, "--plugin", NIMBREL_PLUGIN_PATH, input.string(), output.string()},
            {"HOME=" + home.string(), "XDG_CACHE_HOME=" + (home / "cache").string(), sanitizerOptions()},
            300.0, [&](pid_t) {
                if (started) {
                    return;
                }
                started = true;
                const Dialog dialog = waitForDialog();
                ASSERT_TRUE(dialog.found) << "the dialog was not shown";
                script(dialog);
            });
    }

    fs::path home;
    fs::path artifacts;
};

std::string slurp(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Faults: Return not pressing OK, or OK rendering without saving the settings.
TEST_F(InteractiveRender, ReturnRendersAndWritesTheOutput)
{
    const fs::path output = home / "StillLife.tif";
    const hosttest::ProcessResult run = runDialog(output, [&](const Dialog&) {
        pause(1.5);
        xdotool({"key", "Return"});
    });
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_TRUE(fs::exists(output));
    EXPECT_EQ(nimbrel::host::readImageFile(output.string()).document.depth, 32);
    EXPECT_NE(slurp(preferences()).find("\"Compressor\""), std::string::npos);
}

// Faults: controls that do not react to real events (the preview stays as it was after a zoom drag or
// Fit), "Defaults" not bringing back the first picture, the tab not switching the operator, or the
// choice not reaching the render and the preferences file.
TEST_F(InteractiveRender, WhatTheUserChoosesWithTheMouseIsRendered)
{
    const Layout layout = measureLayout();
    const fs::path output = home / "StillLife.tif";
    std::vector<unsigned char> first, zoomed, fitted, reset, receptorPreview, compressorPanel, receptorPanel;
    const hosttest::ProcessResult run = runDialog(output, [&](const Dialog& d) {
        pause(2.0); // the first navigator and preview
        first = grab(d.at(layout.preview));
        compressorPanel = grab(d.at(layout.operators));

        // Drag the zoom slider's knob from the top to the middle of its track.
        const Box s = d.at(layout.slider);
        xdotool({"mousemove", "--sync", std::to_string(s.x + s.w / 2), std::to_string(s.y + 6), "mousedown",
                 "1"});
        xdotool({"mousemove", "--sync", std::to_string(s.x + s.w / 2), std::to_string(s.y + s.h / 2)});
        xdotool({"mouseup", "1"});
        pause(1.5);
        zoomed = grab(d.at(layout.preview));

        click(d.at(layout.fit));
        pause(1.5);
        fitted = grab(d.at(layout.preview));

        click(d.at(layout.defaults));
        pause(2.0);
        reset = grab(d.at(layout.preview));

        click(d.at(layout.receptorTab));
        pause(2.0);
        receptorPreview = grab(d.at(layout.preview));
        receptorPanel = grab(d.at(layout.operators));
        const std::vector<unsigned char> shot = grab({d.origin.x, d.origin.y, 1000, 665});
        if (!shot.empty()) {
            savePng(artifacts / "dialog-Receptor.png", shot, 1000, 665);
        }
        click(d.at(layout.ok));
    });
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    ASSERT_FALSE(first.empty());
    EXPECT_NE(zoomed, first) << "the zoom drag changed the preview";
    EXPECT_NE(fitted, zoomed) << "Fit changed the preview";
    EXPECT_EQ(reset, first) << "Defaults brought back the first preview";
    EXPECT_NE(receptorPreview, reset) << "the Receptor tab changed the preview";
    EXPECT_NE(receptorPanel, compressorPanel) << "the Receptor tab shows its panel";

    ASSERT_TRUE(fs::exists(output));
    const nimbrel::host::ImageFile result = nimbrel::host::readImageFile(output.string());
    EXPECT_EQ(result.document.depth, 32);
    EXPECT_EQ(result.document.width, 1240);
    const std::string prefs = slurp(preferences());
    EXPECT_NE(prefs.find("\"Receptor\""), std::string::npos) << prefs;
}

// Return presses OK even when a control inside another group has the keyboard focus (the operator tabs
// after a click): the toolkit alone would move the focus to the next control instead.
TEST_F(InteractiveRender, ReturnStillRendersAfterATabClick)
{
    const Layout layout = measureLayout();
    const fs::path output = home / "StillLife.tif";
    const hosttest::ProcessResult run = runDialog(output, [&](const Dialog& d) {
        pause(1.5);
        click(d.at(layout.receptorTab));
        pause(1.5);
        xdotool({"key", "Return"});
        pause(5.0);
        xdotool({"key", "Escape"}); // ends the run when Return did nothing
    });
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(fs::exists(output));
}

// Faults: Escape rendering anyway, writing an output or the preferences file.
TEST_F(InteractiveRender, EscapeCancelsWithoutOutputOrPreferences)
{
    const fs::path output = home / "StillLife.tif";
    const hosttest::ProcessResult run = runDialog(output, [&](const Dialog&) {
        pause(1.5);
        xdotool({"key", "Escape"});
    });
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(run.err.find("cancelled by the user"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(preferences()));
}

} // namespace
