// The final render against our host's in-memory document, in this process: the tile grid, the
// conversion to the document's depth, the progress window with its Cancel, failures inside tiles,
// and that the thread team changes no bit of the result.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>
#include <omp.h>

#include "displayFixture.h"

#include "image/utilities/OrvException.h"
#include "operators/NimbrelUI.h"
#include "platform/hostapi/HostInterface.h"
#include "plugin/PluginMain.h"
#include "plugin/finalRender.h"
#include "plugin/nimbrel_plugin.h"
#include "tests/plugin/controllerFixture.h"
#include "tests/plugin/renderFixture.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/widgets/OrvPSImageScroll.h"
#include "toolkit/widgets/ProgressWindow.h"

namespace {

using controllertest::HostedDocument;
using rendertest::prepareForRender;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A host suite that passes every call on to the session's, after an optional pause per write and with
// an optional refusal of the n-th write: it makes a Cancel land mid-render and a tile fail.
struct SlowSuite {
    static const ChannelPortsSuite3* inner;
    static std::atomic<int> writes;
    static int pauseMs;
    static int refuseWrite; // 1-based; 0: none
    static std::int32_t writePixels(WriteChannelPort port, const Rect32* rect, const PixelMemoryDesc* source)
    {
        const int n = ++writes;
        if (pauseMs > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        if (n == refuseWrite) {
            return -50;
        }
        return inner->WritePixelsToBaseLevel(port, rect, source);
    }
    ChannelPortsSuite3 suite{};

    explicit SlowSuite(int pause, int refuse = 0)
    {
        inner = sPSChannelPortsSuite;
        writes = 0;
        pauseMs = pause;
        refuseWrite = refuse;
        suite = *inner;
        suite.WritePixelsToBaseLevel = &SlowSuite::writePixels;
        sPSChannelPortsSuite = &suite;
    }
    ~SlowSuite() { sPSChannelPortsSuite = inner; }
};
const ChannelPortsSuite3* SlowSuite::inner = nullptr;
std::atomic<int> SlowSuite::writes{0};
int SlowSuite::pauseMs = 0;
int SlowSuite::refuseWrite = 0;

// An advanceState that fails from its n-th call on, as a host that runs out of memory would.
struct FailingReads {
    static AdvanceStateProc inner;
    static std::atomic<int> calls;
    static int failFrom;
    static std::int16_t advance()
    {
        if (++calls >= failFrom) {
            return -108;
        }
        return inner();
    }
    explicit FailingReads(int from)
    {
        inner = gFilterRecord->advanceState;
        calls = 0;
        failFrom = from;
        gFilterRecord->advanceState = &FailingReads::advance;
    }
    ~FailingReads() { gFilterRecord->advanceState = inner; }
};
AdvanceStateProc FailingReads::inner = nullptr;
std::atomic<int> FailingReads::calls{0};
int FailingReads::failFrom = 0;

std::set<std::string> writtenRects(nimbrel::host::Session& session, int port)
{
    std::set<std::string> rects;
    for (const auto& record : session.log().named("WritePixelsToBaseLevel")) {
        if (record.arguments.rfind("port=" + std::to_string(port) + " ", 0) == 0) {
            const std::size_t at = record.arguments.find("rect=") + 5;
            rects.insert(record.arguments.substr(at, record.arguments.find(' ', at) - at));
        }
    }
    return rects;
}

// A smooth HDR scene of about 16 EV with fine detail: enough for every operator to do real work.
double scene(int p, int x, int y)
{
    const double ev = 8.0 * std::sin(x * 0.013) * std::cos(y * 0.011) + 2.0 * std::sin(x * 0.5 + y * 0.3);
    return std::exp2(ev) * (1.0 + 0.2 * p);
}

class FinalRender : public ::testing::Test {
protected:
    void SetUp() override { testutil::openDisplay(); }

