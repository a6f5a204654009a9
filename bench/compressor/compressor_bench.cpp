// The Compressor's plain pass on a dense 256 × 256 view of 7 levels (the navigator's or a preview
// block's size): Φ, F with the luminance lookup, the cascadic solve with 5 sweeps per level and the
// copy of the window. Reported as window samples per second.

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include "TH1.h"

#include "operators/compressorMapping.h"
#include "operators/solvers/fmgrbgs.h"

namespace {

constexpr int kView = 256;
constexpr int kLevels = 7;

orv::CompressorPyramid viewPyramid()
{
    orv::CompressorPyramid p;
    for (int k = 0; k < kLevels; ++k) {
        const int size = kView >> (kLevels - 1 - k);
        p.emplace_back(vigra::Size2D(kView, kView), vigra::Diff2D(0, 0), vigra::Size2D(kView, kView),
                       vigra::Size2D(size, size), vigra::Rect2D(-2, -2, 2, 2), vigra::Rect2D(0, 0, 0, 0),
                       vigra::Diff2D(1, 1), orv::BorderNone, 0.0, 0.0, 0.3);
        orv::CompressorLevel& l = p.back();
        for (int j = 0; j < l.data.height(); ++j) {
            for (int i = 0; i < l.data.width(); ++i) {
                const double x = double(l.columnMap(i, 0)) / size;
                const double y = double(l.rowMap(0, j)) / size;
                l.data(i, j) = float(6.0 * std::sin(9.0 * x) * std::cos(7.0 * y) + 4.0 * x - 2.0);
            }
        }
    }
    return p;
}

void BM_CompressorPlainPass(benchmark::State& state)
{
    const orv::CompressorPyramid pyramid = viewPyramid();
    TH1D table("contrast_intensity_histogram", "", 100, -10.0, 10.0);
    for (int b = 0; b < 102; ++b) {
        table.SetBinContent(b, std::pow(2.0, -0.005 * b));
    }
    const std::vector<double> factors = orv::compressorContrastFactors(kLevels, true, 2.0, table);
    const std::vector<unsigned> sweeps(kLevels, 5u);
    orv::fmgrbgs_calculate_poles_ = false;
    orv::fmgrbgs_poles_ = orv::compressorPoleList(sweeps);
    vigra::BasicImage<float> out(kView, kView);
    for (auto _ : state) {
        orv::CompressorPyramid U;
        orv::compressorSolve(U, pyramid, 5.0, factors, &table, sweeps, 1);
        orv::compressorWriteView(out, U);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kView * kView);
}
BENCHMARK(BM_CompressorPlainPass)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
