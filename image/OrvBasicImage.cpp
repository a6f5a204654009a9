#include "image/OrvBasicImage.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "image/utilities/OrvException.h"

sigc::signal<void, OrvBasicImage::trcParameters&> OrvBasicImage::sig_trcParameters;

namespace {

using Iterator = OrvBasicImage::Iterator;
using range = OrvBasicImage::range;
using Strided = OrvBasicImage::Strided;

/// How an orientation walks the stored grid: display x along rows instead of columns
/// (transposed), and which display axes run backwards.
struct Walk {
    // The backward flags belong to display axes, not stored ones. Code 6 is {true, true, false}:
    // display x walks the rows from last to first, while display y walks the columns forwards.
    bool transposed;
    bool xBackward;
    bool yBackward;
};

// The eight EXIF orientations, 1 to 8.
constexpr Walk kWalks[9] = {
    {false, false, false}, // unused
    {false, false, false}, {false, true, false}, {false, true, true}, {false, false, true},
    {true, false, false},  {true, true, false},  {true, true, true},  {true, false, true},
};

/// Step q + r/d with phase f of one display axis.
struct Stride {
    // After k steps a walk has moved k·q plus the carries collected from r/d, and f decides at
    // which step the first carry falls. For axes of at least one pixel, the two builders below
    // keep d above 0 and r in 0 ≤ r < d.
    int q;
    int r;
    int d;
    int f;
};

Stride unitStride(int length)
{
    // With r = 0 there is no carry, so the period only has to be positive. It is, because
    // horizontalRange() calls grid.begin() first, which throws on an empty grid.
    return Stride{1, 0, length, 0};
}

// Sample k of n along a display axis of length E lands on floor((k·(E − 1) + max(r − 1, 0)) / (n − 1)).
// A single sample has no period n − 1; it takes the first display position, and one step moves past
// the axis, as a unit step does from the last position.
// An axis of length 1 has q = r = 0: a walk that never moves, whose steps could not be counted, so
// the window's extent would read as 0. It is walked instead with r = 1 over a period 2n − 1 and
// phase n − 1: the n samples stay on position 0 in either direction and step n leaves the axis.
Stride thumbnailStride(int length, int samples)
{
    if (samples <= 1) {
        // On an axis of length 10 the only sample is position 0 and one step leads to position 10,
        // so the range's end still differs from its start by exactly one step.
        return Stride{length, 0, 1, 0};
    }
    if (length == 1) {
        // For 4 samples this is r = 1, d = 7, f = 3: steps 1 to 3 stay on position 0 and step 4
        // carries to 1. Walking backwards, steps 1 to 3 also stay and step 4 reaches −1.
        return Stride{0, 1, 2 * samples - 1, samples - 1};
    }
    const int d = samples - 1;
    const int q = (length - 1) / d;
    const int r = (length - 1) % d;
    // Length 6 with 4 samples gives q = 1, r = 2, d = 3, f = 1 and the positions 0, 2, 3, 5, so
    // both ends of the axis are hit. A backward walk from 5 with the same phase gives 5, 3, 2, 0,
    // because d steps make up one full period and restore the phase.
    return Stride{q, r, d, r != 0 ? d - r : 0};
}

/// The start iterator of a walk over data (stored width and height), its x and y position
/// iterators with strides sx and sy, starting at the first display position of each axis.
Iterator startOf(RGBEValue* data, int width, int height, const Walk& walk, const Stride& sx, const Stride& sy)
{
    const int xLength = walk.transposed ? height : width;
    const int yLength = walk.transposed ? width : height;
    // A backward walk begins at the last stored position, which is the first display position of a
    // mirrored axis. These four are locals; Iterator clones the two it is given, so nothing refers
    // to them after the return.
    OrvBasicImage::StridedIterator forwardX(0, sx.q, sx.r, sx.d, sx.f);
    OrvBasicImage::ReverseIterator backwardX(xLength - 1, sx.q, sx.r, sx.d, sx.f);
    OrvBasicImage::StridedIterator forwardY(0, sy.q, sy.r, sy.d, sy.f);
    OrvBasicImage::ReverseIterator backwardY(yLength - 1, sy.q, sy.r, sy.d, sy.f);
    OrvBasicImage::OrientedIterator& x =
        walk.xBackward ? static_cast<OrvBasicImage::OrientedIterator&>(backwardX) : forwardX;
    OrvBasicImage::OrientedIterator& y =
        walk.yBackward ? static_cast<OrvBasicImage::OrientedIterator&>(backwardY) : forwardY;
    // Iterator assigns the roles by object identity, so (x, y, y, x) takes the column from y and
    // the row from x. For code 6 on a grid 4 wide and 3 high, the first display pixel is column 0,
    // row 2, that is data[2 · 4 + 0].
    if (walk.transposed) {
        return Iterator(data, width, x, y, y, x);
    }
    return Iterator(data, width, x, y, x, y);
}

range makeRange(const Iterator& start, const vigra::Diff2D& size)
{
    // The end is moved along both axes at once. It serves to measure the extent by subtraction and
    // need not lie on a pixel.
    return range(start, start + size, vigra::StandardAccessor<RGBEValue>());
}

range emptyRange()
{
    return range(Iterator(), Iterator(), vigra::StandardAccessor<RGBEValue>());
}

/// The strided state of any position iterator; a plain one is a unit walk.
Strided stridedOf(const OrvBasicImage::OrientedIterator& position)
{
    if (const auto* strided = dynamic_cast<const OrvBasicImage::StridedIterator*>(&position)) {
        return strided->strided();
    }
    if (const auto* reverse = dynamic_cast<const OrvBasicImage::ReverseIterator*>(&position)) {
        // The state carries no direction: a reverse walk comes back as the strided walk it steps
        // backwards through, so the caller has to know which way it ran.
        return reverse->strided();
    }
    return Strided(boost::counting_iterator<int>(*position), 1, 0, 1, 0);
}

/// form(vigra::MetaInt<N>()) for the orientation code N from 1 to 8, the empty range otherwise.
template <class Form>
range byOrientation(int code, Form form)
{
    // The code is known only at run time, while the range functions take it as a template
    // argument. A code outside 1 to 8 returns without calling form, so even an image without
    // pixels then yields the empty range instead of a precondition violation.
    switch (code) {
    case 1:
        return form(vigra::MetaInt<1>());
    case 2:
        return form(vigra::MetaInt<2>());
    case 3:
        return form(vigra::MetaInt<3>());
    case 4:
        return form(vigra::MetaInt<4>());
    case 5:
        return form(vigra::MetaInt<5>());
    case 6:
        return form(vigra::MetaInt<6>());
    case 7:
        return form(vigra::MetaInt<7>());
    case 8:
        return form(vigra::MetaInt<8>());
    default:
        return emptyRange();
    }
}

// log2(m / 256) rounded to six significant digits, as the decimal literals of a printed table
// would hold them; entry 0 is the most negative six-digit double. Built without the C locale.
struct Log2Table {
    double entries[256];

