// The render that ends every filter run: the filter rectangle in tiles of 300 × 300 on a thread team,
// each tile tone-mapped on its own pyramid window and written back at the document's depth, while the
// host thread keeps the progress window alive and watches its Cancel button.

#include "plugin/finalRender.h"

#include <libintl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <omp.h>
#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "image/utilities/OrvException.h"
#include "image/utilities/platformUtilities.h"
#include "operators/NimbrelUI.h"
#include "operators/OrvMappingBase.h"
#include "operators/colourStage.h"
#include "platform/hostapi/HostInterface.h"
#include "plugin/PluginMain.h"
#include "plugin/nimbrel_plugin.h"
#include "plugin/runFailure.h"
#include "plugin/standardLook.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/widgets/ProgressWindow.h"

namespace {

constexpr int kTileSize = kRenderTileSize;
// The progress bar moves in at most this many steps, however many tiles there are.
constexpr int kMostProgressSteps = 20;
// How long the host thread waits for toolkit events between two looks at the counter, in seconds.
constexpr double kPumpInterval = 0.1;
constexpr int kProgressWidth = 295;
constexpr int kProgressHeight = 50;
// Output-table indices run over the 16-bit linear scale.
constexpr float kLargestTableIndex = 65535.0f;

/// One linear sample (0 to 65535 scale) in the document's encoding. Below 0 and NaN count as 0; the
/// table index is the truncated value, at most the table's end.
struct SampleConverter {
    const std::uint16_t* table;

    static float clean(float v) { return v >= 0.0f ? v : 0.0f; } // false for NaN as well

