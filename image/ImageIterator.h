#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include <vigra/diff2d.hxx>

namespace orv {
namespace detail {

/// Frees a position iterator cloned into storage of its own `size()`.
template <class POSITION>
struct ClonedPositionDeleter {
    void operator()(POSITION* position) const
    {
        // The storage starts at the most derived object, which need not be the POSITION part.
        void* const storage = dynamic_cast<void*>(position);
        position->~POSITION();
        ::operator delete(storage);
    }
};

template <class POSITION>
using ClonedPosition = std::unique_ptr<POSITION, ClonedPositionDeleter<POSITION>>;

/// A copy of position in storage of position.size() bytes (null for null).
///
/// Required interface of POSITION: `std::size_t size() const` (the concrete object's size) and
/// `POSITION* copyInto(void* storage) const` (copy-constructs the concrete object there), both
/// virtual, and a virtual destructor.
template <class POSITION>
ClonedPosition<POSITION> clonePosition(const POSITION* position)
{
    if (!position) {
        return ClonedPosition<POSITION>();
    }
    void* const storage = ::operator new(position->size());
    try {
        return ClonedPosition<POSITION>(position->copyInto(storage));
    } catch (...) {
        ::operator delete(storage);
        throw;
    }
}

} // namespace detail

/// Common part of the 2-D image iterators built from two polymorphic position iterators: the x
/// iterator moves with display x, the y iterator with display y, and the pixel is
/// data[row position × width + column position], where the column comes from one of them and the
/// row from the other. Mirroring and transposing a stored grid thus need no copy of the pixels.
///
/// The iterator owns clones of its two position iterators; copies clone them again and share
/// nothing. A default-constructed (null) iterator has no position iterators and no data and must
/// not be moved or dereferenced.
///
/// Required interface of POSITION: `const int& operator*() const`, `operator+=(const long long&)`,
/// `long long operator-(const POSITION&) const`, and the cloning interface of
/// `detail::clonePosition`.
///
/// Thread contract: a plain value; distinct iterators may be used on different threads, but two
/// iterators writing the same pixel must not.
template <class IMAGEITERATOR, class PIXELTYPE, class POSITION>
class ImageIteratorBase {
    detail::ClonedPosition<POSITION> xIterator;
    detail::ClonedPosition<POSITION> yIterator;
    bool columnsFromX = true;
    bool rowsFromY = true;
    PIXELTYPE* data = nullptr;
    int width = 0;

protected:
    ImageIteratorBase() = default;
    // Column from the x iterator exactly when c is the very object a; row from the y iterator
    // exactly when d is the very object b.
    ImageIteratorBase(PIXELTYPE* data, int width, POSITION& a, POSITION& b, POSITION& c, POSITION& d)
        : xIterator(detail::clonePosition<POSITION>(&a)), yIterator(detail::clonePosition<POSITION>(&b)),
          columnsFromX(&c == &a), rowsFromY(&d == &b), data(data), width(width)
    {}
    ImageIteratorBase(const ImageIteratorBase& other)
        : xIterator(detail::clonePosition<POSITION>(other.xIterator.get())),
          yIterator(detail::clonePosition<POSITION>(other.yIterator.get())), columnsFromX(other.columnsFromX),
          rowsFromY(other.rowsFromY), data(other.data), width(other.width)
    {}
    ImageIteratorBase(ImageIteratorBase&&) noexcept = default;
    ImageIteratorBase& operator=(const ImageIteratorBase& other)
    {
        if (this != &other) {
            ImageIteratorBase copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    ImageIteratorBase& operator=(ImageIteratorBase&&) noexcept = default;
    ~ImageIteratorBase() = default;

public:
    /// True for the iterators of an empty range (no position iterators, no data).
    bool isNull() const { return !xIterator; }

    /// The position iterator that moves with display x. Moving it moves this iterator.
    POSITION& x() { return *xIterator; }
    const POSITION& x() const { return *xIterator; }
    /// The position iterator that moves with display y.
    POSITION& y() { return *yIterator; }
    const POSITION& y() const { return *yIterator; }

    /// The pixel at the current column and row (unchecked).
    PIXELTYPE& operator*() const
    {
        const int column = columnsFromX ? **xIterator : **yIterator;
        const int row = rowsFromY ? **yIterator : **xIterator;
        return data[static_cast<std::ptrdiff_t>(row) * width + column];
    }

    /// Moves the x iterator by d.x steps and the y iterator by d.y steps.
    IMAGEITERATOR& operator+=(const vigra::Diff2D& d)
    {
        *xIterator += static_cast<long long>(d.x);
        *yIterator += static_cast<long long>(d.y);
        return static_cast<IMAGEITERATOR&>(*this);
    }
    /// A copy moved by d (see operator+=).
    IMAGEITERATOR operator+(const vigra::Diff2D& d) const
    {
        IMAGEITERATOR moved(static_cast<const IMAGEITERATOR&>(*this));
        moved += d;
        return moved;
    }
    /// The steps (x, y) that take other to this iterator, through the position iterators' `-`.
    vigra::Diff2D operator-(const ImageIteratorBase& other) const
    {
        return vigra::Diff2D(static_cast<int>(*xIterator - *other.xIterator),
                             static_cast<int>(*yIterator - *other.yIterator));
    }
};

/// The 2-D iterator over an image of PIXELTYPE, walked through position iterators derived from
/// POSITION (see ImageIteratorBase). Construct it with the grid's data and width and four position
/// iterators a, b, c, d: the x iterator is a clone of a, the y iterator a clone of b; (a, b, a, b)
/// reads columns from x and rows from y, (a, b, b, a) the transposed way.
template <class PIXELTYPE, class POSITION>
class ImageIterator : public ImageIteratorBase<ImageIterator<PIXELTYPE, POSITION>, PIXELTYPE, POSITION> {
    using Base = ImageIteratorBase<ImageIterator<PIXELTYPE, POSITION>, PIXELTYPE, POSITION>;

public:
    using value_type = PIXELTYPE;
    using reference = PIXELTYPE&;

    /// A null iterator (see ImageIteratorBase::isNull).
    ImageIterator() = default;
    /// Clones a and b; the references c and d only choose the column and the row iterator.
    ImageIterator(PIXELTYPE* data, int width, POSITION& a, POSITION& b, POSITION& c, POSITION& d)
        : Base(data, width, a, b, c, d)
    {}
};

} // namespace orv
