// The dialog's recomputations on a synthesised 24-megapixel document (6000 × 4000, 16 bits) with the
// 655 × 655 preview at zoom 1:
// - the full update after a parameter change of the active operator (navigator tone-map, preview
//   tone-map, both colour stages), per operator, on teams of 1, 8 and all processors;
// - its parts for the Compressor (navigator pass, preview blocks, colour stages);
// - a pan: the preview window moved, re-read from the host, tone-mapped and staged.
// Team sizes are set through the calling thread's processor affinity, which the controller's team
// size follows (orv::get_num_procs()); the team's other threads are not pinned. After the runs a table gives
// the milliseconds and the parallel efficiency T1 / (n · Tn). Needs a display (xvfb-run -a).

#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <benchmark/benchmark.h>

#include "host/Document.h"
#include "host/Session.h"
#include "image/utilities/platformUtilities.h"
#include "operators/NimbrelUI.h"
#include "platform/hostapi/HostInterface.h"
#include "plugin/nimbrel_plugin.h"
#include "plugin/previewPipeline.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"

// Last: the X headers define macros (None, Bool) that clash with names above.
#include <FL/x.H>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

/// The document, its host session and a ready controller, built once.
struct Scene {
    nimbrel::host::Document document{kWidth, kHeight, 16};
    std::unique_ptr<nimbrel::host::Session> session;
    std::int16_t result = 0;
    std::unique_ptr<nimbrel_plugin> controller;

    Scene()
    {
        for (int p = 0; p < 3; ++p) {
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const double v = 0.5 + 0.45 * std::sin(0.0031 * x + 0.7 * p) * std::cos(0.0047 * y) +
                                     0.05 * std::sin(0.9 * x + 1.3 * y);
                    document.setSample(p, x, y, std::round(std::pow(v, 3.0) * 32768.0));
                }
            }
        }
        session = std::make_unique<nimbrel::host::Session>(document);
        session->bigDocument().PluginUsing32BitCoordinates = 1;
        gFilterRecord = &session->record();
        sPSChannelPortsSuite = &session->channelPorts();
        gResult = &result;
        controller = std::make_unique<nimbrel_plugin>();
        controller->init();
        controller->updatePyramids();
        controller->tonemapNavigator();
        controller->tonemapPreview();
        controller->finaliseNavigator();
        controller->finalisePreview();
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

std::vector<int> teamSizes()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    const int all = CPU_COUNT(&set);
    std::vector<int> sizes = {1};
    if (all > 8) {
        sizes.push_back(8);
    }
    if (all > 1) {
        sizes.push_back(all);
    }
    return sizes;
}

/// Restricts the process to its first n processors for as long as it lives.
class Processors {
public:
    explicit Processors(int n)
    {
        sched_getaffinity(0, sizeof saved, &saved);
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < n; ++cpu) {
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        }
        sched_setaffinity(0, sizeof set, &set);
    }
    ~Processors() { sched_setaffinity(0, sizeof saved, &saved); }

private:
    cpu_set_t saved;
};

const char* operatorName(int panel)
{
    return panel == NimbrelUI::Simplex ? "Simplex" : panel == NimbrelUI::Receptor ? "Receptor" : "Compressor";
}

void BM_FullUpdate(benchmark::State& state)
{
    nimbrel_plugin& c = *scene().controller;
    c.operatorSwitch->panel(NimbrelUI::Panel(state.range(0)));
    const Processors team(int(state.range(1)));
    c.tonemap();
    for (auto _ : state) {
        c.tonemap();
    }
    state.counters["threads"] = double(orv::get_num_procs());
    state.SetLabel(operatorName(int(state.range(0))));
}

/// The parts of the full update: 0 the navigator pass (host thread, with the operators' updates),
/// 1 the preview blocks, 2 both colour stages.
void BM_Parts(benchmark::State& state)
{
    nimbrel_plugin& c = *scene().controller;
    c.operatorSwitch->panel(NimbrelUI::Panel(state.range(0)));
    const Processors team(int(state.range(2)));
    c.tonemap();
    for (auto _ : state) {
        switch (state.range(1)) {
        case 0:
            c.tonemapNavigator();
            break;
        case 1:
            c.tonemapPreview();
            break;
        default:
            c.finaliseNavigator();
            c.finalisePreview();
            break;
        }
    }
    static const char* const parts[] = {"navigator pass", "preview blocks", "colour stages"};
    state.SetLabel(std::string(operatorName(int(state.range(0)))) + " " + parts[state.range(1)]);
}