    std::uint16_t index(float v) const
    {
        const float c = clean(v);
        return static_cast<std::uint16_t>(c < kLargestTableIndex ? c : kLargestTableIndex);
    }
    void operator()(float v, std::uint8_t& out) const
    {
        out = static_cast<std::uint8_t>(std::trunc(double(table[index(v)]) * 0.00390625));
    }
    // The host's 16-bit scale ends at 32768; 65535 × 0.5 truncates to 32767.
    void operator()(float v, std::uint16_t& out) const
    {
        out = static_cast<std::uint16_t>(std::trunc(double(table[index(v)]) * 0.5));
    }
    void operator()(float v, float& out) const { out = static_cast<float>(double(clean(v)) / 65535.0); }
};

/// How the host took a tile's planes: the channel it refused (or -1) with its code, or the depth of a
/// channel that does not match the document's.
struct WriteOutcome {
    int refusedChannel = -1;
    std::int32_t code = 0;
    int mismatchedDepth = 0;
};

/// Converts the tile's channels into dense planes of T, then writes them into the document's first
/// three composite channels at `rect`, all three inside one entry of the critical section `ps`. The
/// conversion needs no host state, so it runs before the lock. Stops at the first channel the host
/// refuses or whose depth is not the document's.
template <class T>
WriteOutcome writePlanes(const vigra::BasicImage<vigra::RGBValue<float>>& tile,
                         const std::uint16_t (*tables)[65536], const Rect32& rect, int depth)
{
    const std::size_t w = std::size_t(tile.width());
    const std::size_t h = std::size_t(tile.height());
    std::vector<T> planes[3];
    for (int k = 0; k < 3; ++k) {
        planes[k].resize(w * h);
        const SampleConverter convert{tables[k]};
        for (std::size_t y = 0; y < h; ++y) {
            const vigra::RGBValue<float>* row = &tile(0, int(y));
            for (std::size_t x = 0; x < w; ++x) {
                convert(row[x][k], planes[k][y * w + x]);
            }
        }
    }
    WriteOutcome outcome;
    FilterRecord* record = gFilterRecord;
#pragma omp critical(ps)
    {
        const ChannelDescription* channel =
            record->documentInfo != nullptr ? record->documentInfo->targetCompositeChannels : nullptr;
        for (int k = 0; k < 3 && channel != nullptr; ++k, channel = channel->next) {
            if (channel->depth != depth) {
                outcome.mismatchedDepth = channel->depth;
                outcome.refusedChannel = k;
                break;
            }
            PixelMemoryDesc memory{planes[k].data(), std::int32_t(w) * channel->depth, channel->depth, 0,
                                   channel->depth};
            const std::int32_t code =
                sPSChannelPortsSuite->WritePixelsToBaseLevel(channel->writePort, &rect, &memory);
            if (code != 0) {
                outcome.code = code;
                outcome.refusedChannel = k;
                break;
            }
        }
    }
    return outcome;
}

/// What the thread team shares. The counter counts tiles finished or skipped; it only grows. The
/// first failure of a tile is kept and stops every tile not yet begun.
struct RenderRun {
    nimbrel_plugin* controller = nullptr;
    int width = 0;
    int height = 0;
    int tiles = 0;
    int counter = 0;
    int stopped = 0; // 1 once Cancel or a failure ends the run early
    bool cancelled = false;
    std::exception_ptr failure;
};

int loadCounter(const RenderRun& run)
{
    int n;
#pragma omp atomic read
    n = run.counter;
    return n;
}

bool stopRequested(const RenderRun& run)
{
    int s;
#pragma omp atomic read
    s = run.stopped;
    return s != 0;
}

void requestStop(RenderRun& run)
{
#pragma omp atomic write
    run.stopped = 1;
}

/// Reports progress and looks for Cancel once: host thread only. Returns true when Cancel was pressed.
bool pumpToolkit(orv::ProgressWindow& window, const RenderRun& run, double wait)
{
    window.done(loadCounter(run));
    Fl::wait(wait);
    for (Fl_Widget* pressed = Fl::readqueue(); pressed != nullptr; pressed = Fl::readqueue()) {
        if (pressed == window.cancelButton()) {
            return true;
        }
    }
    return false;
}

void cancelRun(orv::ProgressWindow& window, RenderRun& run)
{
    window.hide();
    run.cancelled = true;
    requestStop(run);
}

/// Renders every tile of one row of tiles, skipping (but counting) those after a stop. A tile's
/// exception stays on its thread: it is kept as the run's failure (the first one wins) and stops the
/// run. A team of one pumps the toolkit between its tiles, since no other member does.
void renderRow(RenderRun& run, int y, orv::ProgressWindow* pumpWindow)
{
    const vigra::Size2D imageSize(run.width, run.height);
    for (int x = 0; x < run.width; x += kTileSize) {
        if (!stopRequested(run)) {
            try {
                run.controller->processTile(
                    imageSize, vigra::Diff2D(x, y),
                    vigra::Size2D(std::min(kTileSize, run.width - x), std::min(kTileSize, run.height - y)));
            } catch (...) {
#pragma omp critical(renderFailure)
                {
                    if (!run.failure) {
                        run.failure = std::current_exception();
                    }
                }
                requestStop(run);
            }
        }
        int counted;
#pragma omp atomic capture
        counted = ++run.counter;
        if (counted == run.tiles) {
            // Member 0 may be waiting for toolkit events: the last tile ends its wait at once.
            Fl::awake();
        }
        if (pumpWindow != nullptr && !stopRequested(run) && pumpToolkit(*pumpWindow, run, 0.0)) {
            cancelRun(*pumpWindow, run);
        }
    }
}

/// The thread team: member 0 pumps the toolkit until every tile is counted or Cancel is pressed, then
/// joins the others; the rows of tiles are handed out one at a time.
void renderTiles(RenderRun& run, orv::ProgressWindow& window)
{
    const int threads = int(orv::get_num_procs()) + 1;
    RenderRun* shared = &run;
    orv::ProgressWindow* progress = &window;
#pragma omp parallel num_threads(threads) default(none) shared(shared, progress)
    {
        const bool host = omp_get_thread_num() == 0;
        // Alone in the team, member 0 renders itself: waiting for others would never end.
        const bool alone = omp_get_num_threads() == 1;
        if (host && !alone) {
            try {
                while (loadCounter(*shared) < shared->tiles && !stopRequested(*shared)) {
                    if (pumpToolkit(*progress, *shared, kPumpInterval)) {
                        cancelRun(*progress, *shared);
                    }
                }
            } catch (...) {
#pragma omp critical(renderFailure)
                {
                    if (!shared->failure) {
                        shared->failure = std::current_exception();
                    }
                }
                requestStop(*shared);
            }
        }
#pragma omp for schedule(dynamic, 1)
        for (int y = 0; y < shared->height; y += kTileSize) {
            renderRow(*shared, y, host && alone ? progress : nullptr);
        }
    }
}

/// Stage times of one run on standard error, when NIMBREL_TIMINGS is set: for measuring, never part of
/// the normal output.
class StageClock {
public:
    StageClock() : on(std::getenv("NIMBREL_TIMINGS") != nullptr), last(std::chrono::steady_clock::now()) {}
    void lap(const char* stage)
    {
        if (!on) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        std::fprintf(stderr, "nimbrel: %-14s %8.3f s\n", stage,
                     std::chrono::duration<double>(now - last).count());
        last = now;
    }

private:
    bool on;
    std::chrono::steady_clock::time_point last;
};

} // namespace

int renderTileCount(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    return int(std::ceil(double(height) / kTileSize) * std::ceil(double(width) / kTileSize));
}

void checkHostTile(std::int64_t y, std::int64_t x, std::int64_t w, std::int64_t h, int depth)
{
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    // The memory description counts a row in bits in 32 bits, and the rectangle ends at y + h, x + w.
    if (w * depth > kLargest || y + h > kLargest || x + w > kLargest) {
        throw OrvException("nimbrel_plugin::writeImageData(): a tile of " + std::to_string(w) + " x " +
                           std::to_string(h) + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") does not fit the host's 32-bit fields at depth " + std::to_string(depth));
    }
}