    std::unique_ptr<nimbrel_plugin> controllerFor(NimbrelUI::Panel panel)
    {
        auto controller = std::make_unique<nimbrel_plugin>();
        // As after OK, or on the silent path: the dialog is not on the screen during the render.
        controller->dialogWindow->hide();
        controller->init();
        prepareForRender(*controller, panel);
        return controller;
    }
};

// Faults: 16-bit white written as 32768 (the file's 65535 scale) or with an unclamped table index; a
// NaN or negative value indexing the table; 32-bit output going through the tables; channels swapped.
TEST_F(FinalRender, ConvertsToTheDocumentDepth)
{
    struct Case {
        float v;
        double depth8, depth16, depth32; // channel 0, identity table
    };
    const Case cases[] = {
        {65535.0f, 255, 32767, 1.0},
        {-1.0f, 0, 0, 0.0},
        {kNaN, 0, 0, 0.0},
        {1000.7f, 3, 500, double(float(double(1000.7f) / 65535.0))},
        {70000.0f, 255, 32767, double(float(70000.0 / 65535.0))},
        {255.0f, 0, 127, double(float(255.0 / 65535.0))},
        {0.0f, 0, 0, 0.0},
    };
    const int n = int(std::size(cases));
    for (int depth : {8, 16, 32}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        HostedDocument host(n, 2, depth);
        host.fill([](int, int, int) { return 7.0; });
        nimbrel_plugin controller;
        // Channel k's table halves k times, so a channel mix-up shows.
        for (int k = 0; k < 3; ++k) {
            for (int i = 0; i < 65536; ++i) {
                controller.outputTables[k][i] = std::uint16_t(i >> k);
            }
        }
        vigra::BasicImage<vigra::RGBValue<float>> tile(n, 1);
        for (int i = 0; i < n; ++i) {
            tile(i, 0) = vigra::RGBValue<float>(cases[i].v, cases[i].v, cases[i].v);
        }
        controller.writeImageData(1, 0, tile);
        for (int i = 0; i < n; ++i) {
            SCOPED_TRACE("value " + std::to_string(cases[i].v));
            const double expected = depth == 8    ? cases[i].depth8
                                    : depth == 16 ? cases[i].depth16
                                                  : cases[i].depth32;
            EXPECT_EQ(host.document.sample(0, i, 1), expected);
            EXPECT_EQ(host.document.sample(0, i, 0), 7.0) << "row 0 is outside the tile";
            if (depth == 16) {
                const float c =
                    std::isnan(cases[i].v) || cases[i].v < 0 ? 0.0f : std::min(cases[i].v, 65535.0f);
                EXPECT_EQ(host.document.sample(1, i, 1), std::trunc(double(int(c) >> 1) * 0.5));
                EXPECT_EQ(host.document.sample(2, i, 1), std::trunc(double(int(c) >> 2) * 0.5));
            }
        }
        const auto writes = host.session->log().named("WritePixelsToBaseLevel");
        ASSERT_EQ(writes.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(writes[k].arguments, "port=" + std::to_string(k) + " rect=1,0,2," + std::to_string(n) +
                                               " rowBits=" + std::to_string(n * depth) +
                                               " colBits=" + std::to_string(depth) +
                                               " bitOffset=0 depth=" + std::to_string(depth) + " -> 0");
        }
    }
}

// Faults: a row length in bits or a far edge that wraps around in the host's 32-bit fields; a refused
// write taken as done; a depth the tables cannot serve written anyway.
TEST_F(FinalRender, RefusesWhatTheHostCannotTake)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int32_t>::max();
    EXPECT_NO_THROW(checkHostTile(0, 0, kMax / 32, 1, 32));
    EXPECT_THROW(checkHostTile(0, 0, kMax / 32 + 1, 1, 32), OrvException);
    EXPECT_NO_THROW(checkHostTile(0, 0, kMax / 8, 1, 8));
    EXPECT_THROW(checkHostTile(0, 0, kMax / 8 + 1, 1, 8), OrvException);
    EXPECT_NO_THROW(checkHostTile(kMax - 300, kMax - 300, 300, 300, 16));
    EXPECT_THROW(checkHostTile(kMax - 299, 0, 300, 300, 16), OrvException);
    EXPECT_THROW(checkHostTile(0, kMax - 299, 300, 300, 16), OrvException);