    Log2Table()
    {
        // fillHistograms() handles a zero mantissa before it looks anything up, so this entry does
        // not enter its arithmetic.
        entries[0] = -1.79769e+308;
        for (int m = 1; m < 256; ++m) {
            const double exact = std::log2(static_cast<double>(m) / 256.0);
            char text[32];
            const std::to_chars_result printed =
                std::to_chars(text, text + sizeof text, exact, std::chars_format::general, 6);
            // Printing and parsing back does the rounding: m = 192 gives log2(0.75) = −0.4150374…,
            // which is stored as −0.415037. The text has no terminating zero, so printed.ptr marks
            // its end for the parser.
            double rounded = exact;
            std::from_chars(text, printed.ptr, rounded);
            entries[m] = rounded;
        }
    }
};

const Log2Table& log2Table()
{
    // Built on the first call and then shared by all images; the language guarantees that a
    // function-local static is initialized only once.
    static const Log2Table table;
    return table;
}

} // namespace

OrvBasicImage::OrientedIterator& OrvBasicImage::OrientedIterator::operator+=(const long long& n)
{
    current += static_cast<int>(n);
    return *this;
}

long long OrvBasicImage::OrientedIterator::operator-(const OrientedIterator& other) const
{
    // Widened before the subtraction, so positions far apart cannot overflow int.
    return static_cast<long long>(current) - other.current;
}

