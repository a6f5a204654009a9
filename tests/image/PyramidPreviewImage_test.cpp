/*
 * Checks which level positions a preview level stores, how it copies them and how a cursor walks
 * them. On each axis the view's samples map onto anchor positions, the half-width adds neighbours
 * around every anchor, and the result is bounded by the window, its margin and the overhang.
 * columnMap and rowMap turn a stored index back into a level position, while the runs group
 * indices whose positions are consecutive. The tests build levels with makeLevel, documentLevel or
 * the constructor, then compare maps, runs, used margins and border bits with expected values.
 */
#include "image/PyramidPreviewImage.h"

#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "image/utilities/OrvException.h"
#include "tests/image/pyramidTestLevels.h"

namespace {

using pyramidtest::Axis;
using pyramidtest::columnPositions;
using pyramidtest::documentLevel;
using pyramidtest::kPlainAxis;
using pyramidtest::Level;
using pyramidtest::makeLevel;
using pyramidtest::rowPositions;
using Runs = std::vector<std::pair<int, int>>;

// One axis of a level and what it must store. An anchor is sample * (positions - 1) / (samples -
// 1), rounded down: 4 samples over 16 positions have slope 15 / 3 and anchors 0, 5, 10 and 15,
// while 10 samples over 4 positions put sample 2 at 6 / 9, so on position 0, and sample 6 on
// position 2.
struct AxisCase {
    const char* what;
    // The nine numbers are, in order: samples in the view, window offset, window length, positions
    // in the level, low and high margin, low and high overhang, half-width.
    Axis axis;
    std::vector<int> positions;
    // Half-open index ranges into positions, not level positions themselves. In the first case {1,
    // 4} covers indices 1 to 3, which hold positions 4, 5 and 6.
    Runs runs;
    // A margin counts stored positions, not distance in the level. The first case has window
    // anchors 5 and 10, with 4 and 1 stored below them and 11 and 14 above, so a margin of 2
    // reaches down to position 1. The low side is zero or negative.
    int usedLo;
    int usedHi;
};

// Each case runs on the columns and on the rows, so a walk that mixes up the axes, loses the neighbourhood
// of an isolated anchor, lets a margin run past the overhang or counts a step that left it shows here.
const AxisCase kAxisCases[] = {
    {"4 samples over 16 positions, window 1..2",
     {4, 1, 2, 16, -2, 2, 0, 0, 1},
     {1, 4, 5, 6, 9, 10, 11, 14},
     {{0, 1}, {1, 4}, {4, 7}, {7, 8}},
     -2,
     2},
    {"4 samples over 16 positions, whole view: margins cut at the edges",
     {4, 0, 4, 16, -2, 2, 0, 0, 1},
     {0, 1, 4, 5, 6, 9, 10, 11, 14, 15},
     {{0, 2}, {2, 5}, {5, 8}, {8, 10}},
     0,
     0},
    {"10 samples over 4 positions, window 2..6", {10, 2, 5, 4, -3, 3, 0, 0, 1}, {0, 1, 2, 3}, {{0, 4}}, 0, 1},
    {"panorama overhang, window touching both edges",
     {30, 0, 30, 30, -10, 10, -10, 10, 1},
     [] {
         // Thirty samples over thirty positions map one to one, so the window 0..29 and ten
         // overhang positions at either end make 50 consecutive positions, hence the single run
         // {0, 50}.
         std::vector<int> p;
         for (int i = -10; i <= 39; ++i) {
             p.push_back(i);
         }
         return p;
     }(),
     {{0, 50}},
     -10,
     10},
    {"margin cut by a step below the overhang",
     {4, 1, 2, 16, -6, 0, -2, 0, 1},
     {-1, 0, 1, 4, 5, 6, 9, 10},
     {{0, 3}, {3, 6}, {6, 8}},
     -4,
     0},
    {"margin of 0 stores from the window's first anchor",
     {4, 1, 2, 16, 0, 0, 0, 0, 1},
     {5, 6, 9, 10},
     {{0, 2}, {2, 4}},
     0,
     0},
    {"half-width 0 keeps the anchors alone",
     {4, 0, 4, 16, 0, 0, 0, 0, 0},
     {0, 5, 10, 15},
     {{0, 1}, {1, 2}, {2, 3}, {3, 4}},
     0,
     0},
    // A single-sample view or level has no slope to map with: every virtual sample sits on position 0
    // and the level stores consecutive positions there, bounded by margin and overhang.
    {"view of one sample", {1, 0, 1, 5, -2, 2, 0, 0, 1}, {0, 1, 2}, {{0, 3}}, 0, 2},
    {"level of one position, view of ten", {10, 3, 4, 1, -3, 3, -1, 1, 1}, {-1, 0, 1}, {{0, 3}}, -1, 1},
    {"one sample over one position, no margin", {1, 0, 1, 1, 0, 0, 0, 0, 1}, {0}, {{0, 1}}, 0, 0},
};

TEST(PyramidPreviewImageTest, StoredPositionsRunsAndMarginsPerAxis)
{
    for (const AxisCase& c : kAxisCases) {
        SCOPED_TRACE(c.what);
        {
            SCOPED_TRACE("columns");
            const Level level = makeLevel(c.axis, kPlainAxis);
            EXPECT_EQ(columnPositions(level), c.positions);
            EXPECT_EQ(level.columnRuns, c.runs);
            EXPECT_EQ(level.marginUsed.left(), c.usedLo);
            EXPECT_EQ(level.marginUsed.right(), c.usedHi);
            EXPECT_EQ(level.data.width(), std::ptrdiff_t(c.positions.size()));
            // The two rows come from kPlainAxis; the case's axis affects the width alone here.
            EXPECT_EQ(level.data.height(), 2);
            // right and bottom stand on the last stored sample, not one past it, so they are
            // compared with back().
            EXPECT_EQ(level.right<int>(0).position(), c.positions.back());
            EXPECT_EQ(level.left<int>(0).position(), c.positions.front());
        }
        {
            SCOPED_TRACE("rows");
            const Level level = makeLevel(kPlainAxis, c.axis);
            EXPECT_EQ(rowPositions(level), c.positions);
            EXPECT_EQ(level.rowRuns, c.runs);
            EXPECT_EQ(level.marginUsed.top(), c.usedLo);
            EXPECT_EQ(level.marginUsed.bottom(), c.usedHi);
            EXPECT_EQ(level.data.height(), std::ptrdiff_t(c.positions.size()));
            EXPECT_EQ(level.bottom<int>(0).position(), c.positions.back());
            EXPECT_EQ(level.top<int>(0).position(), c.positions.front());
        }
    }
}

TEST(PyramidPreviewImageTest, FieldsHoldSizesMinusOneAndCopyTheStatistics)
{
    const Level level(vigra::Size2D(40, 30), vigra::Diff2D(5, 6), vigra::Size2D(7, 8), vigra::Size2D(80, 15),
                      vigra::Rect2D(-1, -2, 3, 4), vigra::Rect2D(-5, 0, 6, 0), vigra::Diff2D(1, 1),
                      orv::BorderNone, 1.25, -2.5, 0.75);
    // Sizes are kept as the last index, the form in which the slope between view and level uses
    // them: 40 x 30 becomes 39 x 29. Offset, margin, overhang and half-width stay as passed. The
    // sizes and the offset differ in x and y, so swapped axes show.
    EXPECT_EQ(level.viewSize, vigra::Size2D(39, 29));
    EXPECT_EQ(level.viewOffset, vigra::Diff2D(5, 6));
    EXPECT_EQ(level.viewExtent, vigra::Size2D(6, 7));
    EXPECT_EQ(level.levelSize, vigra::Size2D(79, 14));
    EXPECT_EQ(level.margin, vigra::Rect2D(-1, -2, 3, 4));
    EXPECT_EQ(level.overhang, vigra::Rect2D(-5, 0, 6, 0));
    EXPECT_EQ(level.halfWidth, vigra::Diff2D(1, 1));
    EXPECT_EQ(level.zenithMean, 1.25);
    EXPECT_EQ(level.nadirMean, -2.5);
    EXPECT_EQ(level.meanGradient, 0.75);
    // A new level is zero-filled; the assignment test relies on this when it expects 0 at (0, 0).
    for (float v : level.data) {
        ASSERT_EQ(v, 0.0f);
    }
}

TEST(PyramidPreviewImageTest, DocumentLevelStoresItsAreaPlusTheOverhangColumns)
{
    struct Case {
        const char* what;
        int w;
        int h;
    };
    const Case cases[] = {{"large", 37, 23},
                          {"smaller than the margin", 7, 4},
                          {"one pixel wide", 1, 9},
                          {"one pixel high", 9, 1},
                          {"one pixel", 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The overhang is ten columns but no wider than the document. Width 37 stores 57 columns,
        // positions -10 to 46; width 7 stores 21, positions -7 to 13; a single column stores 3.
        const int bx = c.w < 10 ? c.w : 10;
        const Level level = documentLevel(c.w, c.h, orv::BorderZenithNadir);
        EXPECT_EQ(level.marginUsed, vigra::Rect2D(-bx, 0, bx, 0));
        EXPECT_EQ(level.data.width(), c.w + 2 * bx);
        EXPECT_EQ(level.data.height(), c.h);
        EXPECT_EQ(level.columnMap(0, 0), -bx);
        EXPECT_EQ(level.columnMap(c.w + 2 * bx - 1, 0), c.w - 1 + bx);
        EXPECT_EQ(level.rowMap(0, 0), 0);
        EXPECT_EQ(level.rowMap(0, c.h - 1), c.h - 1);
        EXPECT_EQ(level.columnRuns, (Runs{{0, c.w + 2 * bx}}));
        EXPECT_EQ(level.rowRuns, (Runs{{0, c.h}}));
        // The y margins are cut at rows 0 and h - 1, so both pole bits survive.
        EXPECT_EQ(level.borderCondition, orv::BorderZenithNadir);
    }
}

// With 100 samples over 100 rows each sample sits on its own row, so the numbers can be read
// directly. A window starting at row 10 finds all ten wanted rows above it and loses the zenith
// bit; one starting at row 9 finds nine and keeps it. At the other pole the window ends at offset
// + length - 1, so 70 + 20 - 1 = 89 leaves exactly ten rows and 71 + 20 - 1 = 90 leaves nine. A
// margin of 0 cannot be cut, even at the edge.
TEST(PyramidPreviewImageTest, PoleBitSurvivesOnlyWhenTheWalkTowardsThePoleIsCut)
{
    struct Case {
        const char* what;
        Axis rows;
        int usedTop;
        int usedBottom;
        orv::BorderCondition expected;
    };
    // A rule that tests "row 0 is stored" instead of "the wanted margin was cut" keeps the zenith bit of
    // the first case; one that ignores the overhang bound drops it in the second.
    const Case cases[] = {
        {"window at row 10, margin 10 reaches row 0 exactly",
         {100, 10, 20, 100, -10, 0, 0, 0, 1},
         -10,
         0,
         orv::BorderNone},
        {"window at row 9, margin 10 is cut at row 0",
         {100, 9, 20, 100, -10, 0, 0, 0, 1},
         -9,
         0,
         orv::BorderZenith},
        {"window ending at row 89, margin 10 reaches row 99",
         {100, 70, 20, 100, 0, 10, 0, 0, 1},
         0,
         10,
         orv::BorderNone},
        {"window ending at row 90, margin 10 is cut at row 99",
         {100, 71, 20, 100, 0, 10, 0, 0, 1},
         0,
         9,
         orv::BorderNadir},
        {"both margins cut", {100, 5, 90, 100, -10, 10, 0, 0, 1}, -5, 5, orv::BorderZenithNadir},
        {"margins of 0 clear both bits", {100, 0, 100, 100, 0, 0, 0, 0, 1}, 0, 0, orv::BorderNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both bits go in, so a missing bit in the result was cleared by the level itself.
        const Level level = makeLevel(kPlainAxis, c.rows, orv::BorderZenithNadir);
        EXPECT_EQ(level.marginUsed.top(), c.usedTop);
        EXPECT_EQ(level.marginUsed.bottom(), c.usedBottom);
        EXPECT_EQ(level.borderCondition, c.expected);
    }
    // Row 0 is stored although the zenith bit is cleared.
    EXPECT_EQ(makeLevel(kPlainAxis, cases[0].rows).rowMap(0, 0), 0);

    // The x margins never touch the bits.
    const Level cutColumns =
        makeLevel(Axis{100, 0, 100, 100, -10, 10, 0, 0, 1}, cases[1].rows, orv::BorderZenith);
    // The window covers columns 0 to 99, so both x margins of 10 are cut to nothing, yet the
    // result still follows the rows alone.
    EXPECT_EQ(cutColumns.marginUsed.left(), 0);
    EXPECT_EQ(cutColumns.borderCondition, orv::BorderZenith);
}

TEST(PyramidPreviewImageTest, ArgumentsOutsideTheMappingThrow)
{
    struct Case {
        const char* what;
        // Applied to the columns and then to the rows. The other axis is the valid kPlainAxis, so
        // the exception must come from this one. For "window past the view", offset 2 plus length
        // 3 exceeds the 4 samples.
        Axis x;
    };
    const Case cases[] = {
        {"view of no sample", {0, 0, 1, 4, 0, 0, 0, 0, 1}},
        {"level of no position", {4, 0, 1, 0, 0, 0, 0, 0, 1}},
        {"empty window", {4, 0, 0, 4, 0, 0, 0, 0, 1}},
        {"window past the view", {4, 2, 3, 4, 0, 0, 0, 0, 1}},
        {"negative window offset", {4, -1, 2, 4, 0, 0, 0, 0, 1}},
        {"overhang of the wrong sign", {4, 0, 4, 4, 0, 0, 1, 0, 1}},
        {"negative half-width", {4, 0, 4, 4, 0, 0, 0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(makeLevel(c.x, kPlainAxis), OrvException);
        EXPECT_THROW(makeLevel(kPlainAxis, c.x), OrvException);
    }
}

TEST(PyramidPreviewImageTest, CopyIsDeepAndAssignmentReusesAnEqualBuffer)
{
    // Stores 8 columns and 4 rows, so sample (3, 1) used throughout this test exists.
    Level a =
        makeLevel(Axis{4, 1, 2, 16, -2, 2, 0, 0, 1}, Axis{10, 2, 5, 4, -3, 3, 0, 0, 1}, orv::BorderZenith);
    a.data(3, 1) = 7.0f;
    Level b(a);
    b.data(3, 1) = 8.0f;
    EXPECT_EQ(a.data(3, 1), 7.0f);
    EXPECT_EQ(b.columnMap(3, 0), a.columnMap(3, 0));
    EXPECT_EQ(b.rowRuns, a.rowRuns);

    // Same size: the destination keeps its own buffer and receives the samples.
    Level c = a;
    const float* buffer = c.data.data();
    // A marker that the assignment has to overwrite: b still holds 0 here, so a copy that skipped
    // samples would leave the 1 behind.
    c.data(0, 0) = 1.0f;
    c = b;
    EXPECT_EQ(c.data.data(), buffer);
    EXPECT_EQ(c.data(3, 1), 8.0f);
    EXPECT_EQ(c.data(0, 0), 0.0f);

    // Another size: every field follows the source.
    Level d = documentLevel(5, 5);
    d = a;
    EXPECT_EQ(d.data.width(), a.data.width());
    EXPECT_EQ(columnPositions(d), columnPositions(a));
    EXPECT_EQ(d.marginUsed, a.marginUsed);
    EXPECT_EQ(d.borderCondition, a.borderCondition);
    EXPECT_EQ(d.data(3, 1), 7.0f);
}

TEST(PyramidPreviewImageTest, RunCursorSpansEveryStoredSampleRectangleByRectangle)
{
    // Columns 1 | 4 5 6 | 9 10 11 | 14 and rows 0 1 | 9 10 11 | 19 20: rectangles with gaps between.
    Level level = makeLevel(Axis{4, 1, 2, 16, -2, 2, 0, 0, 1}, Axis{3, 0, 3, 21, 0, 0, 0, 0, 1});
    ASSERT_EQ(level.rowRuns, (Runs{{0, 2}, {2, 5}, {5, 7}}));
    for (int j = 0; j < level.data.height(); ++j) {
        for (int k = 0; k < level.data.width(); ++k) {
            // Each sample encodes its own level position. Columns stay below 100, so the value is
            // unique: index (2, 3) is column 5 of row 10 and holds 1005.
            level.data(k, j) = float(100 * level.rowMap(0, j) + level.columnMap(k, 0));
        }
    }
    orv::PyramidPreviewRunIterator cursor = level.ppsiUpperLeft();
    EXPECT_EQ(cursor.width, level.data.width());
    EXPECT_EQ(cursor.data, &level.data(0, 0));
    int covered = 0;
    // The cursor supplies data and width; the loops set its two run iterators. columnRun has to
    // restart for every row run, otherwise the rectangles after the first band would be missed.
    for (cursor.rowRun = level.rowRuns.begin(); cursor.rowRun != level.rowRuns.end(); ++cursor.rowRun) {
        for (cursor.columnRun = level.columnRuns.begin(); cursor.columnRun != level.columnRuns.end();
             ++cursor.columnRun) {
            // Points at the rectangle's first sample. Its rows are cursor.width apart, the full
            // stored width, not columns() apart.
            const float* origin = cursor.rectangle();
            const int top = level.rowMap(0, cursor.rowRun->first);
            const int left = level.columnMap(cursor.columnRun->first, 0);
            for (int y = 0; y < cursor.rows(); ++y) {
                for (int x = 0; x < cursor.columns(); ++x) {
                    // Inside a rectangle the samples are dense in level positions too.
                    ASSERT_EQ(origin[y * cursor.width + x], float(100 * (top + y) + left + x));
                }
            }
            // The row runs hold 2 + 3 + 2 and the column runs 1 + 3 + 3 + 1 samples, so the total
            // must be 7 * 8 = 56. A skipped or repeated rectangle changes the sum.
            covered += cursor.rows() * cursor.columns();
        }
    }
    EXPECT_EQ(covered, level.data.width() * level.data.height());

    // Without samples there is no upper left to point at, and the cursor request must fail instead
    // of returning one.
    level.data = vigra::BasicImage<float>();
    EXPECT_THROW(level.ppsiUpperLeft(), vigra::PreconditionViolation);
}

} // namespace