    HostedDocument host(4, 4, 16);
    nimbrel_plugin controller;
    vigra::BasicImage<vigra::RGBValue<float>> tile(2, 2, vigra::RGBValue<float>(100.0f, 100.0f, 100.0f));
    {
        SlowSuite refusing(0, 2);
        EXPECT_THROW(controller.writeImageData(0, 0, tile), OrvException);
        EXPECT_EQ(SlowSuite::writes.load(), 2) << "nothing more is written after a refusal";
    }
    EXPECT_THROW(controller.writeImageData(std::numeric_limits<std::int32_t>::max() - 1, 0, tile),
                 OrvException);
    host.session->record().depth = 24;
    EXPECT_THROW(controller.writeImageData(0, 0, tile), OrvException);
    EXPECT_EQ(host.session->log().count("WritePixelsToBaseLevel"), 1);
}

// Faults: a tile count from integer division (301 wide giving one tile), a last tile not cut to what
// remains, tiles written at the wrong place or twice, transfers overlapping, pixels outside the
// filter rectangle touched.
TEST_F(FinalRender, CutsTheRectangleIntoTiles)
{
    struct Case {
        int width, height;
        std::set<std::string> rects;
    };
    const Case cases[] = {
        {300, 300, {"0,0,300,300"}},
        {301, 300, {"0,0,300,300", "0,300,300,301"}},
        {601,
         601,
         {"0,0,300,300", "0,300,300,600", "0,600,300,601", "300,0,600,300", "300,300,600,600",
          "300,600,600,601", "600,0,601,300", "600,300,601,600", "600,600,601,601"}},
        {20, 700, {"0,0,300,20", "300,0,600,20", "600,0,700,20"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(renderTileCount(c.width, c.height), int(c.rects.size()));
        HostedDocument host(c.width, c.height, 32);
        host.fill(scene);
        auto controller = controllerFor(NimbrelUI::Simplex);
        host.session->log().clear();
        DoFilter(controller.get());
        EXPECT_EQ(host.result, kResultNoError);
        for (int port = 0; port < 3; ++port) {
            EXPECT_EQ(writtenRects(*host.session, port), c.rects);
        }
        EXPECT_EQ(host.session->log().count("WritePixelsToBaseLevel"), 3 * int(c.rects.size()));
        EXPECT_EQ(host.session->samplesWritten(), 3u * std::uint64_t(c.width) * std::uint64_t(c.height));
        EXPECT_EQ(host.session->log().concurrentTransfers(), 0);
    }
    EXPECT_EQ(renderTileCount(0, 500), 0);
    EXPECT_EQ(renderTileCount(-400, -400), 0);

    // A selection at the origin, smaller than the document: the rest stays as it was.
    nimbrel::host::SessionOptions options;
    options.filterRect = Rect32{0, 0, 150, 200};
    HostedDocument host(400, 300, 32, options);
    host.fill([](int, int, int) { return -3.0; });
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 200; ++x) {
            for (int p = 0; p < 3; ++p) {
                host.document.setSample(p, x, y, scene(p, x, y));
            }
        }
    }
    auto controller = controllerFor(NimbrelUI::Receptor);
    DoFilter(controller.get());
    EXPECT_EQ(host.result, kResultNoError);
    int outsideChanged = 0;
    int insideUnchanged = 0;
    for (int y = 0; y < 300; ++y) {
        for (int x = 0; x < 400; ++x) {
            const bool inside = x < 200 && y < 150;
            const bool unchanged = host.document.sample(1, x, y) == (inside ? scene(1, x, y) : -3.0);
            outsideChanged += !inside && !unchanged;
            insideUnchanged += inside && unchanged;
        }
    }
    EXPECT_EQ(outsideChanged, 0);
    EXPECT_EQ(insideUnchanged, 0);
}

// Faults: a selection that does not start at the origin rendered from the top-left pixels or written
// at the wrong place; an empty rectangle hanging the team or writing; a failed set-up on the silent
// path reported as success.
TEST_F(FinalRender, RefusesAnOffsetSelectionAndWritesNothingForAnEmptyOne)
{
    {
        nimbrel::host::SessionOptions options;
        options.filterRect = Rect32{10, 20, 110, 220};
        HostedDocument host(300, 200, 32, options);
        host.fill(scene);
        auto controller = controllerFor(NimbrelUI::Simplex);
        testing::internal::CaptureStdout();
        DoFilter(controller.get());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "exception.\n");
        EXPECT_EQ(host.result, kResultBadParameters);
        EXPECT_EQ(host.session->log().count("WritePixelsToBaseLevel"), 0);
    }
    {
        nimbrel::host::SessionOptions options;
        options.filterRect = Rect32{0, 0, 0, 0};
        HostedDocument host(30, 20, 32, options);
        // The silent path builds its own controller, whose set-up refuses the empty document: the
        // run ends with an error, never with a success that nothing was rendered for.
        testing::internal::CaptureStdout();
        DoFilter(nullptr);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "exception.\n");
        EXPECT_EQ(host.result, kResultBadParameters);
        EXPECT_EQ(host.session->log().count("WritePixelsToBaseLevel"), 0);
        EXPECT_EQ(Fl::first_window(), nullptr) << "no window is left on the screen";
        // No init(): the controller's set-up needs a document of at least one pixel.
        nimbrel_plugin controller;
        DoFilter(&controller);
        EXPECT_EQ(host.result, kResultNoError);
        EXPECT_EQ(host.session->log().count("WritePixelsToBaseLevel"), 0);
        for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
            EXPECT_FALSE(dynamic_cast<orv::ProgressWindow*>(w) != nullptr && w->shown());
        }
    }
}

