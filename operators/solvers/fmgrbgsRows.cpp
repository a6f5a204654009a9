/*
 * Relaxes the middle rows of a rectangle in place by two interchangeable routes that must give
 * identical bits. One walks the rows in plain order; the other advances four rows together,
 * staggered, and hands the rows left over to the first. Both overwrite the samples they read, so
 * the order of the updates is part of the result, and so is the order of the float additions.
 */
#include "operators/solvers/fmgrbgsRows.h"

namespace orv::detail {

namespace {

// One middle-row sample at column x of a row of c + 1 samples.
inline void middleSample(float* row, const float* above, const float* below, const float* frow, int x, int c)
{
    // The additions are grouped exactly as in relaxMiddleRowsInOrder; regrouping them could change
    // the rounding and make the two routes differ.
    if (x == 0) {
        row[0] = (((row[1] + above[0]) + below[0]) - frow[0]) * kThird;
    } else if (x == c) {
        row[c] = (((below[c] + row[c - 1]) + above[c]) - frow[c]) * kThird;
    } else {
        row[x] = ((((row[x + 1] + below[x]) + row[x - 1]) + above[x]) - frow[x]) * 0.25f;
    }
}

// Steps between consecutive rows of a wavefront group, and the group's row count.
constexpr int kLag = 2;
constexpr int kGroup = 4;

} // namespace

// Rows y − 1 and y + 1 are read for each updated row, which is why the range must leave out the
// rectangle's top and bottom rows. With neighbours 1, 2, 3, 4 and f = 2 an inside sample becomes
// (10 − 2) × 0.25 = 2.
void relaxMiddleRowsInOrder(const LevelRectangle<float>& u, const LevelRectangle<const float>& f,
                            int firstRow, int endRow)
{
    const int c = u.columns - 1;
    for (int y = firstRow; y < endRow; ++y) {
        float* row = u.row(y);
        const float* above = u.row(y - 1);
        const float* below = u.row(y + 1);
        const float* frow = f.row(y);
        row[0] = (((row[1] + above[0]) + below[0]) - frow[0]) * kThird;
        for (int x = 1; x < c; ++x) {
            row[x] = ((((row[x + 1] + below[x]) + row[x - 1]) + above[x]) - frow[x]) * 0.25f;
        }
        row[c] = (((below[c] + row[c - 1]) + above[c]) - frow[c]) * kThird;
    }
}

void relaxMiddleRowsWavefront(const LevelRectangle<float>& u, const LevelRectangle<const float>& f,
                              int firstRow, int endRow)
{
    const int c = u.columns - 1;
    // At step t, row i of the group updates column t − kLag·i. The last row finishes at this step:
    const int lastStep = c + kLag * (kGroup - 1);
    // Steps at which all four rows are inside (columns 1 to c − 1), so no end formula is needed.
    const int steadyFirst = 1 + kLag * (kGroup - 1);
    const int steadyLast = c - 1;
    int y = firstRow;
    for (; y + kGroup <= endRow; y += kGroup) {
        float* r0 = u.row(y);
        float* r1 = u.row(y + 1);
        float* r2 = u.row(y + 2);
        float* r3 = u.row(y + 3);
        const float* above = u.row(y - 1);
        const float* below = u.row(y + kGroup);
        const float* f0 = f.row(y);
        const float* f1 = f.row(y + 1);
        const float* f2 = f.row(y + 2);
        const float* f3 = f.row(y + 3);
        float* const rows[kGroup] = {r0, r1, r2, r3};
        const float* const aboves[kGroup] = {above, r0, r1, r2};
        const float* const belows[kGroup] = {r1, r2, r3, below};
        const float* const fs[kGroup] = {f0, f1, f2, f3};
        // Handles the steps at which some row has not yet entered or has already left the
        // rectangle; such a row is skipped. At t = 3 row 0 updates column 3, row 1 column 1, and
        // rows 2 and 3 wait.
        const auto edgeStep = [&](int t) {
            for (int i = 0; i < kGroup; ++i) {
                const int x = t - kLag * i;
                if (x >= 0 && x <= c) {
                    middleSample(rows[i], aboves[i], belows[i], fs[i], x, c);
                }
            }
        };
        int t = 0;
        for (; t < steadyFirst && t <= lastStep; ++t) {
            edgeStep(t);
        }
        // With c = 9 this loop covers t = 7 (columns 7, 5, 3, 1) and t = 8 (8, 6, 4, 2). For c
        // below 8 it is empty and the edge steps do all the work.
        for (; t <= steadyLast; ++t) {
            const int x0 = t;
            const int x1 = t - kLag;
            const int x2 = t - 2 * kLag;
            const int x3 = t - 3 * kLag;
            r0[x0] = ((((r0[x0 + 1] + r1[x0]) + r0[x0 - 1]) + above[x0]) - f0[x0]) * 0.25f;
            r1[x1] = ((((r1[x1 + 1] + r2[x1]) + r1[x1 - 1]) + r0[x1]) - f1[x1]) * 0.25f;
            r2[x2] = ((((r2[x2 + 1] + r3[x2]) + r2[x2 - 1]) + r1[x2]) - f2[x2]) * 0.25f;
            r3[x3] = ((((r3[x3 + 1] + below[x3]) + r3[x3 - 1]) + r2[x3]) - f3[x3]) * 0.25f;
        }
        for (; t <= lastStep; ++t) {
            edgeStep(t);
        }
    }
    // Here y is the first row outside the complete groups, so at most three rows remain and the
    // row above them is already final.
    relaxMiddleRowsInOrder(u, f, y, endRow);
}

} // namespace orv::detail
