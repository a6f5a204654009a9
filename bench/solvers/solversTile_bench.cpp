// One 300 × 300 render tile of a 6000 × 4000 document: the tile's pyramid window is built and filled from
// the document's levels, then gradient magnitudes, attenuation, divergences and the cascadic solve with
// 5 sweeps per level run on it. Reported as tile samples per second.

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "image/PyramidPreviewImage.h"
#include "operators/solvers/gdhdrc.h"

namespace {

using Level = orv::PyramidPreviewImage<float>;

constexpr int kDocumentWidth = 6000;
constexpr int kDocumentHeight = 4000;
constexpr int kTile = 300;
constexpr unsigned kSweepsPerLevel = 5;

// Edge replication into the overhang columns, as the document image fills them without the panorama
// option.
void replicateOverhang(Level& level)
{
    const int w = level.data.width();
    for (int j = 0; j < level.data.height(); ++j) {
        int first = 0;
        while (first < w && level.columnMap(first, 0) < 0) {
            ++first;
        }
        int last = w - 1;
        while (last >= 0 && level.columnMap(last, 0) > level.levelSize.x) {
            --last;
        }
        for (int k = 0; k < first; ++k) {
            level.data(k, j) = level.data(first, j);
        }
        for (int k = last + 1; k < w; ++k) {
            level.data(k, j) = level.data(last, j);
        }
    }
}

Level documentLevel(int w, int h)
{
    const int bx = std::min(w, 10);
    const int by = std::min(h, 10);
    return Level(vigra::Size2D(w, h), vigra::Diff2D(0, 0), vigra::Size2D(w, h), vigra::Size2D(w, h),
                 vigra::Rect2D(-bx, -by, bx, by), vigra::Rect2D(-bx, 0, bx, 0), vigra::Diff2D(1, 1),
                 orv::BorderNone, 0.0, 0.0, 0.0);
}

// A seeded synthetic scene in log2 luminance: a sky 10 stops above a dark ground, sun-lit blobs and
// deep shadows, fine texture: well over 16 stops from the darkest shadow to the brightest highlight.
void synthesise(Level& level)
{
    std::mt19937 random(20240611u);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Blob {
        float x, y, r, ev;
    };
    std::vector<Blob> blobs;
    for (int i = 0; i < 40; ++i) {
        blobs.push_back({unit(random) * float(kDocumentWidth), unit(random) * float(kDocumentHeight),
                         50.0f + 400.0f * unit(random), -8.0f + 16.0f * unit(random)});
    }
    for (int j = 0; j < level.data.height(); ++j) {
        const float y = float(level.rowMap(0, j));
        const float sky = y < 0.4f * float(kDocumentHeight) ? 6.0f : -4.0f;
        for (int k = 0; k < level.data.width(); ++k) {
            const float x = float(std::clamp(level.columnMap(k, 0), 0, kDocumentWidth - 1));
            float ev = sky + 0.5f * std::sin(0.05f * x) * std::cos(0.03f * y);
            for (const Blob& b : blobs) {
                const float dx = x - b.x;
                const float dy = y - b.y;
                if (dx * dx + dy * dy < b.r * b.r) {
                    ev += b.ev;
                }
            }
            level.data(k, j) = ev;
        }
    }
}

// The document pyramid, coarsest first: halved with rounding up until the shorter side is at most 4.
const std::vector<Level>& documentPyramid()
{
    static const std::vector<Level> pyramid = [] {
        std::vector<Level> levels;
        int w = kDocumentWidth;
        int h = kDocumentHeight;
        int m = std::min(w, h);
        for (;;) {
            levels.insert(levels.begin(), documentLevel(w, h));
            if (m <= 4) {
                break;
            }
            m = (m + 1) / 2;
            w = (w + 1) / 2;
            h = (h + 1) / 2;
        }
        synthesise(levels.back());
        for (std::size_t k = levels.size() - 1; k > 0; --k) {
            levels[k - 1].interpolate(levels[k], false);
            replicateOverhang(levels[k - 1]);
        }
        return levels;
    }();
    return pyramid;
}

// The tile's window on every level, filled from the document level at the stored positions.
std::vector<Level> tilePyramid(const std::vector<Level>& document, const vigra::Diff2D& origin)
{
    std::vector<Level> pyramid;
    pyramid.reserve(document.size());
    for (const Level& d : document) {
        pyramid.emplace_back(vigra::Size2D(kDocumentWidth, kDocumentHeight), origin,
                             vigra::Size2D(kTile, kTile), vigra::Size2D(d.levelSize.x + 1, d.levelSize.y + 1),
                             d.margin, vigra::Rect2D(0, 0, 0, 0), d.halfWidth, orv::BorderNone, d.zenithMean,
                             d.nadirMean, d.meanGradient);
        Level& t = pyramid.back();
        const int shift = -d.overhang.left();
        for (int j = 0; j < t.data.height(); ++j) {
            const int row = t.rowMap(0, j);
            for (int k = 0; k < t.data.width(); ++k) {
                t.data(k, j) = d.data(t.columnMap(k, 0) + shift, row);
            }
        }
    }
    return pyramid;
}

void BM_RenderTileSolve(benchmark::State& state)
{
    const std::vector<Level>& document = documentPyramid();
    const std::vector<unsigned> sweeps(document.size(), kSweepsPerLevel);
    const vigra::Diff2D origin(2700, 1800);
    for (auto _ : state) {
        const std::vector<Level> pyramid = tilePyramid(document, origin);
        std::vector<Level> f;
        f.reserve(pyramid.size());
        for (const Level& h : pyramid) {
            Level g = h;
            orv::gdhdrcGradMagnitude(h, g);
            // Attenuation of the larger gradients, the shape the operator gives it.
            Level phi = g;
            for (float& s : phi.data) {
                s = s > 0.1f ? static_cast<float>(std::pow(double(s) / 0.1, -0.1)) : 1.0f;
            }
            Level rhs = phi;
            orv::gdhdrcBuildF(h, phi, rhs);
            f.push_back(std::move(rhs));
        }
        std::vector<Level> u;
        orv::gdhdrcSolvePoisson(f, u, 2, sweeps, 1);
        benchmark::DoNotOptimize(u.back().data.data());
    }
    state.counters["samples"] =
        benchmark::Counter(double(kTile) * double(kTile), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_RenderTileSolve)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
