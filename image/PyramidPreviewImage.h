#pragma once

#include <utility>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>

#include "image/BorderCondition.h"
#include "image/PPI.h"
#include "image/PyramidPreviewRunIterator.h"

namespace orv {

/// One level of a luminance pyramid, restricted to what a view needs.
///
/// A view (navigator, zoomed preview, render tile) defines a grid of virtual samples over the whole
/// image and a window in that grid. Each virtual sample maps to one position of the level (its anchor,
/// see `PPI`); the level stores the positions of the walk around the window's anchors, plus up to
/// `margin` further walk steps before and after the window, never leaving the level by more than
/// `overhang`. Coarse levels end up dense; finer levels keep short runs around the anchors.
///
/// Sizes and extents are held minus one (the index of the last sample), as the walk uses them.
///
/// Thread contract: a value type without shared state. Distinct levels may be built, copied, filled and
/// resampled on different threads at once; one level is read by many threads only while none writes it.
template <class PixelType>
class PyramidPreviewImage {
public:
    using Run = std::pair<int, int>;

    /// The stored samples, W columns by H rows; sample (k, j) is the level's value at level position
    /// (`columnMap`(k, 0), `rowMap`(0, j)).
    vigra::BasicImage<PixelType> data;
    /// Number of virtual samples of the whole view along x and y, minus one.
    vigra::Size2D viewSize;
    /// First virtual sample of the window.
    vigra::Diff2D viewOffset;
    /// Number of virtual samples of the window, minus one.
    vigra::Size2D viewExtent;
    /// Walk steps stored before the window (left, top: zero or negative) and after it (right, bottom:
    /// zero or positive).
    vigra::Rect2D marginUsed;
    /// Width and height of the level, minus one (its last column and row).
    vigra::Size2D levelSize;
    /// Runs of stored columns holding consecutive level columns, each [first stored index, one past the
    /// last), increasing and together covering 0 to W.
    std::vector<Run> columnRuns;
    /// The same for rows, covering 0 to H.
    std::vector<Run> rowRuns;
    /// Level column of each stored column (W × 1), strictly increasing.
    vigra::BasicImage<int> columnMap;
    /// Level row of each stored row (1 × H), strictly increasing.
    vigra::BasicImage<int> rowMap;
    /// Wanted margin in walk steps: left, top ≤ 0 before the window; right, bottom ≥ 0 after it.
    vigra::Rect2D margin;
    /// How far stored positions may leave the level: columns stay in [left, levelSize.x + right], rows
    /// in [top, levelSize.y + bottom].
    vigra::Rect2D overhang;
    /// Half-width of the neighbourhood kept around each anchor along x and y.
    vigra::Diff2D halfWidth;
    /// Pole bits of this level after the constructor's clearing rule.
    BorderCondition borderCondition;
    /// Mean of the level's top row (level row 0, level columns 0 to levelSize.x); copied, not computed.
    double zenithMean;
    /// Mean of the level's bottom row; copied, not computed.
    double nadirMean;
    /// Mean gradient magnitude over the level's interior; copied, not computed.
    double meanGradient;