OrvBasicImage::OrientedIterator& OrvBasicImage::OrientedIterator::operator++()
{
    ++current;
    return *this;
}

OrvBasicImage::OrientedIterator& OrvBasicImage::OrientedIterator::operator--()
{
    --current;
    return *this;
}

bool OrvBasicImage::OrientedIterator::operator==(const OrientedIterator& other) const
{
    return current == other.current;
}

OrvBasicImage::StridedIterator::StridedIterator(int position, int q, int r, int d, int f)
    : Strided(boost::counting_iterator<int>(position), q, r, d, f)
{}

OrvBasicImage::StridedIterator::StridedIterator(const Strided& strided) : Strided(strided) {}

OrvBasicImage::StridedIterator& OrvBasicImage::StridedIterator::operator+=(const long long& n)
{
    strided() += static_cast<Strided::difference_type>(n);
    return *this;
}

long long OrvBasicImage::StridedIterator::operator-(const OrientedIterator& other) const
{
    // The result counts steps, not positions: on a walk with q = 3 and r = 0, positions 0 and 9
    // are three steps apart. Both iterators must come from the same walk for the count to mean
    // anything.
    return strided().difference(dynamic_cast<const StridedIterator&>(other).strided());
}

OrvBasicImage::StridedIterator& OrvBasicImage::StridedIterator::operator++()
{
    ++strided();
    return *this;
}

OrvBasicImage::StridedIterator& OrvBasicImage::StridedIterator::operator--()
{
    --strided();
    return *this;
}

bool OrvBasicImage::StridedIterator::operator==(const OrientedIterator& other) const
{
    return strided() == dynamic_cast<const StridedIterator&>(other).strided();
}

OrvBasicImage::ReverseIterator::ReverseIterator(int position, int q, int r, int d, int f)
    : boost::reverse_iterator<Strided>(Strided(boost::counting_iterator<int>(position), q, r, d, f))
{}

OrvBasicImage::ReverseIterator& OrvBasicImage::ReverseIterator::operator+=(const long long& n)
{
    // Goes straight to the wrapped strided state with the sign turned, so position and phase stay
    // those of the forward walk and stridedOf() can hand them on unchanged.
    strided() += static_cast<Strided::difference_type>(-n);
    return *this;
}

long long OrvBasicImage::ReverseIterator::operator-(const OrientedIterator& other) const
{
    // A backward unit walk over 10 columns starts at 9 and ends at −1; the strided difference is
    // −10, and the negation gives the display extent 10.
    return -strided().difference(dynamic_cast<const ReverseIterator&>(other).strided());
}

OrvBasicImage::ReverseIterator& OrvBasicImage::ReverseIterator::operator++()
{
    --strided();
    return *this;
}

OrvBasicImage::ReverseIterator& OrvBasicImage::ReverseIterator::operator--()
{
    ++strided();
    return *this;
}

bool OrvBasicImage::ReverseIterator::operator==(const OrientedIterator& other) const
{
    return strided() == dynamic_cast<const ReverseIterator&>(other).strided();
}

OrvBasicImage::ReverseIterator OrvBasicImage::ReverseIterator::operator-(const long long& n) const
{
    ReverseIterator moved(*this);
    // Stepping back on a backward walk raises the position: with unit steps, 2 steps back from
    // position 3 give 5.
    moved.strided() += static_cast<Strided::difference_type>(n);
    return moved;
}

OrvBasicImage::OrvBasicImage(int w, int h) : descriptiveValue(std::numeric_limits<float>::max())
{
    if (w >= 1 && h >= 1) {
        // Skipped for sizes below 1, which leaves the grid at 0 × 0; a later grid.begin() then
        // throws.
        grid.resize(w, h, RGBEValue());
    }
}