/// The work the block layout of a team of n adds: the preview's blocks for n members, all computed on
/// one processor (run with OMP_THREAD_LIMIT=1 for that: the affinity only pins the calling thread).
/// Each block solves with its own margins on every level, so more blocks mean more samples.
void BM_BlockLayoutOnOneProcessor(benchmark::State& state)
{
    nimbrel_plugin& c = *scene().controller;
    c.operatorSwitch->panel(NimbrelUI::Panel(state.range(0)));
    const Processors one(1);
    c.tonemap();
    const orv::PyramidPreviewImage<float>& level = c.previewPyramid.front();
    const orv::preview::Window window{vigra::Size2D(level.viewSize.x + 1, level.viewSize.y + 1),
                                      level.viewOffset,
                                      vigra::Size2D(level.viewExtent.x + 1, level.viewExtent.y + 1)};
    vigra::BasicImage<float> out;
    for (auto _ : state) {
        orv::preview::tonemapBlocks(c.psImage, *c.operatorSwitch, window, int(state.range(1)), out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::string(operatorName(int(state.range(0)))) + " layout of " +
                   std::to_string(state.range(1)));
}

void BM_Pan(benchmark::State& state)
{
    nimbrel_plugin& c = *scene().controller;
    c.operatorSwitch->panel(NimbrelUI::Panel(state.range(0)));
    const Processors team(int(state.range(1)));
    c.tonemap();
    const int saved = Fl::e_number;
    Fl::e_number = FL_RELEASE;
    bool right = false;
    for (auto _ : state) {
        right = !right;
        c.navigatorView->selection.left = right ? 0.5 : 0.2;
        c.navigatorView->sig_selectionDone.emit();
    }
    Fl::e_number = saved;
    state.SetLabel(operatorName(int(state.range(0))));
}

void teams(benchmark::internal::Benchmark* b, const std::vector<int>& first)
{
    for (int f : first) {
        for (int n : teamSizes()) {
            b->Args({f, n});
        }
    }
}

BENCHMARK(BM_FullUpdate)
    ->Apply([](benchmark::internal::Benchmark* b) {
        teams(b, {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Parts)
    ->Apply([](benchmark::internal::Benchmark* b) {
        for (int panel : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
            for (int part : {0, 1, 2}) {
                for (int n : teamSizes()) {
                    b->Args({panel, part, n});
                }
            }
        }
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
/// For comparison, a layout the dialog does not use: n strips of whole rows, one after the other on
/// one thread. Fewer margins than n × n blocks.
void BM_RowStripsOnOneThread(benchmark::State& state)
{
    nimbrel_plugin& c = *scene().controller;
    c.operatorSwitch->panel(NimbrelUI::Panel(state.range(0)));
    c.tonemap();
    const orv::PyramidPreviewImage<float>& level = c.previewPyramid.front();
    const vigra::Size2D grid(level.viewSize.x + 1, level.viewSize.y + 1);
    const vigra::Size2D extent(level.viewExtent.x + 1, level.viewExtent.y + 1);
    const int n = int(state.range(1));
    const int rows = extent.y / n + 1;
    vigra::BasicImage<float> out;
    for (auto _ : state) {
        for (int y = 0; y < extent.y; y += rows) {
            const orv::preview::Window strip{grid, level.viewOffset + vigra::Diff2D(0, y),
                                             vigra::Size2D(extent.x, std::min(rows, extent.y - y))};
            orv::preview::tonemapBlocks(c.psImage, *c.operatorSwitch, strip, 1, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetLabel(std::string(operatorName(int(state.range(0)))) + " " + std::to_string(n) + " strips");
}

BENCHMARK(BM_RowStripsOnOneThread)
    ->Apply([](benchmark::internal::Benchmark* b) { teams(b, {NimbrelUI::Compressor}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_BlockLayoutOnOneProcessor)
    ->Apply([](benchmark::internal::Benchmark* b) { teams(b, {NimbrelUI::Compressor}); })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_Pan)
    ->Apply([](benchmark::internal::Benchmark* b) {
        teams(b, {NimbrelUI::Simplex, NimbrelUI::Compressor});
    })
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The console output, plus the real time of every run kept for the efficiency table.
class Collector : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                milliseconds[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> milliseconds;
};

void printEfficiency(const Collector& collector)
{
    std::printf("\n%-40s %10s %12s\n", "run", "ms", "efficiency");
    for (const auto& [name, ms] : collector.milliseconds) {
        // Names end in /<first>/<threads>/real_time.
        const std::size_t cut = name.rfind("/real_time");
        const std::string base = name.substr(0, cut);
        const std::size_t slash = base.rfind('/');
        const int threads = std::stoi(base.substr(slash + 1));
        const auto one = collector.milliseconds.find(base.substr(0, slash) + "/1/real_time");
        if (one != collector.milliseconds.end() && threads > 1 &&
            (base.rfind("BM_BlockLayout", 0) == 0 || base.rfind("BM_RowStrips", 0) == 0)) {
            std::printf("%-40s %10.1f %9.2f (work of the layout over one block)\n", base.c_str(), ms,
                        ms / one->second);
        } else if (one != collector.milliseconds.end() && threads > 1) {
            std::printf("%-40s %10.1f %12.2f\n", base.c_str(), ms, one->second / (threads * ms));
        } else {
            std::printf("%-40s %10.1f %12s\n", base.c_str(), ms, "-");
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The controller reads and may write its preferences and the display-profile cache: a private
    // home for the run.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("nimbrel-bench-preview-" + std::to_string(::getpid()));
    std::filesystem::create_directories(home / "cache");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    fl_open_display();
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    printEfficiency(collector);
    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    return 0;
}
