#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include <boost/iterator/counting_iterator.hpp>
#include <boost/iterator/reverse_iterator.hpp>
#include <sigc++/sigc++.h>
#include <vigra/accessor.hxx>
#include <vigra/basicimage.hxx>
#include <vigra/metaprogramming.hxx>
#include <vigra/tuple.hxx>

#include "image/ImageIterator.h"
#include "image/RGBEValue.h"
#include "image/strided_iterator.h"
#include "toolkit/widgets/Histogram.h"

/// An RGBE image with an EXIF orientation tag (1 to 8), walked in upright display order through
/// ranges of 2-D iterators, so that a mirrored or turned image is shown without copying pixels.
///
/// The stored grid is W × H pixels, row-major. Ranges hand out `orv::ImageIterator`s whose x and y
/// position iterators walk stored columns or rows forwards or backwards, as the orientation needs:
/// `horizontalRange()` the whole upright image, `horizontalRange(w, h, x, y, nx, ny)` a window of a
/// nearest-sample thumbnail of it. Each image also keeps three per-channel histograms of log2 values
/// (r, g, b), filled only on request.
///
/// Every range operation for an orientation from 1 to 8 and `fillHistograms` throw
/// vigra::PreconditionViolation ("BasicImage::begin(): image must have non-zero size.") on an image
/// without pixels. An orientation outside 1 to 8 gives an empty range (null iterators).
///
/// Thread contract: an image and the ranges over it are used by one thread at a time (the host
/// thread in this program). Ranges and iterators are plain values with owned clones.
class OrvBasicImage : public sigc::trackable {
public:
    /// Position iterator with unit steps over one stored axis (columns or rows), and the base of the
    /// strided and reverse iterators. Its virtual operations let a 2-D iterator move along an axis
    /// without knowing its direction or stride.
    class OrientedIterator {
    public:
        explicit OrientedIterator(int position = 0) : current(position) {}
        OrientedIterator(const OrientedIterator&) = default;
        OrientedIterator& operator=(const OrientedIterator&) = default;

        /// The current position (column or row index of the stored grid).
        virtual const int& operator*() const { return current; }
        /// Moves by n steps.
        virtual OrientedIterator& operator+=(const long long& n);
        /// Signed number of steps that take other to this iterator. The strided and reverse
        /// iterators need other to be of their own class (std::bad_cast otherwise).
        virtual long long operator-(const OrientedIterator& other) const;
        virtual OrientedIterator& operator++();
        virtual OrientedIterator& operator--();
        /// Equal positions (and phases, for the strided kinds). The strided and reverse iterators
        /// need other to be of their own class: any other class throws std::bad_cast.
        virtual bool operator==(const OrientedIterator& other) const;
        /// Storage size of the concrete iterator object; image iterators clone into that much.
        virtual std::size_t size() const { return sizeof(OrientedIterator); }
        /// Copy-constructs the concrete iterator into storage of size() bytes and returns it.
        virtual OrientedIterator* copyInto(void* storage) const
        {
            return new (storage) OrientedIterator(*this);
        }
        virtual ~OrientedIterator() = default;

        bool operator!=(const OrientedIterator& other) const { return !(*this == other); }

    private:
        int current; ///< unused by the strided kinds, which keep their position in the strided part
    };

    using Strided = orv::detail::strided_iterator<boost::counting_iterator<int>>;

    /// Forward position iterator with a rational stride (see orv::detail::strided_iterator).
    class StridedIterator : public OrientedIterator, public Strided {
    public:
        /// At position, with whole step q, remainder r, period d > 0 and phase f.
        StridedIterator(int position, int q, int r, int d, int f);
        /// A forward walk with the state of strided.
        explicit StridedIterator(const Strided& strided);

        const int& operator*() const override { return position(); }
        StridedIterator& operator+=(const long long& n) override;
        long long operator-(const OrientedIterator& other) const override;
        StridedIterator& operator++() override;
        StridedIterator& operator--() override;
        bool operator==(const OrientedIterator& other) const override;
        std::size_t size() const override { return sizeof(StridedIterator); }
        OrientedIterator* copyInto(void* storage) const override
        {
            return new (storage) StridedIterator(*this);
        }

        /// The strided state (position, step, remainder, period, phase).
        const Strided& strided() const { return *this; }
        Strided& strided() { return *this; }
    };

    /// Backward position iterator with a rational stride: each step is the strided step back.
    /// Unlike a standard reverse iterator, `*` yields the current position itself, not the one
    /// before it.
    class ReverseIterator : public OrientedIterator, public boost::reverse_iterator<Strided> {
    public:
        /// At position, walking backwards by q + r/d per step, phase f.
        ReverseIterator(int position, int q, int r, int d, int f);

