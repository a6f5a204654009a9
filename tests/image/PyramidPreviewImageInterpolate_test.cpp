#include <algorithm>
#include <ios>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "image/PyramidPreviewImage.h"
#include "image/utilities/OrvException.h"
#include "tests/image/pyramidTestLevels.h"

namespace {

using pyramidtest::Axis;
using pyramidtest::documentLevel;
using pyramidtest::kPlainAxis;
using pyramidtest::Level;
using pyramidtest::makeLevel;

/// Fills every stored sample with base + (its position on the resampled axis).
void fillByPosition(Level& level, bool columns, double base)
{
    for (int j = 0; j < level.data.height(); ++j) {
        for (int k = 0; k < level.data.width(); ++k) {
            const int p = columns ? level.columnMap(k, 0) : level.rowMap(0, j);
            level.data(k, j) = static_cast<float>(base + double(p));
        }
    }
}

struct LineCase {
    const char* what;
    Axis source;
    Axis destination;
    double base; // source sample at position P holds base + P
    bool zeroOutside;
    std::vector<std::pair<int, float>> expected; // stored destination index, value
};

// View of 4 samples over 8 positions (anchors 0, 2, 4, 7) and over 4 positions: both dense.
constexpr Axis kDense8{4, 0, 4, 8, 0, 0, 0, 0, 1};
constexpr Axis kDense4{4, 0, 4, 4, 0, 0, 0, 0, 1};
// One stored sample, at position 0 of 2 and at position 1 of 2 (half-width 0, no margin).
constexpr Axis kSingleAt0{2, 0, 1, 2, 0, 0, 0, 0, 0};
constexpr Axis kSingleAt1{2, 1, 1, 2, 0, 0, 0, 0, 0};
// Positions 0 and 5 of 6, seen from sample 0 (margin after) or sample 1 (margin before).
constexpr Axis kSparse6From0{2, 0, 1, 6, 0, 5, 0, 0, 0};
constexpr Axis kSparse6From1{2, 1, 1, 6, -1, 0, 0, 0, 0};
// One stored sample, at position 0 of 6.
constexpr Axis kSingle6{2, 0, 1, 6, 0, 0, 0, 0, 0};
// 4 samples over 16 positions, window 1..2: positions 1, 4, 5, 6, 9, 10, 11, 14; over 8: 0 to 6.
constexpr Axis kGapped16{4, 1, 2, 16, -2, 2, 0, 0, 1};
constexpr Axis kWindow8{4, 1, 2, 8, -2, 2, 0, 0, 1};

// A tap search that restarts badly, weights without the integer span D, a sum in float or a tent
// normalised by the tap count all move these values.
const LineCase kLineCases[] = {
    {"halving a dense line: taps 0 0 1 2, 1 2 3 4, ...",
     kDense8,
     kDense4,
     0.0,
     false,
     {{0, 0.5f}, {1, 2.5f}, {2, 4.5f}, {3, 6.5f}}},
    {"doubling a dense line: first output before the first centre, last extrapolated",
     kDense4,
     kDense8,
     0.0,
     false,
     {{0, 0.0f}, {1, 0.25f}, {2, 0.75f}, {3, 1.25f}, {4, 1.75f}, {5, 2.25f}, {6, 2.75f}, {7, 3.25f}}},
    {"doubling, samples offset so the first output shows which rule it took",
     kDense4,
     kDense8,
     10.0,
     false,
     {{0, 10.0f}, {1, 10.25f}, {7, 13.25f}}},
    {"doubling with zeroOutside: no weight gives 0",
     kDense4,
     kDense8,
     10.0,
     true,
     {{0, 0.0f}, {1, 10.25f}, {7, 13.25f}}},
    {"halving a gapped line: repeated first tap, negative weight",
     kGapped16,
     kWindow8,
     0.0,
     false,
     {{0, static_cast<float>(7.5 / 9.0)}, {3, static_cast<float>(82.0 / 12.0)}}},
    {"equal sizes copy the stored samples",
     kGapped16,
     kGapped16,
     3.0,
     false,
     {{0, 4.0f}, {1, 7.0f}, {3, 9.0f}, {7, 17.0f}}},
    {"single stored sample at 0 onto a finer line",
     kSingleAt0,
     kSparse6From0,
     5.0,
     false,
     {{0, 5.0f}, {1, 5.0f}}},
    {"single stored sample at 0 onto a finer line, zeroOutside",
     kSingleAt0,
     kSparse6From0,
     5.0,
     true,
     {{0, 0.0f}, {1, 0.0f}}},
    {"single stored sample onto a coarser line", kSingle6, kSingleAt0, 5.0, false, {{0, 5.0f}}},
    {"single stored sample onto a coarser line, zeroOutside", kSingle6, kSingleAt0, 5.0, true, {{0, 0.0f}}},
    // Every tap on the sample at position 1: its two weights, 1.3333333333333335 and
    // -1.3333333333333333 for output 0, leave a residue of about 2e-16, and the quotient of the weighted
    // sum by that residue is 8 (here 4 + 4 · 1) instead of the sample. No weight is decided by the taps.
    {"single stored sample at 1: no weight although the weights do not cancel",
     kSingleAt1,
     kSparse6From1,
     4.0,
     false,
     {{0, 5.0f}, {1, 5.0f}}},
    {"single stored sample at 1, zeroOutside", kSingleAt1, kSparse6From1, 4.0, true, {{0, 0.0f}, {1, 0.0f}}},
};

TEST(PyramidPreviewImageInterpolateTest, LinesAlongEachAxis)
{
    for (const LineCase& c : kLineCases) {
        SCOPED_TRACE(c.what);
        for (const bool columns : {true, false}) {
            SCOPED_TRACE(columns ? "columns" : "rows");
            Level source = columns ? makeLevel(c.source, kPlainAxis) : makeLevel(kPlainAxis, c.source);
            Level destination =
                columns ? makeLevel(c.destination, kPlainAxis) : makeLevel(kPlainAxis, c.destination);
            fillByPosition(source, columns, c.base);
            destination.interpolate(source, c.zeroOutside);
            const int lines = int(columns ? destination.data.height() : destination.data.width());
            for (const std::pair<int, float>& e : c.expected) {
                for (int line = 0; line < lines; ++line) {
                    const float got =
                        columns ? destination.data(e.first, line) : destination.data(line, e.first);
                    EXPECT_EQ(got, e.second)
                        << "output " << e.first << ": " << std::hexfloat << got << " != " << e.second;
                }
            }
        }
    }
}

TEST(PyramidPreviewImageInterpolateTest, OnlyTheDestinationSamplesChange)
{
    Level source = makeLevel(kDense8, kGapped16, orv::BorderZenith);
    fillByPosition(source, true, 1.0);
    const Level before = source;
    Level destination(vigra::Size2D(4, 4), vigra::Diff2D(0, 1), vigra::Size2D(4, 2), vigra::Size2D(4, 8),
                      vigra::Rect2D(0, -2, 0, 2), vigra::Rect2D(0, 0, 0, 0), vigra::Diff2D(1, 1),
                      orv::BorderZenithNadir, 1.0, 2.0, 3.0);
    const Level geometry = destination;
    destination.interpolate(source, false);
    EXPECT_EQ(destination.borderCondition, geometry.borderCondition);
    EXPECT_EQ(destination.zenithMean, 1.0);
    EXPECT_EQ(destination.nadirMean, 2.0);
    EXPECT_EQ(destination.meanGradient, 3.0);
    EXPECT_EQ(destination.marginUsed, geometry.marginUsed);
    EXPECT_EQ(destination.data.size(), geometry.data.size());
    EXPECT_TRUE(std::equal(source.data.begin(), source.data.end(), before.data.begin()));
}

TEST(PyramidPreviewImageInterpolateTest, HalvingADocumentLevelReadsItsOverhangColumns)
{
    // Columns -8 .. 15 of an 8-wide level: the overhang holds 100 on the left and 200 on the right, the
    // level itself 0. Only the border columns of the coarser level see the overhang.
    Level fine = documentLevel(8, 4);
    for (int j = 0; j < fine.data.height(); ++j) {
        for (int k = 0; k < fine.data.width(); ++k) {
            const int x = fine.columnMap(k, 0);
            fine.data(k, j) = x < 0 ? 100.0f : (x > 7 ? 200.0f : 0.0f);
        }
    }
    Level coarse = documentLevel(4, 2);
    coarse.interpolate(fine, false);
    const int left = 4; // stored index of level column 0 (the overhang is 4 columns wide)
    for (int j = 0; j < coarse.data.height(); ++j) {
        EXPECT_GT(coarse.data(left, j), 0.0f);     // column 0 reaches into the left overhang
        EXPECT_EQ(coarse.data(left + 1, j), 0.0f); // inner columns see the level only
        EXPECT_EQ(coarse.data(left + 2, j), 0.0f);
        EXPECT_GT(coarse.data(left + 3, j), 0.0f); // column 3 reaches into the right overhang
        EXPECT_EQ(coarse.data(0, j), 100.0f);      // far overhang columns
        EXPECT_EQ(coarse.data(left + 7, j), 200.0f);
    }
}

TEST(PyramidPreviewImageInterpolateTest, SingleRowAndSingleColumnLevels)
{
    struct Case {
        const char* what;
        int fineW, fineH, coarseW, coarseH;
    };
    // Documents one pixel high or wide: a line of one stored sample on one axis, halving on the other.
    const Case cases[] = {{"one row", 9, 1, 5, 1}, {"one column", 1, 9, 1, 5}, {"one pixel", 1, 1, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level fine = documentLevel(c.fineW, c.fineH);
        for (float& v : fine.data) {
            v = 2.5f;
        }
        Level coarse = documentLevel(c.coarseW, c.coarseH);
        coarse.interpolate(fine, false);
        for (float v : coarse.data) {
            ASSERT_EQ(v, 2.5f);
        }
        // And back onto the finer level.
        Level again = documentLevel(c.fineW, c.fineH);
        again.interpolate(coarse, false);
        for (float v : again.data) {
            ASSERT_EQ(v, 2.5f);
        }
    }
    // A level of one row resampled onto two rows: the single row feeds both.
    Level oneRow = makeLevel(kDense4, Axis{2, 0, 2, 1, 0, 0, 0, 0, 1});
    fillByPosition(oneRow, true, 1.0);
    Level twoRows = makeLevel(kDense4, Axis{2, 0, 2, 2, 0, 0, 0, 0, 1});
    twoRows.interpolate(oneRow, false);
    ASSERT_EQ(twoRows.data.height(), 2);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(twoRows.data(k, 0), float(k + 1));
        EXPECT_EQ(twoRows.data(k, 1), float(k + 1));
    }
}

TEST(PyramidPreviewImageInterpolateTest, LevelsOfEqualSizeFromDifferentViewsThrow)
{
    // Same level size, different windows: index-for-index copying would read past the shorter line.
    Level a = makeLevel(Axis{4, 0, 4, 16, 0, 0, 0, 0, 1}, kPlainAxis);
    Level b = makeLevel(kGapped16, kPlainAxis);
    ASSERT_NE(a.data.width(), b.data.width());
    EXPECT_THROW(a.interpolate(b, false), OrvException);
    EXPECT_THROW(b.interpolate(a, false), OrvException);
}

} // namespace