struct SeenWindow {
    bool found = false;
    int x = 0, y = 0, w = 0, h = 0, steps = 0, total = 0;
    bool modal = false;
    std::string label;
};

void lookForProgress(void* data)
{
    auto& seen = *static_cast<SeenWindow*>(data);
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
        if (auto* progress = dynamic_cast<orv::ProgressWindow*>(w)) {
            seen = {true,
                    progress->x(),
                    progress->y(),
                    progress->w(),
                    progress->h(),
                    progress->steps(),
                    progress->total(),
                    progress->modal() != 0,
                    progress->operationBox()->label()};
            return;
        }
    }
    Fl::repeat_timeout(0.02, lookForProgress, data);
}

// Faults: a bar counting in 20 steps for fewer tiles (no step would ever be reached) or in more than
// 20; the window placed elsewhere or not modal.
TEST_F(FinalRender, CountsTheProgressInAtMostTwentySteps)
{
    struct Case {
        int width, tiles, steps, total;
    };
    for (const Case& c : {Case{1200, 4, 4, 4}, Case{6300, 21, 20, 20}}) {
        SCOPED_TRACE(std::to_string(c.tiles) + " tiles");
        HostedDocument host(c.width, 300, 32);
        host.fill(scene);
        auto controller = controllerFor(NimbrelUI::Simplex);
        SlowSuite slow(15);
        SeenWindow seen;
        Fl::add_timeout(0.0, lookForProgress, &seen);
        DoFilter(controller.get());
        Fl::remove_timeout(lookForProgress, &seen);
        EXPECT_EQ(host.result, kResultNoError);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.steps, c.steps);
        EXPECT_EQ(seen.total, c.total);
        EXPECT_EQ(seen.w, 295);
        EXPECT_EQ(seen.h, 50);
        EXPECT_EQ(seen.x, (Fl::w() - 295) / 2);
        EXPECT_EQ(seen.y, (Fl::h() - 50) / 3);
        EXPECT_TRUE(seen.modal);
        EXPECT_EQ(seen.label, "Filter: Nimbrel");
    }
}