    /// Builds the stored geometry of a level for a view and fills `data` (W × H) with 0.
    ///
    /// Per axis, y before x: the margin before the window is walked backward from the window's first
    /// anchor while steps remain and the position stays above the overhang bound, the margin after it
    /// forward from the window's last anchor likewise; a step that leaves the overhang does not count.
    /// Pole bits: bit 0 of `border` is cleared when the whole wanted top margin was obtained
    /// (`margin`.top() equals `marginUsed`.top()), bit 1 likewise for the bottom, so a bit survives only
    /// when the stored rows reach that edge of the level inside the wanted margin.
    ///
    /// @param viewSize number of virtual samples of the whole view (each ≥ 1)
    /// @param viewOffset first window sample; 0 ≤ viewOffset and viewOffset + viewExtent ≤ viewSize
    /// @param viewExtent number of window samples (each ≥ 1)
    /// @param levelSize width and height of the level (each ≥ 1)
    /// @param margin wanted walk steps: left, top ≤ 0 and right, bottom ≥ 0 (a wrong sign stores no margin)
    /// @param overhang left, top ≤ 0 and right, bottom ≥ 0
    /// @param halfWidth each ≥ 0 (callers pass 1, 1)
    ///
    /// Sizes of one sample on an axis have no slope to map with: every virtual sample then sits on level
    /// position 0 and the level stores consecutive positions there, bounded by margin and overhang.
    /// Throws OrvException for arguments outside these ranges; memory exhaustion propagates as
    /// std::bad_alloc and no level is built.
    PyramidPreviewImage(const vigra::Size2D& viewSize, const vigra::Diff2D& viewOffset,
                        const vigra::Size2D& viewExtent, const vigra::Size2D& levelSize,
                        const vigra::Rect2D& margin, const vigra::Rect2D& overhang,
                        const vigra::Diff2D& halfWidth, BorderCondition border, double zenithMean,
                        double nadirMean, double meanGradient);

    /// Deep copy of every field.
    PyramidPreviewImage(const PyramidPreviewImage& other);

    /// Deep copy of every field; the sample buffer is reused when both have the same size.
    PyramidPreviewImage& operator=(const PyramidPreviewImage& other);

    ~PyramidPreviewImage();

    /// A column walk whose position is the first stored column plus n: the anchor of the window's
    /// first sample, with origin n, moved `marginUsed`.left() steps; step counter 0.
    template <class I>
    typename PPI<I>::IntervalIterator left(I n) const;

    /// A column walk whose position is the last stored column plus n: the anchor of the window's last
    /// sample, with origin n, moved `marginUsed`.right() steps; step counter 0.
    template <class I>
    typename PPI<I>::IntervalIterator right(I n) const;

    /// The row walk counterpart of `left`, moved `marginUsed`.top() steps.
    template <class I>
    typename PPI<I>::IntervalIterator top(I n) const;

    /// The row walk counterpart of `right`, moved `marginUsed`.bottom() steps.
    template <class I>
    typename PPI<I>::IntervalIterator bottom(I n) const;

    /// The run cursor on the first column run, the first row run and the start of `data`.
    /// Throws vigra::PreconditionViolation ("BasicImage::begin(): image must have non-zero size.")
    /// for a level without samples; a constructed level always has some.
    PyramidPreviewRunIterator ppsiUpperLeft();

    /// Fills `data` by resampling `source`, a level of another (or the same) resolution that covers the
    /// same view: first each stored source column onto this level's rows, then each resulting row onto
    /// this level's columns. Per axis: equal level sizes copy index for index; a finer destination
    /// interpolates linearly between the two stored samples around each destination sample
    /// (extrapolating past the last one); a coarser one takes a four-sample tent around it. Arithmetic in
    /// double, samples stored as float. Only `data` changes.
    ///
    /// @param zeroOutside what a destination sample gets when every tap is the same stored sample
    ///        (before the first stored centre, or a line of a single stored sample): 0 when true, else
    ///        that sample
    ///
    /// Precondition: both levels are built for the same view (the levels of one pyramid, or the levels
    /// of the document pyramid). Throws OrvException when an axis of equal level sizes stores a
    /// different number of samples in the two levels, which only levels of different views do.
    /// @param team  split the rows over an OpenMP thread team (a large level outside any parallel
    ///        region); the result is the same either way
    ///
    /// Reentrant: the intermediate buffers are local.
    void interpolate(const PyramidPreviewImage& source, bool zeroOutside, bool team = false);
};

extern template class PyramidPreviewImage<float>;
extern template PPI<int>::IntervalIterator PyramidPreviewImage<float>::left<int>(int) const;
extern template PPI<int>::IntervalIterator PyramidPreviewImage<float>::right<int>(int) const;
extern template PPI<int>::IntervalIterator PyramidPreviewImage<float>::top<int>(int) const;
extern template PPI<int>::IntervalIterator PyramidPreviewImage<float>::bottom<int>(int) const;

} // namespace orv