std::unique_ptr<OrvBasicImage> OrvBasicImage::copy(int w, int h) const
{
    if (w < 1 || h < 1) {
        return nullptr;
    }
    grid.begin(); // the precondition violation for an image without pixels
    // Only pixels are carried over. The result keeps orientation 1 and empty histograms, and a
    // caller that wants the orientation sets it itself, as orv::Image::copy() does.
    std::unique_ptr<OrvBasicImage> result = std::make_unique<OrvBasicImage>(w, h);
    const int sourceWidth = grid.width();
    const int sourceHeight = grid.height();
    const int columnStep = sourceWidth / w;
    const int columnRemainder = sourceWidth % w;
    const int rowStep = sourceHeight / h;
    const int rowRemainder = sourceHeight % h;
    // Each axis advances by the quotient per destination pixel and by one more whenever the
    // accumulated remainders use up another destination width: source = floor(i · W / w).
    int row = 0;
    // The counter starts at the full size and carries once it drops below 1. Reducing 5 rows to 3
    // has step 1 and remainder 2: the counter goes 3, 1, then −1, which carries and becomes 2, so
    // the rows read are 0, 1 and 3.
    int rowCounter = h;
    for (int j = 0; j < h; ++j) {
        int column = 0;
        int columnCounter = w;
        for (int i = 0; i < w; ++i) {
            result->grid(i, j) = grid(column, row);
            column += columnStep;
            columnCounter -= columnRemainder;
            if (columnCounter < 1) {
                columnCounter += w;
                ++column;
            }
        }
        row += rowStep;
        rowCounter -= rowRemainder;
        if (rowCounter < 1) {
            rowCounter += h;
            ++row;
        }
    }
    return result;
}

OrvBasicImage::range OrvBasicImage::horizontalRange()
{
    return byOrientation(orientationCode, [this](auto n) { return horizontalRange(n); });
}

OrvBasicImage::range OrvBasicImage::horizontalRange(int w, int h, int x, int y, int nx, int ny)
{
    return byOrientation(orientationCode, [&](auto n) { return horizontalRange(n, w, h, x, y, nx, ny); });
}

template <int N>
OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<N>)
{
    static_assert(N >= 1 && N <= 8, "OrvBasicImage::horizontalRange: orientation 1 to 8");
    // Fetched first because it throws on an image without pixels, before a length of 0 could
    // become the period of a stride.
    RGBEValue* const data = grid.begin();
    const Walk& walk = kWalks[N];
    const int xLength = walk.transposed ? grid.height() : grid.width();
    const int yLength = walk.transposed ? grid.width() : grid.height();
    const Iterator start =
        startOf(data, grid.width(), grid.height(), walk, unitStride(xLength), unitStride(yLength));
    return makeRange(start, vigra::Diff2D(xLength, yLength));
}

template <int N>
OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<N>, int w, int h, int x, int y, int nx,
                                                    int ny)
{
    static_assert(N >= 1 && N <= 8, "OrvBasicImage::horizontalRange: orientation 1 to 8");
    RGBEValue* const data = grid.begin();
    const Walk& walk = kWalks[N];
    const int xLength = walk.transposed ? grid.height() : grid.width();
    const int yLength = walk.transposed ? grid.width() : grid.height();
    // The strides come from the whole thumbnail size w × h, not from the window, so a window shows
    // the same samples as that part of the full thumbnail.
    Iterator start = startOf(data, grid.width(), grid.height(), walk, thumbnailStride(xLength, w),
                             thumbnailStride(yLength, h));
    // A negative x or y starts at sample 0 without shortening the window: x = −2 with nx = 5 still
    // spans 5 samples when w is at least 5.
    start += vigra::Diff2D(std::max(x, 0), std::max(y, 0));
    return makeRange(start, vigra::Diff2D(std::min(w, nx), std::min(h, ny)));
}

