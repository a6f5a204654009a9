#include "image/PyramidPreviewImageIterator.h"

#include <gtest/gtest.h>
#include <vigra/copyimage.hxx>

#include "image/utilities/OrvException.h"
#include "tests/image/pyramidTestLevels.h"

namespace {

using pyramidtest::Axis;
using pyramidtest::documentLevel;
using pyramidtest::Level;
using pyramidtest::makeLevel;

float valueAt(int x, int y)
{
    return float(1000 * y + x);
}

/// A document level whose stored samples hold valueAt(level column, level row).
Level filledDocumentLevel(int w, int h)
{
    Level level = documentLevel(w, h);
    for (int j = 0; j < level.data.height(); ++j) {
        for (int k = 0; k < level.data.width(); ++k) {
            level.data(k, j) = valueAt(level.columnMap(k, 0), level.rowMap(0, j));
        }
    }
    return level;
}

void expectSamplesAtStoredPositions(const Level& target)
{
    for (int j = 0; j < target.data.height(); ++j) {
        for (int k = 0; k < target.data.width(); ++k) {
            ASSERT_EQ(target.data(k, j), valueAt(target.columnMap(k, 0), target.rowMap(0, j)))
                << "stored sample " << k << ", " << j;
        }
    }
}

// A panorama window of a 4-sample view over the 40 × 30 level, touching the left edge so that its
// margin runs into the overhang; the rows are gapped.
Level panoramaWindow()
{
    return makeLevel(Axis{4, 0, 2, 40, -10, 10, -10, 10, 1}, Axis{4, 1, 2, 30, -2, 2, 0, 0, 1});
}

TEST(PyramidPreviewImageIteratorTest, SparseCopyReadsTheSourceAtEveryStoredPosition)
{
    const Level source = filledDocumentLevel(40, 30);
    Level target = panoramaWindow();
    ASSERT_LT(target.columnMap(0, 0), 0); // reaches into the overhang
    ASSERT_GT(target.rowRuns.size(), 1u); // gapped rows
    orv::sparseCopy(target, source);
    expectSamplesAtStoredPositions(target);
}

TEST(PyramidPreviewImageIteratorTest, RangeOverTheSourceImageIteratorFeedsCopyImage)
{
    // The same copy spelled out with the source's mutable image iterator: origins turn the target's
    // level positions into the source's stored indices, and the lower right is W and H steps away.
    Level source = filledDocumentLevel(40, 30);
    Level target = panoramaWindow();
    using Iterator = orv::PyramidPreviewImageIterator<vigra::BasicImageIterator<float, float**>>;
    const Iterator upperLeft(source.data.upperLeft(), target.left<int>(-source.overhang.left()),
                             target.top<int>(-source.overhang.top()));
    const Iterator lowerRight =
        upperLeft + vigra::Diff2D(int(target.data.width()), int(target.data.height()));
    EXPECT_EQ(lowerRight - upperLeft, vigra::Diff2D(int(target.data.width()), int(target.data.height())));
    EXPECT_EQ(*upperLeft, valueAt(target.columnMap(0, 0), target.rowMap(0, 0)));
    vigra::copyImage(vigra::srcIterRange(upperLeft, lowerRight), vigra::destImage(target.data));
    expectSamplesAtStoredPositions(target);
}

TEST(PyramidPreviewImageIteratorTest, SourcesThatCannotHoldTheTargetThrow)
{
    struct Case {
        const char* what;
        Level source;
        Level target;
    };
    const Case cases[] = {
        // Without the panorama overhang the document level stores no column left of 0.
        {"target reaches past the source's overhang",
         makeLevel(Axis{40, 0, 40, 40, 0, 0, 0, 0, 1}, Axis{30, 0, 30, 30, 0, 0, 0, 0, 1}), panoramaWindow()},
        {"target of a larger level", filledDocumentLevel(20, 10), panoramaWindow()},
        {"source not stored densely", panoramaWindow(), panoramaWindow()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Level target = c.target;
        EXPECT_THROW(orv::sparseCopy(target, c.source), OrvException);
    }
}

} // namespace
