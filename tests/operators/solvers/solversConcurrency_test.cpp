/*
 * Checks that Poisson solves of separate image tiles, run on several threads at once, give the
 * same samples as on one thread. Each solve builds its own pyramid and working levels, but all of
 * them share the global pole list. A whole-image solve therefore fills that list first with the
 * recording switch on, and the switch goes off before the reference tiles are solved and the
 * threads start. The workers then repeat the tile solves, and their results are compared with the
 * references.
 */
#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "operators/solvers/fmgrbgs.h"
#include "operators/solvers/gdhdrc.h"
#include "tests/operators/solvers/solverFixtures.h"

namespace {

using solvertest::Level;

const int kViewWidth = 48;
const int kViewHeight = 40;
// One entry per pyramid level. The test also sizes the pole list from it, with five slots per pole
// to match the five sweeps.
const std::vector<unsigned> kSweeps = {5, 5, 5};

// A windowed pyramid of a 48 × 40 panorama with both poles, three levels, filled from a smooth field.
std::vector<Level> windowPyramid(const vigra::Diff2D& offset, const vigra::Size2D& extent)
{
    std::vector<Level> pyramid;
    // Coarsest first, 12 × 10, 24 × 20, then 48 × 40, so that back() is the finest level.
    for (const int divisor : {4, 2, 1}) {
        const int w = kViewWidth / divisor;
        const int h = kViewHeight / divisor;
        pyramid.emplace_back(vigra::Size2D(kViewWidth, kViewHeight), offset, extent, vigra::Size2D(w, h),
                             vigra::Rect2D(-4, -4, 4, 4), vigra::Rect2D(0, 0, 0, 0), vigra::Diff2D(1, 1),
                             orv::BorderZenithNadir, 2.0, -1.0, 0.5);
        // Positions are divided by the level size, so each level samples the same field: column 3
        // of 12 and column 12 of 48 both give u = 0.25.
        solvertest::fillByPosition(pyramid.back(), [w, h](int x, int y) {
            const float u = float(x) / float(w);
            const float v = float(y) / float(h);
            return 4.0f * std::sin(6.0f * u) * std::cos(5.0f * v) + 3.0f * v;
        });
    }
    return pyramid;
}

// Gradient, attenuation, divergence and solve, as the operator chains them; the finest solution level.
Level solve(const std::vector<Level>& pyramid)
{
    std::vector<Level> f;
    for (const Level& h : pyramid) {
        Level g = h;
        orv::gdhdrcGradMagnitude(h, g);
        Level phi = g;
        for (float& s : phi.data) {
            // A sample of 0 gives 1 and a sample of 3 gives 0.25.
            s = 1.0f / (1.0f + s);
        }
        Level level = phi;
        orv::gdhdrcBuildF(h, phi, level);
        f.push_back(level);
    }
    std::vector<Level> u;
    orv::gdhdrcSolvePoisson(f, u, 2, kSweeps, 1);
    return u.back();
}

std::vector<std::pair<vigra::Diff2D, vigra::Size2D>> tiles()
{
    std::vector<std::pair<vigra::Diff2D, vigra::Size2D>> out;
    // Steps equal to the tile size cover the view without overlap: 3 columns by 2 rows, six tiles.
    for (int y = 0; y < kViewHeight; y += 20) {
        for (int x = 0; x < kViewWidth; x += 16) {
            out.emplace_back(vigra::Diff2D(x, y), vigra::Size2D(16, 20));
        }
    }
    return out;
}

bool sameBits(const Level& a, const Level& b)
{
    if (a.data.width() != b.data.width() || a.data.height() != b.data.height()) {
        return false;
    }
    for (int j = 0; j < a.data.height(); ++j) {
        for (int k = 0; k < a.data.width(); ++k) {
            const float x = a.data(k, j);
            const float y = b.data(k, j);
            // NaN never equals itself, so a NaN on both sides has to be accepted separately.
            if (!(x == y || (std::isnan(x) && std::isnan(y)))) {
                return false;
            }
        }
    }
    return true;
}

// Worker threads that build and solve their own tile pyramids at once, reading the pole list that a
// whole-image pass recorded on this thread, give the bits of a one-thread run. A solve that kept state
// between calls, wrote the list without the switch, or shared scratch storage differs or trips the
// sanitizers.
TEST(SolversConcurrencyTest, ThreadsGiveTheBitsOfOneThread)
{
    orv::fmgrbgs_poles_.assign(
        kSweeps.size(), orv::FmgrbgsPole{std::vector<double>(5, 0.0), 0.0, std::vector<double>(5, 0.0), 0.0});
    orv::fmgrbgs_calculate_poles_ = true;
    solve(windowPyramid(vigra::Diff2D(0, 0), vigra::Size2D(kViewWidth, kViewHeight)));
    orv::fmgrbgs_calculate_poles_ = false;
    const std::vector<orv::FmgrbgsPole> recorded = orv::fmgrbgs_poles_;
    // The slots started at zero, so a non-zero last sweep shows that the recording pass really
    // wrote the list.
    ASSERT_NE(recorded.back().zenithBySweep[4], 0.0);

    const auto windows = tiles();
    std::vector<Level> reference;
    for (const auto& w : windows) {
        reference.push_back(solve(windowPyramid(w.first, w.second)));
    }

    const int threadCount = 6;
    const int rounds = 3;
    // Each thread writes only its own inner vector; vector<bool> packs its bits, so threads
    // sharing one would race even on different elements.
    std::vector<std::vector<bool>> same(threadCount, std::vector<bool>(windows.size() * rounds, false));
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back([t, &windows, &same, &reference] {
            for (std::size_t i = 0; i < windows.size() * rounds; ++i) {
                // Thread t starts at tile t, so the threads work on different tiles at the same
                // moment; thread 2 at i = 5 takes tile 1.
                const std::size_t w = (i + std::size_t(t)) % windows.size();
                const Level result = solve(windowPyramid(windows[w].first, windows[w].second));
                same[t][i] = sameBits(result, reference[w]);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < threadCount; ++t) {
        for (std::size_t i = 0; i < same[t].size(); ++i) {
            EXPECT_TRUE(same[t][i]) << "thread " << t << ", solve " << i;
        }
    }
    for (std::size_t l = 0; l < recorded.size(); ++l) {
        EXPECT_EQ(orv::fmgrbgs_poles_[l].zenithBySweep, recorded[l].zenithBySweep);
        EXPECT_EQ(orv::fmgrbgs_poles_[l].nadirBySweep, recorded[l].nadirBySweep);
    }
    orv::fmgrbgs_poles_.clear();
}

} // namespace
