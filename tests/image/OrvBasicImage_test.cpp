#include "image/OrvBasicImage.h"

#include <cstdio>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "image/utilities/OrvException.h"

namespace {

using Iterator = OrvBasicImage::Iterator;
using range = OrvBasicImage::range;
using Position = std::pair<int, int>; // stored (column, row)

// Every pixel names its own stored position: r = column, g = row.
void labelPixels(OrvBasicImage& image)
{
    for (int row = 0; row < image.height(); ++row) {
        for (int column = 0; column < image.width(); ++column) {
            image.pixels()(column, row) =
                RGBEValue{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 7, 1};
        }
    }
}

Position storedAt(const Iterator& it)
{
    const RGBEValue& pixel = *it;
    return Position(pixel.r, pixel.g);
}

vigra::Diff2D extentOf(const range& r)
{
    return r.second - r.first;
}

// The stored positions of a range in display order, rows of display x, walked as callers do: a
// copy of the start moved to the row, then one x step at a time.
std::vector<std::vector<Position>> walk(const range& r)
{
    const vigra::Diff2D size = extentOf(r);
    std::vector<std::vector<Position>> rows;
    for (int y = 0; y < size.y; ++y) {
        Iterator it = r.first + vigra::Diff2D(0, y);
        std::vector<Position> row;
        for (int x = 0; x < size.x; ++x, ++it.x()) {
            row.push_back(storedAt(it));
        }
        rows.push_back(row);
    }
    return rows;
}

// The display columns of the first display row.
std::vector<int> columnsOfFirstRow(const range& r)
{
    const std::vector<std::vector<Position>> rows = walk(r);
    std::vector<int> columns;
    for (const Position& p : rows.at(0)) {
        columns.push_back(p.first);
    }
    return columns;
}

// Where display (x, y) of orientation n lies in a stored W × H grid, straight from the EXIF
// definitions.
Position exifStored(int n, int x, int y, int W, int H)
{
    switch (n) {
    case 1:
        return Position(x, y);
    case 2:
        return Position(W - 1 - x, y);
    case 3:
        return Position(W - 1 - x, H - 1 - y);
    case 4:
        return Position(x, H - 1 - y);
    case 5:
        return Position(y, x);
    case 6:
        return Position(y, H - 1 - x);
    case 7:
        return Position(W - 1 - y, H - 1 - x);
    default:
        return Position(W - 1 - y, x);
    }
}

// A mix-up of rows and columns, of a backward axis or of the transposition shows on a 3 × 2
// image with distinct pixels in at least one display position of one orientation.
TEST(OrvBasicImageTest, UprightRangeFollowsEveryOrientation)
{
    OrvBasicImage image(3, 2);
    labelPixels(image);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        image.orientation(n);
        const range r = image.horizontalRange();
        const vigra::Diff2D size = extentOf(r);
        EXPECT_EQ(size, n <= 4 ? vigra::Diff2D(3, 2) : vigra::Diff2D(2, 3));
        const std::vector<std::vector<Position>> rows = walk(r);
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                EXPECT_EQ(rows[y][x], exifStored(n, x, y, 3, 2)) << "display " << x << ", " << y;
            }
        }
    }
}