void pressCancelOnceWriting(void* data)
{
    auto* pressedAt = static_cast<int*>(data);
    if (SlowSuite::writes.load() >= 3) {
        for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
            if (auto* progress = dynamic_cast<orv::ProgressWindow*>(w)) {
                *pressedAt = SlowSuite::writes.load();
                Fl_Widget::default_callback(progress->cancelButton(), nullptr);
                return;
            }
        }
    }
    Fl::repeat_timeout(0.01, pressCancelOnceWriting, data);
}

// Faults: Cancel ignored or reported as success; tiles begun before it abandoned half-written; new
// tiles begun after it.
TEST_F(FinalRender, CancelFinishesTheTilesInProgressAndStartsNoMore)
{
    // Four rows of five tiles: four threads at work when Cancel comes.
    HostedDocument host(1500, 1200, 32);
    host.fill(scene);
    auto controller = controllerFor(NimbrelUI::Simplex);
    SlowSuite slow(40);
    host.session->log().clear();
    int pressedAt = -1;
    Fl::add_timeout(0.0, pressCancelOnceWriting, &pressedAt);
    DoFilter(controller.get());
    Fl::remove_timeout(pressCancelOnceWriting, &pressedAt);
    ASSERT_GE(pressedAt, 3);
    EXPECT_EQ(host.result, kResultUserCancelled);
    const int writes = host.session->log().count("WritePixelsToBaseLevel");
    EXPECT_EQ(writes % 3, 0) << "every tile begun is written whole";
    EXPECT_EQ(host.session->log().count("advanceState"), writes) << "every tile read is written";
    EXPECT_LT(writes, 3 * 20);
    // The tiles in progress when Cancel was pressed: at most one per row.
    EXPECT_LE(writes, pressedAt + 3 * 4);
}