        const int& operator*() const override { return base().position(); }
        /// The strided move by −n.
        ReverseIterator& operator+=(const long long& n) override;
        /// The negated strided difference.
        long long operator-(const OrientedIterator& other) const override;
        ReverseIterator& operator++() override;
        ReverseIterator& operator--() override;
        bool operator==(const OrientedIterator& other) const override;
        std::size_t size() const override { return sizeof(ReverseIterator); }
        OrientedIterator* copyInto(void* storage) const override
        {
            return new (storage) ReverseIterator(*this);
        }
        /// A copy moved back by n steps (the strided move by +n); this iterator is unchanged.
        virtual ReverseIterator operator-(const long long& n) const;

        /// The strided state (position, step, remainder, period, phase).
        const Strided& strided() const { return base_reference(); }
        Strided& strided() { return base_reference(); }
    };

    using Iterator = orv::ImageIterator<RGBEValue, OrientedIterator>;
    /// Start, end (the start moved by the display size) and the accessor.
    using range = vigra::triple<Iterator, Iterator, vigra::StandardAccessor<RGBEValue>>;

    /// Nothing in the program uses its members; it only names the signal's parameter.
    struct trcParameters {};
    /// Process-wide; nothing connects to it or emits it.
    static sigc::signal<void, trcParameters&> sig_trcParameters;

    /// A w × h image of black pixels (0, 0, 0, 0), orientation 1, empty histograms. With w < 1 or
    /// h < 1 the grid is empty (0 × 0, no data).
    OrvBasicImage(int w, int h);
    OrvBasicImage(const OrvBasicImage&) = delete;
    OrvBasicImage& operator=(const OrvBasicImage&) = delete;

    /// The stored grid. Holders may write pixels or resize it in place.
    vigra::BasicImage<RGBEValue>& pixels() { return grid; }
    const vigra::BasicImage<RGBEValue>& pixels() const { return grid; }
    /// Stored width W and height H.
    int width() const { return grid.width(); }
    int height() const { return grid.height(); }

    /// EXIF orientation code. The program leaves it at 1; image readers that carry a tag would set
    /// it, and any other value makes the ranges empty.
    std::int32_t orientation() const { return orientationCode; }
    void orientation(std::int32_t code) { orientationCode = code; }

    /// The histograms of the channels r (0), g (1) and b (2).
    Histogram<double>& histogram(int channel) { return histograms.at(static_cast<std::size_t>(channel)); }
    const Histogram<double>& histogram(int channel) const
    {
        return histograms.at(static_cast<std::size_t>(channel));
    }

    /// A new w × h image (orientation 1), owned by the caller, holding the nearest-sample resize of
    /// the stored grid: pixel (i, j) is stored pixel (floor(i·W/w), floor(j·H/h)). Null when w < 1
    /// or h < 1. Throws vigra::PreconditionViolation when this image has no pixels.
    std::unique_ptr<OrvBasicImage> copy(int w, int h) const;

    /// The upright range of the whole image for the current orientation: display size W × H for
    /// orientations 1 to 4, H × W for 5 to 8.
    range horizontalRange();
    /// A window of a w × h nearest-sample thumbnail of the upright image, starting at thumbnail
    /// sample (max(x, 0), max(y, 0)) and min(w, nx) × min(h, ny) samples large. Along an axis of
    /// display length E, thumbnail sample k lies at floor((k·(E − 1) + max(r − 1, 0)) / (w − 1)) with
    /// r = (E − 1) mod (w − 1); a mirrored axis visits the same positions in reverse. A thumbnail
    /// axis of a single sample (w = 1 or h = 1) takes the first display position; on a display axis of
    /// length 1 every sample is position 0 and the window still spans its samples. Callers keep
    /// x + nx ≤ w and y + ny ≤ h; the window is not clipped further.
    range horizontalRange(int w, int h, int x, int y, int nx, int ny);
    /// The upright range of orientation N (1 to 8), whatever the orientation field holds.
    template <int N>
    range horizontalRange(vigra::MetaInt<N>);
    /// The thumbnail window of orientation N (1 to 8); see horizontalRange(w, h, x, y, nx, ny).
    template <int N>
    range horizontalRange(vigra::MetaInt<N>, int w, int h, int x, int y, int nx, int ny);
    /// The inverse of the ranges of orientation N (1 to 8): the same pixels as r, in stored order,
    /// as forward strided walks over this image. For N = 1 a copy of r. Throws OrvException for an
    /// empty r.
    template <int N>
    range orientedRange(const range& r, vigra::MetaInt<N>);

    /// Adds each pixel's per-channel log2 values to the three histograms (not cleared first): a zero
    /// mantissa counts in the underflow bin, other values in bin int(128·v + 1) of
    /// v = log2(m / 256) (rounded to six digits) − axis minimum + (e − 128), limited to the cells.
    void fillHistograms();

private:
    vigra::BasicImage<RGBEValue> grid;
    std::array<Histogram<double>, 3> histograms;
    // Descriptive fields that image readers may fill; nothing in the program reads them.
    float descriptiveValue;
    std::string descriptiveText;
    std::int32_t orientationCode = 1;
    std::array<std::string, 2> descriptiveTexts;
    std::array<std::int32_t, 2> descriptiveNumbers{{0, 0}};
};
