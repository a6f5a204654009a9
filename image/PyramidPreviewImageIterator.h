#pragma once

#include <cstddef>
#include <iterator>

#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/imageiterator.hxx>
#include <vigra/iteratortags.hxx>

#include "image/PPI.h"
#include "image/PyramidPreviewImage.h"

namespace orv {

namespace detail {

/// One axis of a `PyramidPreviewImageIterator`: a walk over a line of a source image. `Line` is the
/// source's 1-D iterator at the line's first element; dereferencing reads the element at the walk's
/// position.
template <class Line, class Value, class Reference>
class PyramidPreviewLineIterator {
public:
    using Walk = PPI<int>::IntervalIterator;
    using value_type = Value;
    using reference = Reference;
    using index_reference = Reference;
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::forward_iterator_tag;

    PyramidPreviewLineIterator(Line line, const Walk& walk) : line(line), walk(walk) {}

    reference operator*() const { return line[walk.position()]; }

    PyramidPreviewLineIterator& operator++()
    {
        ++walk;
        return *this;
    }

    PyramidPreviewLineIterator& operator+=(difference_type n)
    {
        walk += n;
        return *this;
    }

    PyramidPreviewLineIterator operator+(difference_type n) const
    {
        PyramidPreviewLineIterator moved = *this;
        moved += n;
        return moved;
    }

    difference_type operator-(const PyramidPreviewLineIterator& other) const { return walk - other.walk; }
    bool operator==(const PyramidPreviewLineIterator& other) const { return walk == other.walk; }
    bool operator!=(const PyramidPreviewLineIterator& other) const { return walk != other.walk; }

private:
    Line line;
    Walk walk;
};

} // namespace detail

/// 2-D iterator over a source image through the geometry of a target level: `x` walks source column
/// indices, `y` source row indices, each an interval walk of the target's axis with an origin that
/// turns level positions into the source's stored indices. Moving x or y by one takes one walk step;
/// dereferencing reads the source sample at (x position, y position). A pair of them (upper left and
/// the upper left moved W steps in x and H in y) is a source range for `vigra::copyImage` into the
/// target's `data`: the sparse copy.
///
/// `I` is a vigra image iterator at the source's stored sample (0, 0), instantiated as
/// `vigra::BasicImageIterator<float, float**>` (or its const counterpart).
///
/// Thread contract: a plain value; it borrows the source image, which must outlive it and must not be
/// resized meanwhile. Reading through it is safe while nobody writes the source.
template <class I>
class PyramidPreviewImageIterator {
public:
    using Walk = PPI<int>::IntervalIterator;
    using value_type = typename I::value_type;
    using reference = typename I::reference;
    using index_reference = typename I::index_reference;
    using pointer = typename I::pointer;
    using difference_type = vigra::Diff2D;
    using iterator_category = ::image_traverser_tag; // vigra declares its traverser tag globally
    using row_iterator = detail::PyramidPreviewLineIterator<typename I::row_iterator, value_type, reference>;
    using column_iterator =
        detail::PyramidPreviewLineIterator<typename I::column_iterator, value_type, reference>;

    /// Column walk; its positions are source column indices.
    Walk x;
    /// Row walk; its positions are source row indices.
    Walk y;

    /// @param source vigra iterator at the source's stored sample (0, 0)
    PyramidPreviewImageIterator(I source, const Walk& x, const Walk& y) : x(x), y(y), source(source) {}

    reference operator*() const { return source[vigra::Diff2D(x.position(), y.position())]; }

    PyramidPreviewImageIterator& operator+=(const vigra::Diff2D& d)
    {
        x += d.x;
        y += d.y;
        return *this;
    }

    PyramidPreviewImageIterator operator+(const vigra::Diff2D& d) const
    {
        PyramidPreviewImageIterator moved = *this;
        moved += d;
        return moved;
    }

    /// Steps between two iterators of the same range, per axis.
    vigra::Diff2D operator-(const PyramidPreviewImageIterator& other) const
    {
        return vigra::Diff2D(int(x - other.x), int(y - other.y));
    }

    bool operator==(const PyramidPreviewImageIterator& other) const { return x == other.x && y == other.y; }
    bool operator!=(const PyramidPreviewImageIterator& other) const { return !(*this == other); }

    /// The current row, walked along x from the current column.
    row_iterator rowIterator() const
    {
        return row_iterator((source + vigra::Diff2D(0, y.position())).rowIterator(), x);
    }

    /// The current column, walked along y from the current row.
    column_iterator columnIterator() const
    {
        return column_iterator((source + vigra::Diff2D(x.position(), 0)).columnIterator(), y);
    }

private:
    I source;
};

/// Sparse copy: every stored sample (k, j) of `target` receives the sample of `source` at level position
/// (`target.columnMap`(k, 0), `target.rowMap`(0, j)), read through a `PyramidPreviewImageIterator` range
/// and `vigra::copyImage`. `source` is a densely stored level (one column run, one row run) whose first
/// stored column and row are its `overhang` left and top, as every level of the document pyramid is;
/// the walks carry the origins −`source.overhang`.left() and −`source.overhang`.top().
///
/// Throws OrvException when `source` is not stored that way or does not hold every stored position of
/// `target`. Only `target.data` changes. Reentrant.
void sparseCopy(PyramidPreviewImage<float>& target, const PyramidPreviewImage<float>& source);

} // namespace orv