// Faults: an exception on a worker ending the process (terminate) or the run reported as success;
// tiles rendered after the failure. One row of ten tiles goes to one thread, so the count is exact.
TEST_F(FinalRender, AFailedTileEndsTheRunWithAnError)
{
    struct Case {
        const char* what;
        int refuseWrite; // the n-th write is refused
        int failRead;    // advanceState fails from its n-th call
        std::int16_t result;
        int writes;
    };
    const Case cases[] = {
        {"write refused in the second tile", 4, 0, -50, 4},
        {"read failing in the third tile", 0, 7, kResultBadParameters, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HostedDocument host(3000, 300, 32);
        host.fill(scene);
        auto controller = controllerFor(NimbrelUI::Receptor);
        SlowSuite suite(0, c.refuseWrite);
        std::unique_ptr<FailingReads> reads;
        if (c.failRead > 0) {
            reads = std::make_unique<FailingReads>(c.failRead);
        }
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        DoFilter(controller.get());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(out, "exception.\n");
        EXPECT_NE(err.find("the render failed"), std::string::npos) << err;
        EXPECT_EQ(host.result, c.result);
        EXPECT_EQ(SlowSuite::writes.load(), c.writes);
    }
}

// Faults: tiles depending on the order or the thread they ran on (shared scratch state, a table
// written by a worker), so a team gives other bits than one thread; at every depth's write path.
TEST_F(FinalRender, TheTeamGivesTheSameBitsAsOneThread)
{
    for (int depth : {32, 16, 8}) {
        // The scene's range brought into each depth's samples (it peaks near 1100).
        const double top = depth == 32 ? 1.0 : depth == 16 ? 32768.0 / 1100.0 : 255.0 / 1100.0;
        for (NimbrelUI::Panel panel : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
            SCOPED_TRACE("depth " + std::to_string(depth) + ", panel " + std::to_string(int(panel)));
            std::vector<unsigned char> input;
            std::vector<unsigned char> team[3];
            std::vector<unsigned char> single[3];
            for (bool inTeam : {true, false}) {
                HostedDocument host(700, 650, depth);
                host.fill([top](int p, int x, int y) { return scene(p, x, y) * top; });
                input = host.document.planes[1];
                auto controller = controllerFor(panel);
                if (inTeam) {
                    DoFilter(controller.get());
                    EXPECT_EQ(host.result, kResultNoError);
                } else {
                    for (int y = 0; y < 650; y += 300) {
                        for (int x = 0; x < 700; x += 300) {
                            controller->processTile(
                                vigra::Size2D(700, 650), vigra::Diff2D(x, y),
                                vigra::Size2D(std::min(300, 700 - x), std::min(300, 650 - y)));
                        }
                    }
                }
                for (int p = 0; p < 3; ++p) {
                    (inTeam ? team : single)[p] = host.document.planes[p];
                }
            }
            EXPECT_NE(team[1], input) << "the render wrote the document";
            for (int p = 0; p < 3; ++p) {
                EXPECT_TRUE(team[p] == single[p]) << "plane " << p;
            }
        }
    }
}

// Faults: tiles and preview blocks working on different data (other tables, another pyramid window,
// another colour stage), so that the picture changes after OK. The pixel-wise operators must agree to
// the bit. The Compressor solves each tile and each preview block on its own window with its own
// margins, so the two agree only up to the solver's sensitivity to the window (0.008 EV here).
TEST_F(FinalRender, TheRenderOfAWindowEqualsItsPreviewAtZoomOne)
{
    for (NimbrelUI::Panel panel : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
        SCOPED_TRACE("panel " + std::to_string(int(panel)));
        HostedDocument host(900, 800, 32);
        host.fill(scene);
        auto controller = controllerFor(panel);
        controller->tonemapPreview();
        controller->finalisePreview();
        const vigra::BasicImage<vigra::RGBValue<float>> preview = *controller->displayBuffer;
        const int ox = controller->previewView->offsetX;
        const int oy = controller->previewView->offsetY;
        ASSERT_GT(preview.width(), 100);
        ASSERT_LE(ox + preview.width(), 900);
        ASSERT_LE(oy + preview.height(), 800);
        DoFilter(controller.get());
        ASSERT_EQ(host.result, kResultNoError);
        int differing = 0;
        double largest = 0.0; // in EV
        for (int y = 0; y < preview.height(); ++y) {
            for (int x = 0; x < preview.width(); ++x) {
                for (int p = 0; p < 3; ++p) {
                    const float v = preview(x, y)[p];
                    const float expected = static_cast<float>(double(v >= 0.0f ? v : 0.0f) / 65535.0);
                    const double rendered = host.document.sample(p, ox + x, oy + y);
                    if (rendered != double(expected)) {
                        ++differing;
                        largest = std::max(largest, std::abs(std::log2(std::max(rendered, 1e-9) /
                                                                       std::max(double(expected), 1e-9))));
                    }
                }
            }
        }
        std::printf("preview against render, panel %d: %d samples differ, largest %.5f EV\n", int(panel),
                    differing, largest);
        if (panel == NimbrelUI::Compressor) {
            EXPECT_LE(largest, 0.02); // measured 0.008 EV on this scene
        } else {
            EXPECT_EQ(differing, 0);
        }
    }
}

// Faults: a team that waits for workers it does not have (hangs under OMP_THREAD_LIMIT=1 or on one
// processor). The suite runs this once more with OMP_THREAD_LIMIT=1, where every write comes from the
// host's thread.
TEST_F(FinalRender, RendersEveryTileWhateverTheTeamSize)
{
    HostedDocument host(900, 400, 32);
    host.fill(scene);
    auto controller = controllerFor(NimbrelUI::Receptor);
    host.session->log().clear();
    DoFilter(controller.get());
    EXPECT_EQ(host.result, kResultNoError);
    EXPECT_EQ(host.session->samplesWritten(), 3u * 900u * 400u);
    const auto writes = host.session->log().named("WritePixelsToBaseLevel");
    EXPECT_EQ(writes.size(), 3u * 6u);
    if (omp_get_thread_limit() == 1) {
        for (const auto& w : writes) {
            EXPECT_TRUE(w.onSessionThread);
        }
    }
}

} // namespace