void nimbrel_plugin::processTile(const vigra::Size2D& imageSize, const vigra::Diff2D& origin,
                                 const vigra::Size2D& size)
{
    vigra::BasicImage<vigra::RGBValue<float>> rgbTile(size, vigra::RGBValue<float>(0.0f, 0.0f, 0.0f));
    vigra::BasicImage<float> luminanceTile(size, 0.0f);
    std::vector<orv::PyramidPreviewImage<float>> pyramid;
    psImage.buildPreviewPyramid(pyramid, imageSize, origin, size);
    psImage.readImageData(pyramid, rgbTile);
    psImage.populatePreviewPyramid(pyramid);
    operatorSwitch->tonemapWindow(luminanceTile, pyramid);

    const OrvMappingBase* panel = operatorSwitch->base();
    const TH1D* curve = panel->curveHistogram();
    if (curve == nullptr) {
        throw OrvException("nimbrel_plugin::processTile(): no tone curve (the navigator pass has not run)");
    }
    orv::colourStage(vigra::srcImageRange(rgbTile), vigra::srcImage(luminanceTile), vigra::destImage(rgbTile),
                     panel->saturation(), *curve);
    writeImageData(origin.y, origin.x, rgbTile);
}

void nimbrel_plugin::writeImageData(int y, int x, vigra::BasicImage<vigra::RGBValue<float>>& tile)
{
    FilterRecord* record = gFilterRecord;
    if (record == nullptr || sPSChannelPortsSuite == nullptr ||
        sPSChannelPortsSuite->WritePixelsToBaseLevel == nullptr) {
        throw OrvException("nimbrel_plugin::writeImageData(): no host to write to");
    }
    const int depth = record->depth;
    if (depth != 8 && depth != 16 && depth != 32) {
        throw OrvException("nimbrel_plugin::writeImageData(): unsupported depth " + std::to_string(depth));
    }
    const std::int64_t w = tile.width();
    const std::int64_t h = tile.height();
    checkHostTile(y, x, w, h, depth);
    if (w == 0 || h == 0) {
        return;
    }

    const Rect32 rect{y, x, std::int32_t(y + h), std::int32_t(x + w)};
    const WriteOutcome outcome = depth == 8    ? writePlanes<std::uint8_t>(tile, outputTables, rect, depth)
                                 : depth == 16 ? writePlanes<std::uint16_t>(tile, outputTables, rect, depth)
                                               : writePlanes<float>(tile, outputTables, rect, depth);
    if (outcome.mismatchedDepth != 0) {
        throw OrvException("nimbrel_plugin::writeImageData(): channel " +
                           std::to_string(outcome.refusedChannel) + " has depth " +
                           std::to_string(outcome.mismatchedDepth) + ", the document " +
                           std::to_string(depth));
    }
    if (outcome.refusedChannel >= 0) {
        throw HostRefusal("nimbrel_plugin::writeImageData(): the host refused to write channel " +
                              std::to_string(outcome.refusedChannel) + " (result " +
                              std::to_string(outcome.code) + ")",
                          outcome.code);
    }
}

void DoFilter(void* argument)
{
    std::unique_ptr<nimbrel_plugin> owned;
    try {
        StageClock clock;
        auto* controller = static_cast<nimbrel_plugin*>(argument);
        if (controller == nullptr) {
            owned = std::make_unique<nimbrel_plugin>();
            owned->init();
            clock.lap("set-up");
            owned->updatePyramids();
            clock.lap("document read");
            owned->tonemapNavigator();
            owned->finaliseNavigator();
            clock.lap("navigator");
            controller = owned.get();
        }
        *gResult = kResultNoError;

        const Rect32 rect = GetFilterRect();
        // Colour and luminance are read from the document's top-left corner, so a selection elsewhere
        // would be rendered from the wrong pixels: refuse it before anything is written.
        if (rect.top != 0 || rect.left != 0) {
            throw OrvException("DoFilter(): the selection must start at the document's top-left corner");
        }
        RenderRun run;
        run.controller = controller;
        run.width = std::max(0, rect.right - rect.left);
        run.height = std::max(0, rect.bottom - rect.top);
        run.tiles = renderTileCount(run.width, run.height);

        auto window = std::make_unique<orv::ProgressWindow>(0, 0, kProgressWidth, kProgressHeight);
        window->resize((Fl::w() - window->w()) / 2, (Fl::h() - window->h()) / 3, window->w(), window->h());
        window->set_modal();
        window->mayShow(true);
        window->operation(gettext("Filter: Nimbrel"));
        window->total(run.tiles);
        window->steps(std::min(run.tiles, kMostProgressSteps));
        applyStandardLook();
        window->show();
        window->start();

        clock.lap("progress window");
        renderTiles(run, *window);
        clock.lap("tiles");

        window->finish();
        window.reset();
        if (run.failure) {
            *gResult = failureCode(run.failure);
            std::rethrow_exception(run.failure);
        }
        if (run.cancelled) {
            *gResult = kResultUserCancelled;
        }
    } catch (const std::exception& e) {
        std::puts("exception.");
        std::fprintf(stderr, "nimbrel: the render failed: %s\n", e.what());
        if (*gResult == kResultNoError) {
            *gResult = failureCode(std::current_exception());
        }
    } catch (...) {
        std::puts("exception.");
        if (*gResult == kResultNoError) {
            *gResult = failureCode(std::current_exception());
        }
    }
}
