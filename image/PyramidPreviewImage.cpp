#include "image/PyramidPreviewImage.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "image/utilities/OrvException.h"

namespace orv {

namespace {

using Walk = PPI<int>::IntervalIterator;

// Rows resampled together in the horizontal pass, as parallel lines.
constexpr int kBand = 8;

/// What one axis of a level stores.
struct AxisGeometry {
    int marginBefore = 0;
    int marginAfter = 0;
    std::vector<int> positions;
    std::vector<std::pair<int, int>> runs;
};

/// The stored positions of one axis. Counts are numbers of samples (not minus one); the margins and the
/// overhang are the axis's lower and upper values.
AxisGeometry walkAxis(int viewCount, int offset, int extent, int levelCount, int marginLo, int marginHi,
                      int overhangLo, int overhangHi, int halfWidth)
{
    AxisGeometry axis;

    // Margin before the window: a step that goes below the overhang bound does not count.
    Walk before(viewCount, levelCount, halfWidth, offset, 0);
    if (marginLo < 0 && overhangLo < before.position()) {
        int count = 0;
        do {
            --count;
            --before;
        } while (count > marginLo && before.position() > overhangLo);
        axis.marginBefore = before.position() >= overhangLo ? count : count + 1;
    }

    // Margin after the window, bounded by the last level position plus the overhang.
    const int lastSample = offset + extent - 1;
    const int bound = levelCount - 1 + overhangHi;
    Walk after(viewCount, levelCount, halfWidth, lastSample, 0);
    if (marginHi >= 1 && after.position() < bound) {
        int count = 0;
        do {
            ++count;
            ++after;
        } while (count < marginHi && after.position() < bound);
        axis.marginAfter = after.position() <= bound ? count : count - 1;
    }

    const int last = Walk(viewCount, levelCount, halfWidth, lastSample, 0, axis.marginAfter).position();
    Walk walk(viewCount, levelCount, halfWidth, offset, 0, axis.marginBefore);
    int runStart = 0;
    for (; walk.position() <= last; ++walk) {
        const int k = int(axis.positions.size());
        if (k > 0 && walk.position() > axis.positions.back() + 1) {
            axis.runs.emplace_back(runStart, k);
            runStart = k;
        }
        axis.positions.push_back(walk.position());
    }
    axis.runs.emplace_back(runStart, int(axis.positions.size()));
    return axis;
}

void requireGeometry(bool condition, const char* what)
{
    if (!condition) {
        throw OrvException(std::string("orv::PyramidPreviewImage::PyramidPreviewImage(): ") + what);
    }
}

/// How one output sample of a line is formed from the input samples.
struct Tap {
    enum Kind { Copy, NoWeight, Two, Four };
    Kind kind;
    int index[4];
    double weight[4];
    double weightSum;
};

/// The taps of every output sample of a line: n inputs at strictly increasing level positions P of a
/// level of Ns positions, m outputs at positions Q of a level of Nd positions. The same taps serve every
/// line of a pass, since all lines of a pass share their positions.
std::vector<Tap> lineTaps(const int* P, int n, int Ns, const int* Q, int m, int Nd)
{
    assert(n >= 1 && m >= 1);
    std::vector<Tap> taps(static_cast<std::size_t>(m));
    if (Nd == Ns) {
        for (int j = 0; j < m; ++j) {
            taps[std::size_t(j)].kind = Tap::Copy;
            taps[std::size_t(j)].index[0] = j;
        }
        return taps;
    }
    int k = 0;
    for (int j = 0; j < m; ++j) {
        Tap& tap = taps[std::size_t(j)];
        // Centre of the destination sample in source coordinates; it grows with j, so the search for
        // the first source centre at or after it resumes where the previous sample left it.
        const double p = ((double(Q[j]) + 0.5) * double(Ns)) / double(Nd);
        while (k < n - 1 && double(P[k]) + 0.5 < p) {
            ++k;
        }
        if (Nd > Ns) {
            const int a = std::max(k - 1, 0);
            const int b = k;
            tap.index[0] = a;
            tap.index[1] = b;
            // Every tap on one stored sample means no weight. Decided by the taps: the weights of one
            // sample cancel in exact arithmetic but may leave a residue of about 1e-16 in double, and
            // dividing by that residue gives a plainly wrong value.
            if (a == b) {
                tap.kind = Tap::NoWeight;
                continue;
            }
            const double D = double(P[b] - P[a]);
            tap.kind = Tap::Two;
            tap.weight[0] = D - ((p - 0.5) - double(P[a]));
            tap.weight[1] = D - ((double(P[b]) + 0.5) - p);
            tap.weightSum = tap.weight[0] + tap.weight[1];
        } else {
            const int t0 = std::max(k - 2, 0);
            const int t1 = std::max(k - 1, 0);
            const int t2 = k;
            const int t3 = std::min(k + 1, n - 1);
            tap.index[0] = t0;
            tap.index[1] = t1;
            tap.index[2] = t2;
            tap.index[3] = t3;
            if (t0 == t3) {
                tap.kind = Tap::NoWeight;
                continue;
            }
            const double D = double(P[t3] - P[t0]);
            tap.kind = Tap::Four;
            tap.weight[0] = D - ((p - 0.5) - double(P[t0]));
            tap.weight[1] = D - ((p - 0.5) - double(P[t1]));
            tap.weight[2] = D - ((double(P[t2]) + 0.5) - p);
            tap.weight[3] = D - ((double(P[t3]) + 0.5) - p);
            tap.weightSum = ((tap.weight[0] + tap.weight[1]) + tap.weight[2]) + tap.weight[3];
        }
    }
    return taps;
}

/// Applies taps `begin` to `end` to `count` parallel lines at once: input sample i of line c is
/// in[i·inStride + c], output sample j of line c goes to out[j·outStride + c]. The loops over the lines
/// are the inner ones, so they run on vectors.
void applyTaps(const Tap* taps, std::size_t begin, std::size_t end, bool zeroOutside, const float* in,
               std::ptrdiff_t inStride, float* out, std::ptrdiff_t outStride, int count)
{
    for (std::size_t j = begin; j < end; ++j) {
        const Tap& tap = taps[j];
        float* o = out + std::ptrdiff_t(j) * outStride;
        switch (tap.kind) {
        case Tap::Copy: {
            const float* s = in + std::ptrdiff_t(tap.index[0]) * inStride;
            std::copy(s, s + count, o);
            break;
        }
        case Tap::NoWeight: {
            // Every tap is the same stored sample, so it is also the one at or before the destination.
            if (zeroOutside) {
                std::fill(o, o + count, 0.0f);
            } else {
                const float* s = in + std::ptrdiff_t(tap.index[0]) * inStride;
                std::copy(s, s + count, o);
            }
            break;
        }
        case Tap::Two: {
            const float* sa = in + std::ptrdiff_t(tap.index[0]) * inStride;
            const float* sb = in + std::ptrdiff_t(tap.index[1]) * inStride;
            for (int c = 0; c < count; ++c) {
                const double sum = tap.weight[0] * double(sa[c]) + tap.weight[1] * double(sb[c]);
                o[c] = static_cast<float>(sum / tap.weightSum);
            }
            break;
        }
        case Tap::Four: {
            const float* s0 = in + std::ptrdiff_t(tap.index[0]) * inStride;
            const float* s1 = in + std::ptrdiff_t(tap.index[1]) * inStride;
            const float* s2 = in + std::ptrdiff_t(tap.index[2]) * inStride;
            const float* s3 = in + std::ptrdiff_t(tap.index[3]) * inStride;
            for (int c = 0; c < count; ++c) {
                const double sum = ((tap.weight[0] * double(s0[c]) + tap.weight[1] * double(s1[c])) +
                                    tap.weight[2] * double(s2[c])) +
                                   tap.weight[3] * double(s3[c]);
                o[c] = static_cast<float>(sum / tap.weightSum);
            }
            break;
        }
        }
    }
}

} // namespace

template <class PixelType>
PyramidPreviewImage<PixelType>::PyramidPreviewImage(
    const vigra::Size2D& viewSize, const vigra::Diff2D& viewOffset, const vigra::Size2D& viewExtent,
    const vigra::Size2D& levelSize, const vigra::Rect2D& margin, const vigra::Rect2D& overhang,
    const vigra::Diff2D& halfWidth, BorderCondition border, double zenithMean, double nadirMean,
    double meanGradient)
    : viewSize(viewSize.x - 1, viewSize.y - 1), viewOffset(viewOffset),
      viewExtent(viewExtent.x - 1, viewExtent.y - 1), levelSize(levelSize.x - 1, levelSize.y - 1),
      margin(margin), overhang(overhang), halfWidth(halfWidth), borderCondition(border),
      zenithMean(zenithMean), nadirMean(nadirMean), meanGradient(meanGradient)
{
    requireGeometry(viewSize.x >= 1 && viewSize.y >= 1, "view size below 1");
    requireGeometry(levelSize.x >= 1 && levelSize.y >= 1, "level size below 1");
    requireGeometry(viewExtent.x >= 1 && viewExtent.y >= 1, "window extent below 1");
    requireGeometry(viewOffset.x >= 0 && viewOffset.y >= 0 && viewOffset.x <= viewSize.x - viewExtent.x &&
                        viewOffset.y <= viewSize.y - viewExtent.y,
                    "window outside the view");
    requireGeometry(overhang.left() <= 0 && overhang.top() <= 0 && overhang.right() >= 0 &&
                        overhang.bottom() >= 0,
                    "overhang of the wrong sign");
    requireGeometry(halfWidth.x >= 0 && halfWidth.y >= 0, "negative half-width");

    const AxisGeometry rows = walkAxis(viewSize.y, viewOffset.y, viewExtent.y, levelSize.y, margin.top(),
                                       margin.bottom(), overhang.top(), overhang.bottom(), halfWidth.y);
    const AxisGeometry columns = walkAxis(viewSize.x, viewOffset.x, viewExtent.x, levelSize.x, margin.left(),
                                          margin.right(), overhang.left(), overhang.right(), halfWidth.x);
    marginUsed =
        vigra::Rect2D(columns.marginBefore, rows.marginBefore, columns.marginAfter, rows.marginAfter);

    // A pole bit survives only when the walk towards that pole was cut short by the level's edge.
    int bits = int(border);
    if (margin.top() == marginUsed.top()) {
        bits &= ~int(BorderZenith);
    }
    if (margin.bottom() == marginUsed.bottom()) {
        bits &= ~int(BorderNadir);
    }
    borderCondition = BorderCondition(bits);

    columnRuns = columns.runs;
    rowRuns = rows.runs;
    const int W = int(columns.positions.size());
    const int H = int(rows.positions.size());
    columnMap.resize(W, 1);
    std::copy(columns.positions.begin(), columns.positions.end(), columnMap.begin());
    rowMap.resize(1, H);
    std::copy(rows.positions.begin(), rows.positions.end(), rowMap.begin());
    // A finest level is document-sized: a team shares out its first touch (the zeroing here). The small
    // levels of tiles and views, made by the thousand, are zeroed where they are.
    constexpr long kTeamSamples = 1L << 22;
    if (long(W) * long(H) < kTeamSamples) {
        data.resize(W, H, PixelType(0));
        return;
    }
    data.resize(W, H, vigra::SkipInitialization);
    PixelType* const samples = data.begin();
#pragma omp parallel for schedule(static) default(none) shared(samples, W, H)
    for (int j = 0; j < H; ++j) {
        std::fill(samples + std::ptrdiff_t(j) * W, samples + std::ptrdiff_t(j + 1) * W, PixelType(0));
    }
}

template <class PixelType>
PyramidPreviewImage<PixelType>::PyramidPreviewImage(const PyramidPreviewImage& other) = default;

template <class PixelType>
PyramidPreviewImage<PixelType>&
PyramidPreviewImage<PixelType>::operator=(const PyramidPreviewImage& other) = default;

template <class PixelType>
PyramidPreviewImage<PixelType>::~PyramidPreviewImage() = default;

template <class PixelType>
template <class I>
typename PPI<I>::IntervalIterator PyramidPreviewImage<PixelType>::left(I n) const
{
    return typename PPI<I>::IntervalIterator(viewSize.x + 1, levelSize.x + 1, halfWidth.x, viewOffset.x, n,
                                             marginUsed.left());
}

template <class PixelType>
template <class I>
typename PPI<I>::IntervalIterator PyramidPreviewImage<PixelType>::right(I n) const
{
    return typename PPI<I>::IntervalIterator(viewSize.x + 1, levelSize.x + 1, halfWidth.x,
                                             viewOffset.x + viewExtent.x, n, marginUsed.right());
}

template <class PixelType>
template <class I>
typename PPI<I>::IntervalIterator PyramidPreviewImage<PixelType>::top(I n) const
{
    return typename PPI<I>::IntervalIterator(viewSize.y + 1, levelSize.y + 1, halfWidth.y, viewOffset.y, n,
                                             marginUsed.top());
}

template <class PixelType>
template <class I>
typename PPI<I>::IntervalIterator PyramidPreviewImage<PixelType>::bottom(I n) const
{
    return typename PPI<I>::IntervalIterator(viewSize.y + 1, levelSize.y + 1, halfWidth.y,
                                             viewOffset.y + viewExtent.y, n, marginUsed.bottom());
}

template <class PixelType>
PyramidPreviewRunIterator PyramidPreviewImage<PixelType>::ppsiUpperLeft()
{
    float* start = data.begin(); // throws the image library's precondition violation when empty
    return PyramidPreviewRunIterator{columnRuns.begin(), rowRuns.begin(), start, int(data.width())};
}

template <class PixelType>
void PyramidPreviewImage<PixelType>::interpolate(const PyramidPreviewImage& source, bool zeroOutside,
                                                 bool team)
{
    const int sourceWidth = int(source.data.width());
    const int sourceHeight = int(source.data.height());
    const int width = int(data.width());
    const int height = int(data.height());
    if ((source.levelSize.x == levelSize.x && sourceWidth != width) ||
        (source.levelSize.y == levelSize.y && sourceHeight != height)) {
        throw OrvException("orv::PyramidPreviewImage::interpolate(): levels of equal size store different "
                           "samples (built for different views)");
    }
    if (sourceWidth == 0 || sourceHeight == 0 || width == 0 || height == 0) {
        throw OrvException("orv::PyramidPreviewImage::interpolate(): level without samples");
    }

    // The intermediate level has the source's stored columns and this level's stored rows.
    // Every sample is written by the vertical pass: left uninitialised, so that its pages are first
    // touched by the team.
    const std::unique_ptr<float[]> intermediate(new float[std::size_t(sourceWidth) * std::size_t(height)]);

    // Vertical pass: all source columns at once, row by row, with one set of taps.
    const std::vector<Tap> rowTaps = lineTaps(source.rowMap.data(), sourceHeight, source.levelSize.y + 1,
                                              rowMap.data(), height, levelSize.y + 1);
    const float* sourceData = source.data.data();
    float* middle = intermediate.get();
#pragma omp parallel for schedule(dynamic, 8) if (team) default(none)                                        \
    shared(rowTaps, zeroOutside, sourceData, middle, sourceWidth, height)
    for (int j = 0; j < height; ++j) {
        applyTaps(rowTaps.data(), std::size_t(j), std::size_t(j) + 1, zeroOutside, sourceData, sourceWidth,
                  middle, sourceWidth, sourceWidth);
    }

    // Horizontal pass: every intermediate row onto this level's columns. Equal sizes copy the rows;
    // otherwise a band of rows is turned on its side, so that the taps run over the band's rows as
    // parallel lines, and turned back.
    const std::vector<Tap> columnTaps = lineTaps(source.columnMap.data(), sourceWidth, source.levelSize.x + 1,
                                                 columnMap.data(), width, levelSize.x + 1);
    float* target = data.begin();
    if (columnTaps.front().kind == Tap::Copy) {
#pragma omp parallel for schedule(dynamic, 8) if (team) default(none) shared(middle, target, width, height)
        for (int j = 0; j < height; ++j) {
            const float* row = middle + std::ptrdiff_t(j) * width;
            std::copy(row, row + width, target + std::ptrdiff_t(j) * width);
        }
        return;
    }
    const int bands = (height + kBand - 1) / kBand;
#pragma omp parallel if (team) default(none)                                                                 \
    shared(columnTaps, zeroOutside, middle, target, sourceWidth, width, height, bands)
    {
        std::vector<float> across(std::size_t(sourceWidth) * kBand);
        std::vector<float> result(std::size_t(width) * kBand);
#pragma omp for schedule(dynamic, 1)
        for (int band = 0; band < bands; ++band) {
            const int j0 = band * kBand;
            const int n = height - j0 < kBand ? height - j0 : kBand;
            for (int r = 0; r < n; ++r) {
                const float* row = middle + std::ptrdiff_t(j0 + r) * sourceWidth;
                for (int i = 0; i < sourceWidth; ++i) {
                    across[std::size_t(i) * std::size_t(n) + std::size_t(r)] = row[i];
                }
            }
            applyTaps(columnTaps.data(), 0, columnTaps.size(), zeroOutside, across.data(), n, result.data(),
                      n, n);
            for (int r = 0; r < n; ++r) {
                float* row = target + std::ptrdiff_t(j0 + r) * width;
                for (int i = 0; i < width; ++i) {
                    row[i] = result[std::size_t(i) * std::size_t(n) + std::size_t(r)];
                }
            }
        }
    }
}

template class PyramidPreviewImage<float>;
template PPI<int>::IntervalIterator PyramidPreviewImage<float>::left<int>(int) const;
template PPI<int>::IntervalIterator PyramidPreviewImage<float>::right<int>(int) const;
template PPI<int>::IntervalIterator PyramidPreviewImage<float>::top<int>(int) const;
template PPI<int>::IntervalIterator PyramidPreviewImage<float>::bottom<int>(int) const;

} // namespace orv