template <int N>
OrvBasicImage::range OrvBasicImage::orientedRange(const range& r, vigra::MetaInt<N>)
{
    static_assert(N >= 1 && N <= 8, "OrvBasicImage::orientedRange: orientation 1 to 8");
    // Null iterators own no position iterators, so the subtraction and the x() and y() calls below
    // would dereference null.
    if (r.first.isNull() || r.second.isNull()) {
        throw OrvException("OrvBasicImage::orientedRange(): empty range");
    }
    RGBEValue* const data = grid.begin();
    const Walk& walk = kWalks[N];
    // Counted in display steps, so it has to be swapped for transposing orientations before it can
    // serve as a column and row extent. Only positions and extents are taken from r; the pixels
    // come from this image's grid, so r should be a range over this image with orientation N.
    const vigra::Diff2D extent = r.second - r.first;
    // Stored columns are walked by display x unless the orientation transposes.
    StridedIterator columns(stridedOf(walk.transposed ? r.first.y() : r.first.x()));
    StridedIterator rows(stridedOf(walk.transposed ? r.first.x() : r.first.y()));
    const int columnExtent = walk.transposed ? extent.y : extent.x;
    const int rowExtent = walk.transposed ? extent.x : extent.y;
    const bool columnsBackward = walk.transposed ? walk.yBackward : walk.xBackward;
    const bool rowsBackward = walk.transposed ? walk.xBackward : walk.yBackward;
    // A backward walk starts at its highest column. Moving extent − 1 steps back reaches the
    // lowest one, from which a forward walk visits the same columns: for orientation 2 and width
    // 4, it goes from column 3 to column 0.
    if (columnsBackward) {
        columns += -static_cast<long long>(columnExtent - 1);
    }
    if (rowsBackward) {
        rows += -static_cast<long long>(rowExtent - 1);
    }
    // Columns always move with x here, whatever N is, so the result is never transposed.
    const Iterator start(data, grid.width(), columns, rows, columns, rows);
    return makeRange(start, vigra::Diff2D(columnExtent, rowExtent));
}

// The member templates are defined in this source file, so code that includes only the header
// links against these instantiations. A new range template needs its own set here.
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<1>);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<2>);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<3>);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<4>);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<5>);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<6>);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<7>);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<8>);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<1>, int, int, int, int, int, int);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<2>, int, int, int, int, int, int);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<3>, int, int, int, int, int, int);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<4>, int, int, int, int, int, int);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<5>, int, int, int, int, int, int);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<6>, int, int, int, int, int, int);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<7>, int, int, int, int, int, int);
template OrvBasicImage::range OrvBasicImage::horizontalRange(vigra::MetaInt<8>, int, int, int, int, int, int);
template OrvBasicImage::range OrvBasicImage::orientedRange(const range&, vigra::MetaInt<1>);
template OrvBasicImage::range OrvBasicImage::orientedRange(const range&, vigra::MetaInt<2>);
template OrvBasicImage::range OrvBasicImage::orientedRange(const range&, vigra::MetaInt<3>);
template OrvBasicImage::range OrvBasicImage::orientedRange(const range&, vigra::MetaInt<4>);
template OrvBasicImage::range OrvBasicImage::orientedRange(const range&, vigra::MetaInt<5>);
template OrvBasicImage::range OrvBasicImage::orientedRange(const range&, vigra::MetaInt<6>);
template OrvBasicImage::range OrvBasicImage::orientedRange(const range&, vigra::MetaInt<7>);
template OrvBasicImage::range OrvBasicImage::orientedRange(const range&, vigra::MetaInt<8>);

void OrvBasicImage::fillHistograms()
{
    const RGBEValue* const first = grid.begin();
    // Pixels are visited in stored order; orientation has no influence on the counts.
    const RGBEValue* const last = grid.end();
    const Log2Table& table = log2Table();
    for (const RGBEValue* pixel = first; pixel != last; ++pixel) {
        const std::uint8_t mantissas[3] = {pixel->r, pixel->g, pixel->b};
        for (int channel = 0; channel < 3; ++channel) {
            Histogram<double>& record = histograms[static_cast<std::size_t>(channel)];
            const int m = mantissas[channel];
            int bin = 0;
            // Zero has no logarithm, so it stays in bin 0, ROOT's underflow cell.
            if (m != 0) {
                const double lowerEdge = record.hist->GetXaxis()->GetXmin();
                // The value is log2(m / 256) + (e − 128), measured from the axis minimum. With m =
                // 128, e = 130 and a minimum of −10, v is (−1 + 10) + 2 = 11.
                const double v = (table.entries[m] - lowerEdge) + static_cast<double>(pixel->e - 128);
                // The added 1 is there because ROOT numbers the regular bins from 1. With a
                // resolution of 128 bins per unit, v = 11 falls in bin 1409.
                bin = static_cast<int>(record.resolution * v + 1.0);
                // AddBinContent() writes to the cell it is given, so values off the axis must be
                // limited to the existing cells first.
                bin = std::min(std::max(bin, 0), record.binCount - 1);
            }
            record.hist->AddBinContent(bin);
        }
    }
}
