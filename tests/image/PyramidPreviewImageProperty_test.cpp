#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/PyramidPreviewImage.h"
#include "image/PyramidPreviewImageIterator.h"
#include "tests/image/pyramidTestLevels.h"

namespace {

using pyramidtest::Axis;
using pyramidtest::documentLevel;
using pyramidtest::Level;
using pyramidtest::makeLevel;

std::int64_t floorDiv(std::int64_t a, std::int64_t b)
{
    std::int64_t q = a / b;
    if (a % b != 0 && ((a < 0) != (b < 0))) {
        q -= 1;
    }
    return q;
}

/// The anchor of virtual sample i, straight from its definition (one division per sample).
int anchorOf(const Axis& a, std::int64_t i)
{
    if (a.view == 1 || a.level == 1) {
        return 0;
    }
    return int(floorDiv(i * (a.level - 1), a.view - 1));
}

/// Every position of the union of the anchors' neighbourhoods within [lo, hi]; a single-sample view or
/// level stores consecutive positions.
std::set<int> unionWithin(const Axis& a, int lo, int hi)
{
    std::set<int> positions;
    if (a.view == 1 || a.level == 1) {
        for (int p = lo; p <= hi; ++p) {
            positions.insert(p);
        }
        return positions;
    }
    const std::int64_t S = a.view - 1;
    const std::int64_t L = a.level - 1;
    const std::int64_t first = floorDiv(std::int64_t(lo - a.halfWidth - 1) * S, L) - 2;
    const std::int64_t last = floorDiv(std::int64_t(hi + a.halfWidth + 1) * S, L) + 2;
    for (std::int64_t i = first; i <= last; ++i) {
        const int anchor = anchorOf(a, i);
        for (int p = anchor - a.halfWidth; p <= anchor + a.halfWidth; ++p) {
            if (p >= lo && p <= hi) {
                positions.insert(p);
            }
        }
    }
    return positions;
}

std::string describe(const Axis& a)
{
    std::ostringstream out;
    out << "view " << a.view << " window " << a.offset << "+" << a.extent << " level " << a.level
        << " margin " << a.marginLo << ".." << a.marginHi << " overhang " << a.overhangLo << ".."
        << a.overhangHi << " half-width " << a.halfWidth;
    return out.str();
}

Axis randomAxis(std::mt19937& random, int overhangLimit)
{
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    Axis a{};
    a.view = uniform(1, 5) == 1 ? uniform(1, 3) : uniform(2, 60);
    a.level = uniform(1, 6) == 1 ? uniform(1, 3) : uniform(2, 150);
    a.extent = uniform(1, a.view);
    a.offset = uniform(0, a.view - a.extent);
    a.marginLo = -uniform(0, 12);
    a.marginHi = uniform(0, 12);
    a.overhangLo = -uniform(0, overhangLimit);
    a.overhangHi = uniform(0, overhangLimit);
    a.halfWidth = uniform(0, 2);
    return a;
}

/// Checks one axis of a level against its definition; `positions` and `runs` are that axis's fields.
void checkAxis(const Axis& a, const std::vector<int>& positions, const std::vector<std::pair<int, int>>& runs,
               int usedLo, int usedHi)
{
    SCOPED_TRACE(describe(a));
    ASSERT_FALSE(positions.empty());
    const int n = int(positions.size());

    // Stored positions strictly increase and stay inside the overhang.
    for (int k = 1; k < n; ++k) {
        ASSERT_LT(positions[std::size_t(k - 1)], positions[std::size_t(k)]);
    }
    EXPECT_GE(positions.front(), a.overhangLo);
    EXPECT_LE(positions.back(), a.level - 1 + a.overhangHi);

    // Runs cover 0..n exactly, are dense inside and break exactly at gaps.
    ASSERT_FALSE(runs.empty());
    EXPECT_EQ(runs.front().first, 0);
    EXPECT_EQ(runs.back().second, n);
    for (std::size_t r = 0; r < runs.size(); ++r) {
        ASSERT_LT(runs[r].first, runs[r].second);
        if (r > 0) {
            ASSERT_EQ(runs[r].first, runs[r - 1].second);
            EXPECT_GT(positions[std::size_t(runs[r].first)], positions[std::size_t(runs[r].first - 1)] + 1);
        }
        for (int k = runs[r].first + 1; k < runs[r].second; ++k) {
            EXPECT_EQ(positions[std::size_t(k)], positions[std::size_t(k - 1)] + 1);
        }
    }

    // The stored positions are the walk's union between the first and the last stored one.
    const std::set<int> expected = unionWithin(a, positions.front(), positions.back());
    EXPECT_EQ(std::vector<int>(expected.begin(), expected.end()), positions);

    // Every window anchor is stored; the margins are walk steps from the window's end anchors.
    for (int i = a.offset; i < a.offset + a.extent; ++i) {
        EXPECT_TRUE(std::binary_search(positions.begin(), positions.end(), anchorOf(a, i))) << "sample " << i;
    }
    EXPECT_LE(usedLo, 0);
    EXPECT_GE(usedHi, 0);
    ASSERT_LT(-usedLo, n);
    EXPECT_EQ(positions[std::size_t(-usedLo)], anchorOf(a, a.offset));
    EXPECT_EQ(positions[std::size_t(n - 1 - usedHi)], anchorOf(a, a.offset + a.extent - 1));
    if (a.marginLo < 0) {
        EXPECT_GE(usedLo, a.marginLo);
    }
    if (a.marginHi > 0) {
        EXPECT_LE(usedHi, a.marginHi);
    }
    // A margin falls short only where the next walk step would leave the overhang.
    if (usedLo > std::min(a.marginLo, 0)) {
        const std::set<int> below =
            unionWithin(a, positions.front() - 3 * a.halfWidth - 200, positions.front() - 1);
        EXPECT_TRUE(below.empty() || *below.rbegin() < a.overhangLo);
    }
    if (usedHi < std::max(a.marginHi, 0)) {
        const std::set<int> above =
            unionWithin(a, positions.back() + 1, positions.back() + 3 * a.halfWidth + 200);
        EXPECT_TRUE(above.empty() || *above.begin() > a.level - 1 + a.overhangHi);
    }
}

TEST(PyramidPreviewImagePropertyTest, RandomViewsAndWindowsStoreTheWalkAndCopySparsely)
{
    std::mt19937 random(20240611u);
    for (int trial = 0; trial < 400; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        const Axis x = randomAxis(random, 10);
        const Axis y = randomAxis(random, 0);
        const orv::BorderCondition border = orv::BorderCondition(trial % 4);
        Level level = makeLevel(x, y, border);

        const std::vector<int> columns = pyramidtest::columnPositions(level);
        const std::vector<int> rows = pyramidtest::rowPositions(level);
        checkAxis(x, columns, level.columnRuns, level.marginUsed.left(), level.marginUsed.right());
        checkAxis(y, rows, level.rowRuns, level.marginUsed.top(), level.marginUsed.bottom());
        ASSERT_EQ(level.data.width(), std::ptrdiff_t(columns.size()));
        ASSERT_EQ(level.data.height(), std::ptrdiff_t(rows.size()));

        int bits = int(border);
        if (y.marginLo == level.marginUsed.top()) {
            bits &= ~1;
        }
        if (y.marginHi == level.marginUsed.bottom()) {
            bits &= ~2;
        }
        EXPECT_EQ(int(level.borderCondition), bits);

        // The column walk runs both ways over the stored columns.
        orv::PPI<int>::IntervalIterator walk = level.right<int>(0);
        for (std::size_t k = columns.size(); k-- > 0;) {
            ASSERT_EQ(walk.position(), columns[k]);
            --walk;
        }
        EXPECT_EQ(level.right<int>(0) - level.left<int>(0), 0); // both counters start at 0
        orv::PPI<int>::IntervalIterator forward = level.left<int>(5);
        forward += std::ptrdiff_t(columns.size()) - 1;
        EXPECT_EQ(forward.position(), columns.back() + 5);

        // A sparse copy from a dense document level of the same size equals that level at the stored
        // positions.
        Level document = documentLevel(x.level, y.level);
        const int bx = std::min(x.level, 10);
        if (x.overhangLo >= -bx && x.overhangHi <= bx) {
            for (int j = 0; j < document.data.height(); ++j) {
                for (int k = 0; k < document.data.width(); ++k) {
                    document.data(k, j) = float(1000 * document.rowMap(0, j) + document.columnMap(k, 0));
                }
            }
            orv::sparseCopy(level, document);
            for (int j = 0; j < level.data.height(); ++j) {
                for (int k = 0; k < level.data.width(); ++k) {
                    ASSERT_EQ(level.data(k, j), float(1000 * rows[std::size_t(j)] + columns[std::size_t(k)]));
                }
            }
        }
    }
}

TEST(PyramidPreviewImagePropertyTest, ResamplingWindowedPyramidsKeepsConstantsAndStaysInBounds)
{
    // Levels of one view at random resolutions, none of them necessarily the view's own: every pair
    // resamples either way without reading outside the stored samples, and a constant stays exact.
    std::mt19937 random(7u);
    auto uniform = [&random](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE("trial " + std::to_string(trial));
        Axis x = randomAxis(random, 10);
        Axis y = randomAxis(random, 0);
        Axis x2 = x;
        Axis y2 = y;
        x2.level = uniform(1, 5) == 1 ? x.level : uniform(1, 150);
        y2.level = uniform(1, 5) == 1 ? y.level : uniform(1, 150);
        const Level a = makeLevel(x, y);
        Level source = a;
        for (float& v : source.data) {
            v = -3.75f;
        }
        Level destination = makeLevel(x2, y2);
        destination.interpolate(source, false);
        for (float v : destination.data) {
            ASSERT_EQ(v, -3.75f);
        }
        Level back = a;
        back.interpolate(destination, trial % 2 == 0);
        for (float v : back.data) {
            ASSERT_TRUE(v == -3.75f || v == 0.0f);
        }
    }
}

TEST(PyramidPreviewImagePropertyTest, PyramidWithoutALevelAtTheViewsResolution)
{
    // A 16 × 16 view over a pyramid of 5, 9, 17 and 33 positions per side (no level of 16), as a preview
    // zoomed out past the pyramid: every level is built, and resampling up and down the pyramid reads a
    // ramp back without leaving any level's samples.
    std::vector<Level> pyramid;
    for (const int size : {5, 9, 17, 33}) {
        const int b = std::min(size, 10);
        pyramid.push_back(
            makeLevel(Axis{16, 4, 8, size, -b, b, 0, 0, 1}, Axis{16, 4, 8, size, -b, b, 0, 0, 1}));
    }
    Level& finest = pyramid.back();
    for (int j = 0; j < finest.data.height(); ++j) {
        for (int k = 0; k < finest.data.width(); ++k) {
            finest.data(k, j) = float(finest.columnMap(k, 0) + finest.rowMap(0, j));
        }
    }
    for (std::size_t l = pyramid.size() - 1; l > 0; --l) {
        pyramid[l - 1].interpolate(pyramid[l], false);
    }
    for (std::size_t l = 1; l < pyramid.size(); ++l) {
        Level up = pyramid[l];
        up.interpolate(pyramid[l - 1], false);
        for (float v : up.data) {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, -2.0f);
            ASSERT_LE(v, 66.0f);
        }
    }
    for (const Level& level : pyramid) {
        // Sums of positions of the finest level, scaled to this level: between the corners' values.
        for (float v : level.data) {
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, -2.0f);
            ASSERT_LE(v, 66.0f);
        }
    }
}

} // namespace
