#include <algorithm>
#include <cstdint>
#include <exception>
#include <ios>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/OrvPSImage.h"
#include "image/gamma.h"
#include "tests/image/documentTestSupport.h"

namespace {

using documenttest::DenseLevel;
using documenttest::fillGamma;
using documenttest::HostedDocument;
using Level = orv::PyramidPreviewImage<float>;
using RGBImage = vigra::BasicImage<vigra::RGBValue<float>>;

/// A deterministic document with structure at every scale: a ramp, a checker of 3-pixel cells, and
/// a pseudo-random part.
void fillScene(HostedDocument& host)
{
    host.fill([](int p, int x, int y) {
        const unsigned hash =
            (unsigned(x) * 73856093u) ^ (unsigned(y) * 19349663u) ^ (unsigned(p) * 83492791u);
        return double((x * 2 + y + ((x / 3 + y / 3) % 2) * 90 + int(hash % 61u) + p * 17) % 256);
    });
}

void fillSceneGamma()
{
    // Monotone per channel, never zero, different per channel.
    fillGamma([](int c, int e) { return std::uint16_t(1 + (e / 2) + c * 700); });
}

struct View {
    const char* what;
    vigra::Size2D size;
    vigra::Diff2D offset;
    vigra::Size2D extent;
    int rate;
};

// 150 x 90: levels 5 x 3, 10 x 6, 19 x 12, 38 x 23, 75 x 45, 150 x 90.
const View kViews[] = {
    {"navigator", {19, 12}, {0, 0}, {19, 12}, 8},
    {"preview block", {38, 23}, {9, 4}, {12, 9}, 4},
    {"preview block at the right edge", {75, 45}, {60, 0}, {15, 11}, 2},
    {"render tile at the left edge", {150, 90}, {0, 30}, {40, 30}, 1},
    {"render tile at the bottom right", {150, 90}, {120, 60}, {30, 30}, 1},
};

/// Anchor of virtual sample i of a view of n samples on a level of m positions.
int anchor(int i, int n, int m)
{
    return n == 1 ? 0 : int((std::int64_t(i) * (m - 1)) / (n - 1));
}

// Every stored sample of every level of a view's window equals the reference pyramid, built in the
// test from the document's samples and orv::gamma_, at the stored position; the statistics travel
// with the levels; every anchor of the window is stored; and the colour window holds the document's
// samples at the view's resolution. Faults caught across the document pyramid and the views: wrong
// level sizes, luminance or clamping, overhang replication or wrap, resampling of the coarser levels,
// windows copied from the wrong level or position, the panorama's overhang not reaching the windows,
// colour read at the wrong rate or rectangle.
TEST(OrvPSImageWindowTest, WindowsOfEveryViewMatchADenseReference)
{
    fillSceneGamma();
    HostedDocument host(150, 90, 8);
    fillScene(host);
    for (const char panorama : {char(0), char(1)}) {
        SCOPED_TRACE(panorama ? "panorama" : "no panorama");
        const std::vector<DenseLevel> reference =
            documenttest::referencePyramid(host.document, panorama != 0);
        OrvPSImage image;
        image.panorama(panorama);
        image.zenith(1);
        image.calculatePyramidLevels(vigra::Size2D(150, 90));
        image.populateLogLuminancePyramid();
        ASSERT_EQ(image.pyramid.size(), reference.size());

        for (const View& view : kViews) {
            SCOPED_TRACE(view.what);
            std::vector<Level> levels;
            image.buildPreviewPyramid(levels, view.size, view.offset, view.extent);
            image.populatePreviewPyramid(levels);
            ASSERT_EQ(levels.size(), reference.size());
            for (std::size_t k = 0; k < levels.size(); ++k) {
                SCOPED_TRACE(k);
                const Level& level = levels[k];
                const DenseLevel& dense = reference[k];
                ASSERT_EQ(level.levelSize.x + 1, dense.width);
                ASSERT_EQ(level.levelSize.y + 1, dense.height);
                EXPECT_EQ(level.zenithMean, dense.zenithMean);
                EXPECT_EQ(level.nadirMean, dense.nadirMean);
                EXPECT_EQ(level.meanGradient, dense.meanGradient);
                const std::set<int> columns(&level.columnMap(0, 0),
                                            &level.columnMap(0, 0) + level.columnMap.width());
                const std::set<int> rows(&level.rowMap(0, 0), &level.rowMap(0, 0) + level.rowMap.height());
                for (int i = view.offset.x; i < view.offset.x + view.extent.x; ++i) {
                    ASSERT_EQ(columns.count(anchor(i, view.size.x, dense.width)), 1u) << "sample " << i;
                }
                for (int j = view.offset.y; j < view.offset.y + view.extent.y; ++j) {
                    ASSERT_EQ(rows.count(anchor(j, view.size.y, dense.height)), 1u) << "sample " << j;
                }
                for (int j = 0; j < level.data.height(); ++j) {
                    for (int i = 0; i < level.data.width(); ++i) {
                        const int x = level.columnMap(i, 0);
                        const int y = level.rowMap(0, j);
                        ASSERT_TRUE(panorama || (x >= 0 && x < dense.width)) << "overhang without panorama";
                        ASSERT_EQ(level.data(i, j), dense.at(x, y))
                            << std::hexfloat << level.data(i, j) << " != " << dense.at(x, y) << " at " << x
                            << "," << y;
                    }
                }
            }

            RGBImage out(view.extent.x, view.extent.y);
            image.readImageData(levels, out);
            EXPECT_EQ(host.record().inputRate, view.rate << 16);
            for (int y = 0; y < view.extent.y; ++y) {
                for (int x = 0; x < view.extent.x; ++x) {
                    for (int p = 0; p < 3; ++p) {
                        const int sample = int(host.document.sample(p, (view.offset.x + x) * view.rate,
                                                                    (view.offset.y + y) * view.rate));
                        ASSERT_EQ(out(x, y)[p], float(orv::gamma_[p][sample * 257])) << x << "," << y;
                    }
                }
            }
        }
    }
}

/// What one render tile produces: its filled pyramid and its colour window.
struct TileResult {
    std::vector<Level> levels;
    RGBImage colour;
};

void renderTile(const OrvPSImage& image, int tx, int ty, TileResult& result)
{
    const int tile = 40;
    const int x0 = tx * tile;
    const int y0 = ty * tile;
    const int w = std::min(tile, 150 - x0);
    const int h = std::min(tile, 90 - y0);
    image.buildPreviewPyramid(result.levels, vigra::Size2D(150, 90), vigra::Diff2D(x0, y0),
                              vigra::Size2D(w, h));
    image.populatePreviewPyramid(result.levels);
    result.colour.resize(w, h);
    image.readImageData(result.levels, result.colour);
}

// Render tiles on many threads at once, as the final render runs them: the same pyramids and colour
// windows as one thread, bit for bit, and never two host transfers at once. Faults caught: shared
// scratch state in the pyramid or reader, a host buffer read outside the critical section (another
// tile's plane would show), advanceState entered by two threads.
TEST(OrvPSImageWindowTest, TilesOnManyThreadsMatchOneThread)
{
    fillSceneGamma();
    HostedDocument host(150, 90, 16);
    fillScene(host);
    OrvPSImage image;
    image.panorama(1);
    image.nadir(1);
    image.calculatePyramidLevels(vigra::Size2D(150, 90));
    image.populateLogLuminancePyramid();

    const int columns = 4;
    const int rows = 3;
    const int tiles = columns * rows;
    std::vector<TileResult> single(tiles);
    for (int t = 0; t < tiles; ++t) {
        renderTile(image, t % columns, t / columns, single[std::size_t(t)]);
    }

    const int rounds = 4;
    std::vector<TileResult> parallel(std::size_t(tiles * rounds));
    std::exception_ptr failure;
    const OrvPSImage& shared = image;
#pragma omp parallel for num_threads(8) schedule(dynamic) default(none)                                      \
    shared(parallel, failure, shared, tiles, rounds, columns)
    for (int n = 0; n < tiles * rounds; ++n) {
        try {
            const int t = n % tiles;
            renderTile(shared, t % columns, t / columns, parallel[std::size_t(n)]);
        } catch (...) {
#pragma omp critical(testFailure)
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }

    EXPECT_EQ(host.log().concurrentTransfers(), 0);
    EXPECT_EQ(host.log().count("advanceState"), 3 * tiles * (rounds + 1));
    for (int n = 0; n < tiles * rounds; ++n) {
        SCOPED_TRACE(n);
        const TileResult& one = single[std::size_t(n % tiles)];
        const TileResult& many = parallel[std::size_t(n)];
        ASSERT_EQ(many.levels.size(), one.levels.size());
        for (std::size_t k = 0; k < one.levels.size(); ++k) {
            ASSERT_EQ(many.levels[k].data.size(), one.levels[k].data.size());
            ASSERT_TRUE(
                std::equal(one.levels[k].data.begin(), one.levels[k].data.end(), many.levels[k].data.begin()))
                << "level " << k;
        }
        ASSERT_EQ(many.colour.size(), one.colour.size());
        ASSERT_TRUE(std::equal(one.colour.begin(), one.colour.end(), many.colour.begin()));
    }
}

} // namespace