TEST(OrvBasicImageTest, OrientationSixTurnsAQuarterClockwise)
{
    OrvBasicImage image(3, 2);
    labelPixels(image);
    image.orientation(6);
    const range r = image.horizontalRange();
    struct Case {
        const char* what;
        vigra::Diff2D display;
        Position stored;
    };
    const Case cases[] = {
        {"display (0, 0)", vigra::Diff2D(0, 0), Position(0, 1)},
        {"display (1, 0)", vigra::Diff2D(1, 0), Position(0, 0)},
        {"display (0, 2)", vigra::Diff2D(0, 2), Position(2, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(storedAt(r.first + c.display), c.stored);
    }
}

TEST(OrvBasicImageTest, WritesThroughTheStartReachTheStoredPixel)
{
    OrvBasicImage image(3, 2);
    image.orientation(6);
    range r = image.horizontalRange();
    r.third.set(RGBEValue{1, 2, 3, 4}, r.first + vigra::Diff2D(0, 2));
    const RGBEValue& written = image.pixels()(2, 1);
    EXPECT_EQ(written.r, 1);
    EXPECT_EQ(written.e, 4);
}

TEST(OrvBasicImageTest, OrientationOutsideOneToEightGivesTheEmptyRange)
{
    OrvBasicImage image(3, 2);
    OrvBasicImage empty(0, 5);
    for (int n : {0, 9, -1}) {
        SCOPED_TRACE(n);
        image.orientation(n);
        const range upright = image.horizontalRange();
        EXPECT_TRUE(upright.first.isNull());
        EXPECT_TRUE(upright.second.isNull());
        EXPECT_TRUE(image.horizontalRange(2, 2, 0, 0, 2, 2).first.isNull());
        // The orientation is looked at first: no precondition violation without pixels.
        empty.orientation(n);
        EXPECT_NO_THROW(empty.horizontalRange());
    }
}

TEST(OrvBasicImageTest, ImageWithoutPixelsFailsEveryRange)
{
    struct Case {
        const char* what;
        int w;
        int h;
    };
    const Case cases[] = {{"width 0", 0, 3}, {"height 0", 4, 0}, {"negative width", -2, 3}};
    const std::string message = "BasicImage::begin(): image must have non-zero size.";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvBasicImage image(c.w, c.h);
        EXPECT_EQ(image.width(), 0);
        EXPECT_EQ(image.height(), 0);
        EXPECT_EQ(image.pixels().data(), nullptr);
        try {
            image.horizontalRange();
            ADD_FAILURE() << "no precondition violation";
        } catch (const vigra::PreconditionViolation& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
        EXPECT_THROW(image.horizontalRange(4, 4, 0, 0, 4, 4), vigra::PreconditionViolation);
        EXPECT_THROW(image.fillHistograms(), vigra::PreconditionViolation);
        EXPECT_THROW(image.copy(2, 2), vigra::PreconditionViolation);
        OrvBasicImage other(2, 2);
        EXPECT_THROW(image.orientedRange(other.horizontalRange(), vigra::MetaInt<1>()),
                     vigra::PreconditionViolation);
    }
}

// Thumbnail columns over a stored width of 100: a wrong phase start or carry gives 17 or 32
// instead of 16 and 33; a mirrored walk that does not mirror the forward one gives other columns.
TEST(OrvBasicImageTest, ScaledRangePicksNearestSamples)
{
    OrvBasicImage image(100, 2);
    labelPixels(image);
    struct Case {
        const char* what;
        int orientation;
        std::vector<int> columns;
    };
    const Case cases[] = {
        {"orientation 1", 1, {0, 16, 33, 49, 66, 82, 99}},
        {"orientation 2", 2, {99, 82, 66, 49, 33, 16, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image.orientation(c.orientation);
        const range r = image.horizontalRange(7, 2, 0, 0, 7, 2);
        EXPECT_EQ(extentOf(r), vigra::Diff2D(7, 2));
        EXPECT_EQ(columnsOfFirstRow(r), c.columns);
    }
}

// The closed form of the thumbnail positions, for thumbnails smaller and larger than the image;
// a mirrored axis visits the same positions in the opposite order (a phase that differs between
// the two directions would round the other way on one of them).
TEST(OrvBasicImageTest, ScaledPositionsFollowTheClosedForm)
{
    for (int E = 1; E <= 24; ++E) {
        OrvBasicImage image(E, 1);
        labelPixels(image);
        for (int w = 2; w <= 30; ++w) {
            SCOPED_TRACE(::testing::Message() << "E = " << E << ", w = " << w);
            const int r = (E - 1) % (w - 1);
            std::vector<int> forward;
            std::vector<int> mirrored;
            for (int k = 0; k < w; ++k) {
                const int position = (k * (E - 1) + std::max(r - 1, 0)) / (w - 1);
                forward.push_back(position);
                mirrored.insert(mirrored.begin(), position);
            }
            image.orientation(1);
            EXPECT_EQ(columnsOfFirstRow(image.horizontalRange(w, 1, 0, 0, w, 1)), forward);
            image.orientation(2);
            EXPECT_EQ(columnsOfFirstRow(image.horizontalRange(w, 1, 0, 0, w, 1)), mirrored);
        }
    }
    OrvBasicImage image(3, 1);
    labelPixels(image);
    EXPECT_EQ(columnsOfFirstRow(image.horizontalRange(5, 1, 0, 0, 5, 1)), (std::vector<int>{0, 0, 1, 1, 2}));
}

TEST(OrvBasicImageTest, ScaledRangeWithEqualSizeVisitsEveryPositionOnce)
{
    OrvBasicImage image(9, 4);
    labelPixels(image);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        image.orientation(n);
        const int w = n <= 4 ? 9 : 4;
        const int h = n <= 4 ? 4 : 9;
        EXPECT_EQ(walk(image.horizontalRange(w, h, 0, 0, w, h)), walk(image.horizontalRange()));
    }
}

// Offsets that are ignored, or negative offsets taken as given, shift the window; an nx beyond w
// that is not limited reads past the thumbnail.
TEST(OrvBasicImageTest, WindowOffsetsAndLimits)
{
    OrvBasicImage image(100, 3);
    labelPixels(image);
    image.orientation(1);
    const std::vector<int> all = columnsOfFirstRow(image.horizontalRange(7, 3, 0, 0, 7, 3));
    struct Case {
        const char* what;
        int x, y, nx, ny;
        vigra::Diff2D extent;
        std::vector<int> columns;
        int firstRow;
    };
    const Case cases[] = {
        {"offset 2, 3 samples", 2, 0, 3, 3, vigra::Diff2D(3, 3), {all[2], all[3], all[4]}, 0},
        {"negative x counts as 0", -4, 0, 2, 3, vigra::Diff2D(2, 3), {all[0], all[1]}, 0},
        {"nx beyond w counts as w", 0, 0, 50, 3, vigra::Diff2D(7, 3), all, 0},
        {"row offset 1", 0, 1, 7, 2, vigra::Diff2D(7, 2), all, 1},
        {"negative y counts as 0", 0, -1, 7, 9, vigra::Diff2D(7, 3), all, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const range r = image.horizontalRange(7, 3, c.x, c.y, c.nx, c.ny);
        EXPECT_EQ(extentOf(r), c.extent);
        EXPECT_EQ(columnsOfFirstRow(r), c.columns);
        EXPECT_EQ(storedAt(r.first).second, c.firstRow);
    }
}

// A period of w − 1 = 0 would divide by zero; the single sample is the first display position.
TEST(OrvBasicImageTest, SingleSampleThumbnailAxisTakesTheFirstDisplayPosition)
{
    OrvBasicImage image(5, 4);
    labelPixels(image);
    struct Case {
        const char* what;
        int orientation, w, h;
        vigra::Diff2D extent;
        Position first;
    };
    const Case cases[] = {
        {"w = 1, orientation 1", 1, 1, 4, vigra::Diff2D(1, 4), Position(0, 0)},
        {"w = 1, orientation 2", 2, 1, 4, vigra::Diff2D(1, 4), Position(4, 0)},
        {"h = 1, orientation 3", 3, 5, 1, vigra::Diff2D(5, 1), Position(4, 3)},
        {"1 × 1, orientation 6", 6, 1, 1, vigra::Diff2D(1, 1), Position(0, 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        image.orientation(c.orientation);
        const range r = image.horizontalRange(c.w, c.h, 0, 0, c.w, c.h);
        EXPECT_EQ(extentOf(r), c.extent);
        EXPECT_EQ(storedAt(r.first), c.first);
    }
}

// A stored width of 1 drawn wider: every sample is column 0, forward and mirrored, and the
// window's extent still counts its samples (a walk that never moves would make it 0, or divide
// by zero when the distance is estimated).
TEST(OrvBasicImageTest, OnePixelWideImageDrawnWider)
{
    OrvBasicImage image(1, 2);
    labelPixels(image);
    for (int n : {1, 2, 5}) {
        SCOPED_TRACE(n);
        image.orientation(n);
        const int w = n <= 4 ? 4 : 2;
        const int h = n <= 4 ? 2 : 4;
        const range r = image.horizontalRange(w, h, 0, 0, w, h);
        EXPECT_EQ(extentOf(r), vigra::Diff2D(w, h));
        for (const std::vector<Position>& row : walk(r)) {
            for (const Position& p : row) {
                EXPECT_EQ(p.first, 0);
            }
        }
    }
}

TEST(OrvBasicImageTest, UprightDistancesAreTheDisplaySize)
{
    OrvBasicImage image(6, 4);
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        image.orientation(n);
        const range r = image.horizontalRange();
        const int dw = n <= 4 ? 6 : 4;
        const int dh = n <= 4 ? 4 : 6;
        // Start minus end is the negative display size, forward and backward alike.
        EXPECT_EQ(r.first.x() - r.second.x(), -dw);
        EXPECT_EQ(r.first.y() - r.second.y(), -dh);
        EXPECT_EQ(r.second.x() - r.first.x(), dw);
    }
}

// The estimate k0 can be far off when one position spans many steps (E = 3, w = 1000); the
// correction steps must land exactly, in both directions.
TEST(OrvBasicImageTest, StridedDistanceCountsEveryStep)
{
    struct Case {
        const char* what;
        int q, r, d, f;
    };
    const Case cases[] = {
        {"100 over 7", 16, 3, 6, 3},
        {"3 over 1000", 0, 2, 999, 997},
        {"unit", 1, 0, 5, 0},
        {"3 over 5", 0, 2, 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const OrvBasicImage::StridedIterator origin(7, c.q, c.r, c.d, c.f);
        const OrvBasicImage::ReverseIterator reverseOrigin(7, c.q, c.r, c.d, c.f);
        for (long long a : {0LL, 1LL, 5LL, 499LL, 1500LL}) {
            for (long long b : {0LL, 2LL, 498LL, 1501LL}) {
                OrvBasicImage::StridedIterator ia(origin);
                OrvBasicImage::StridedIterator ib(origin);
                ia += a;
                ib += b;
                EXPECT_EQ(ia - ib, a - b) << a << " " << b;
                OrvBasicImage::ReverseIterator ra(reverseOrigin);
                OrvBasicImage::ReverseIterator rb(reverseOrigin);
                ra += a;
                rb += b;
                EXPECT_EQ(ra - rb, a - b) << a << " " << b;
            }
        }
    }
}

// += n must equal n single steps, both ways, for either kind.
TEST(OrvBasicImageTest, MovingByNEqualsNSteps)
{
    OrvBasicImage::StridedIterator stepped(0, 16, 3, 6, 3);
    OrvBasicImage::StridedIterator jumped(stepped);
    OrvBasicImage::ReverseIterator reverseStepped(99, 16, 3, 6, 3);
    OrvBasicImage::ReverseIterator reverseJumped(reverseStepped);
    for (int k = 1; k <= 6; ++k) {
        ++stepped;
        ++reverseStepped;
    }
    jumped += 6;
    reverseJumped += 6;
    EXPECT_EQ(*jumped, 99);
    EXPECT_TRUE(jumped == stepped);
    EXPECT_EQ(*reverseJumped, 0);
    EXPECT_TRUE(reverseJumped == reverseStepped);
    jumped += -6;
    for (int k = 1; k <= 6; ++k) {
        --stepped;
    }
    EXPECT_EQ(*jumped, 0);
    EXPECT_TRUE(jumped == stepped);
}

TEST(OrvBasicImageTest, ReverseMinusNIsACopyMovedForward)
{
    const OrvBasicImage::ReverseIterator at10(10, 1, 0, 20, 0);
    for (long long n : {3LL, 0LL, -2LL}) {
        SCOPED_TRACE(n);
        const OrvBasicImage::ReverseIterator moved = at10 - n;
        EXPECT_EQ(*moved, 10 + n);
        EXPECT_EQ(*at10, 10);
    }
}

TEST(OrvBasicImageTest, ComparingDifferentKindsIsABadCast)
{
    const OrvBasicImage::StridedIterator forward(3, 1, 0, 5, 0);
    const OrvBasicImage::ReverseIterator backward(3, 1, 0, 5, 0);
    EXPECT_THROW((void)(forward == backward), std::bad_cast);
    EXPECT_THROW((void)(backward == forward), std::bad_cast);
    EXPECT_THROW((void)(forward - backward), std::bad_cast);
}

// Image iterator copies must own their position iterators: moving a copy leaves the original.
TEST(OrvBasicImageTest, IteratorCopiesShareNothing)
{
    OrvBasicImage image(4, 3);
    labelPixels(image);
    image.orientation(7);
    const range r = image.horizontalRange();
    Iterator copy = r.first;
    ++copy.x();
    ++copy.y();
    EXPECT_EQ(storedAt(r.first), exifStored(7, 0, 0, 4, 3));
    EXPECT_EQ(storedAt(copy), exifStored(7, 1, 1, 4, 3));
    Iterator assigned;
    assigned = copy;
    ++copy.x();
    EXPECT_EQ(storedAt(assigned), exifStored(7, 1, 1, 4, 3));
}

// The inverse range of orientation n over an upright or thumbnail range of n is the same walk in
// stored order: the upright range of orientation 1 (or its thumbnail with the sizes swapped when
// n transposes).
// check(vigra::MetaInt<N>()) for N = 1 to 8.
template <class Check>
void forEachOrientation(Check check)
{
    check(vigra::MetaInt<1>());
    check(vigra::MetaInt<2>());
    check(vigra::MetaInt<3>());
    check(vigra::MetaInt<4>());
    check(vigra::MetaInt<5>());
    check(vigra::MetaInt<6>());
    check(vigra::MetaInt<7>());
    check(vigra::MetaInt<8>());
}

TEST(OrvBasicImageTest, OrientedRangeReturnsToStoredOrder)
{
    OrvBasicImage image(7, 5);
    labelPixels(image);
    image.orientation(1);
    const std::vector<std::vector<Position>> stored = walk(image.horizontalRange());
    const std::vector<std::vector<Position>> storedThumbnail = walk(image.horizontalRange(4, 3, 0, 0, 4, 3));
    const std::vector<std::vector<Position>> storedTransposedThumbnail =
        walk(image.horizontalRange(3, 4, 0, 0, 3, 4));
    forEachOrientation([&](auto orientation) {
        const int n = decltype(orientation)::value;
        SCOPED_TRACE(n);
        image.orientation(n);
        EXPECT_EQ(walk(image.orientedRange(image.horizontalRange(), orientation)), stored);
        const range thumbnail = image.horizontalRange(4, 3, 0, 0, 4, 3);
        EXPECT_EQ(walk(image.orientedRange(thumbnail, orientation)),
                  n <= 4 ? storedThumbnail : storedTransposedThumbnail);
    });
}

TEST(OrvBasicImageTest, OrientedRangeOfTheEmptyRangeThrows)
{
    OrvBasicImage image(3, 2);
    image.orientation(0);
    const range empty = image.horizontalRange();
    EXPECT_THROW(image.orientedRange(empty, vigra::MetaInt<3>()), OrvException);
}

// A copy must sample floor(i·W/w) exactly: a rounded or accumulated-float index drifts by one.
TEST(OrvBasicImageTest, CopyTakesNearestStoredSamples)
{
    struct Case {
        const char* what;
        int W, H, w, h;
    };
    const Case cases[] = {
        {"5 × 3 to 2 × 1", 5, 3, 2, 1}, {"5 × 3 to 5 × 3", 5, 3, 5, 3},     {"7 × 4 to 3 × 3", 7, 4, 3, 3},
        {"3 × 2 to 8 × 5", 3, 2, 8, 5}, {"100 × 9 to 7 × 2", 100, 9, 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvBasicImage image(c.W, c.H);
        labelPixels(image);
        image.orientation(6);
        const std::unique_ptr<OrvBasicImage> copy = image.copy(c.w, c.h);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->width(), c.w);
        EXPECT_EQ(copy->height(), c.h);
        EXPECT_EQ(copy->orientation(), 1);
        for (int j = 0; j < c.h; ++j) {
            for (int i = 0; i < c.w; ++i) {
                const RGBEValue& pixel = copy->pixels()(i, j);
                EXPECT_EQ(Position(pixel.r, pixel.g), Position(i * c.W / c.w, j * c.H / c.h))
                    << i << ", " << j;
            }
        }
    }
    OrvBasicImage image(5, 3);
    labelPixels(image);
    const std::unique_ptr<OrvBasicImage> copy = image.copy(2, 1);
    EXPECT_EQ(Position(copy->pixels()(0, 0).r, copy->pixels()(0, 0).g), Position(0, 0));
    EXPECT_EQ(Position(copy->pixels()(1, 0).r, copy->pixels()(1, 0).g), Position(2, 0));
}

TEST(OrvBasicImageTest, CopyOfNoSizeIsNull)
{
    const OrvBasicImage image(5, 3);
    EXPECT_EQ(image.copy(0, 3), nullptr);
    EXPECT_EQ(image.copy(2, -1), nullptr);
}

TEST(OrvBasicImageTest, NewImageIsBlackWithOrientationOne)
{
    const OrvBasicImage image(3, 2);
    EXPECT_EQ(image.orientation(), 1);
    for (const RGBEValue& pixel : {image.pixels()(0, 0), image.pixels()(2, 1)}) {
        EXPECT_EQ(pixel.r + pixel.g + pixel.b + pixel.e, 0);
    }
    for (int channel = 0; channel < 3; ++channel) {
        const Histogram<double>& record = image.histogram(channel);
        char name[32];
        std::snprintf(name, sizeof name, "%p", static_cast<const void*>(&record));
        EXPECT_STREQ(record.hist->GetName(), name);
        EXPECT_EQ(record.hist->Integral(0, record.binCount - 1), 0.0);
    }
}

// Channel order, the underflow rule for a zero mantissa, the offset by the axis minimum and the
// clamping to the cells; the histograms accumulate over calls.
TEST(OrvBasicImageTest, FillHistogramsCountsLog2Values)
{
    OrvBasicImage image(4, 1);
    image.pixels()(0, 0) = RGBEValue{128, 0, 64, 128};    // r: log2(0.5) = −1, g: zero, b: −2
    image.pixels()(1, 0) = RGBEValue{255, 255, 255, 255}; // far above the axis: overflow cell
    image.pixels()(2, 0) = RGBEValue{1, 1, 1, 0};         // far below: cell 0
    image.pixels()(3, 0) = RGBEValue{128, 128, 128, 129}; // log2 value 0
    image.fillHistograms();
    image.fillHistograms();
    const Histogram<double>& r = image.histogram(0);
    const Histogram<double>& g = image.histogram(1);
    const Histogram<double>& b = image.histogram(2);
    // int(128·(−1 + 15.99609375) + 1) = 1920, the bin FindBin gives for −1 as well.
    EXPECT_EQ(r.FindBin(-1.0), 1920);
    EXPECT_EQ(r.hist->GetBinContent(1920), 2.0);
    EXPECT_EQ(b.hist->GetBinContent(b.FindBin(-2.0)), 2.0);
    EXPECT_EQ(r.hist->GetBinContent(r.FindBin(0.0)), 2.0);
    EXPECT_EQ(g.hist->GetBinContent(0), 4.0); // zero mantissa and far below
    EXPECT_EQ(g.hist->GetBinContent(g.FindBin(0.0)), 2.0);
    for (const Histogram<double>* record : {&r, &g, &b}) {
        EXPECT_EQ(record->hist->GetBinContent(4096), 2.0);
        EXPECT_EQ(record->hist->Integral(0, 4096), 8.0);
    }
    EXPECT_EQ(r.hist->GetBinContent(0), 2.0);
}

} // namespace
