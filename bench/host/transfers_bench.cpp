// The host's pixel transfers for one 300 × 300 tile of a 32-bit document, as a plug-in makes them
// inside its critical section: the three channels written from an interleaved buffer (colBits = 3 ×
// depth), each read back densely, and one plane handed over through advanceState's input buffer.

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "host/ChannelPorts.h"
#include "host/Document.h"

namespace {

constexpr int kTile = 300;

void BM_WriteInterleavedTile(benchmark::State& state)
{
    nimbrel::host::Document doc(6000, 4000, 32);
    std::vector<float> tile(std::size_t(kTile) * kTile * 3, 0.5f);
    const Rect32 where{1000, 2000, 1000 + kTile, 2000 + kTile};
    for (auto _ : state) {
        for (int c = 0; c < 3; ++c) {
            PixelMemoryDesc memory{tile.data(), kTile * 3 * 32, 3 * 32, c * 32, 32};
            benchmark::DoNotOptimize(nimbrel::host::transferPixels(doc, c, where, memory, false));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WriteInterleavedTile)->Unit(benchmark::kMicrosecond);

void BM_ReadDenseTile(benchmark::State& state)
{
    nimbrel::host::Document doc(6000, 4000, 32);
    std::vector<float> plane(std::size_t(kTile) * kTile);
    const Rect32 where{1000, 2000, 1000 + kTile, 2000 + kTile};
    for (auto _ : state) {
        for (int c = 0; c < 3; ++c) {
            PixelMemoryDesc memory{plane.data(), kTile * 32, 32, 0, 32};
            benchmark::DoNotOptimize(nimbrel::host::transferPixels(doc, c, where, memory, true));
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReadDenseTile)->Unit(benchmark::kMicrosecond);

void BM_InputBufferTile(benchmark::State& state)
{
    nimbrel::host::Document doc(6000, 4000, 32);
    nimbrel::host::InputBuffer buffer;
    const Rect32 where{1000, 2000, 1000 + kTile, 2000 + kTile};
    for (auto _ : state) {
        benchmark::DoNotOptimize(nimbrel::host::fillInput(doc, 3, where, 1, 1, 1 << 16, 255, buffer));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InputBufferTile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
