#include "image/OrvPSImage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "image/ProfilesPaths.h"
#include "image/PyramidPreviewImageIterator.h"
#include "image/gamma.h"
#include "image/orderedSum.h"
#include "image/utilities/OrvException.h"
#include "image/utilities/json_spirit_helpers.h"
#include "platform/displayProfile.h"
#include "platform/hostapi/HostInterface.h"

using Level = orv::PyramidPreviewImage<float>;

namespace {

// The valid range of a linear channel value, both ends excluded: single precision's smallest
// positive normal value and its largest value.
constexpr double kFltMin = double(FLT_MIN);
constexpr double kFltMax = double(FLT_MAX);
// Ten digits of ln 2: log2 luminance is ln(L) divided by this literal, not by the exact ln 2.
constexpr double kLn2 = 0.6931471806;
// Luminance is the mean of the three colour channels.
constexpr double kChannelCount = 3.0;
// The most composite channels read: red, green, blue. The tables of orv::gamma_ have no fourth row,
// and an alpha or spot channel is no part of the luminance.
constexpr int kColourChannels = 3;
// Margin and overhang of a document level, in columns and rows.
constexpr int kDocumentMargin = 10;
// Documents are halved until the shorter side is at most this.
constexpr int kCoarsestSide = 4;
// Buffer of a profile path.
constexpr int kPathBufferSize = 1024;
// The largest subsampling factor that 16.16 fixed point holds.
constexpr int kLargestRate = 0x7FFF;
constexpr std::int16_t kInputPadding = 255;
// Rows of a block of terms of a sum in row order: large enough that a block outweighs the team's
// meeting at its end, small enough that its terms stay in the cache until they are added.
constexpr int kSumBlockRows = 32;
// Blocks of gradient magnitudes formed ahead of the one being added.
constexpr int kSumBlocksAhead = 8;

/// Level value at level column x and row y of a densely stored level (a document level).
struct LevelAccess {
    Level& level;
    int firstColumn;
    int firstRow;

    explicit LevelAccess(Level& level)
        : level(level), firstColumn(level.columnMap(0, 0)), firstRow(level.rowMap(0, 0))
    {}

    float& operator()(int x, int y) const { return level.data(x - firstColumn, y - firstRow); }
};

/// Whether a level is large enough for a thread team. Each parallel region can cost a few milliseconds
/// when other programs keep processors busy (a descheduled member holds up the region's end), so only
/// levels of about a million samples or more, whose work alone takes that long, get one. The results are
/// the same either way.
bool worthATeam(int width, int height)
{
    constexpr long kTeamSamples = 1L << 20;
    return long(width) * long(height) >= kTeamSamples;
}

void computeStatistics(Level& level)
{
    const LevelAccess f(level);
    const int width = level.levelSize.x + 1;
    const int height = level.levelSize.y + 1;
    const bool team = worthATeam(width, height);

    // Central differences, not halved: differences in single precision, magnitudes and sum in double.
    // The team forms the magnitudes of a block of rows while one member adds those of the block before
    // in row order, so the sum is the one of a single loop over rows and columns.
    double gradientSum = 0.0;
    if (width >= 3 && height >= 3) {
        const std::size_t interior = std::size_t(width - 2);
        // A ring of blocks of magnitudes: the one being added and those formed ahead of it.
        std::vector<double> terms(std::size_t(kSumBlocksAhead) * std::size_t(kSumBlockRows) * interior);
        double* const buffers = terms.data();
        auto slot = [&](int y) {
            const int block = (y - 1) / kSumBlockRows;
            return buffers + (std::size_t(block % kSumBlocksAhead) * kSumBlockRows +
                              std::size_t((y - 1) % kSumBlockRows)) *
                                 interior;
        };
        orv::produceRowsConsumeInOrder(
            height - 2, kSumBlockRows, kSumBlocksAhead, team,
            [&](int row) {
                const int y = row + 1;
                double* out = slot(y);
                const float* above = &f(0, y - 1);
                const float* here = &f(0, y);
                const float* below = &f(0, y + 1);
                for (int x = 1; x < width - 1; ++x) {
                    const float dx = here[x + 1] - here[x - 1];
                    const float dy = below[x] - above[x];
                    out[x - 1] = std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
                }
            },
            [&](int row0, int row1) {
                for (int y = row0 + 1; y < row1 + 1; ++y) {
                    const double* in = slot(y);
                    for (std::size_t i = 0; i < interior; ++i) {
                        gradientSum += in[i];
                    }
                }
            });
    }
    // A level of fewer than three rows or columns has no interior sample: no gradient rather than 0/0.
    level.meanGradient =
        width < 3 || height < 3 ? 0.0 : gradientSum / (double(height - 2) * double(width - 2));

    double topSum = 0.0;
    double bottomSum = 0.0;
    for (int x = 0; x < width; ++x) {
        topSum += double(f(x, 0));
        bottomSum += double(f(x, height - 1));
    }
    level.zenithMean = topSum / double(width);
    level.nadirMean = bottomSum / double(width);
}

/// Overhang columns of every stored row: edge replication, or wrap-around for a 360-degree panorama.
void fillOverhang(Level& level, bool wrapAround)
{
    const int width = level.levelSize.x + 1;
    const int storedWidth = level.data.width();
    const int storedHeight = level.data.height();
    const int firstColumn = level.columnMap(0, 0);
    // (overhang column, the stored column it repeats)
    std::vector<std::pair<int, int>> sources;
    for (int k = 0; k < storedWidth; ++k) {
        const int x = level.columnMap(k, 0);
        if (x >= 0 && x < width) {
            continue;
        }
        int from = 0;
        if (wrapAround) {
            from = ((x % width) + width) % width;
        } else {
            from = x < 0 ? 0 : width - 1;
        }
        sources.emplace_back(k, from - firstColumn);
    }
    // Every source column lies inside the level, so no copy reads another's result: row by row, which
    // is the order of the samples in memory. Too little work for a team.
    for (int j = 0; j < storedHeight; ++j) {
        for (const std::pair<int, int>& column : sources) {
            level.data(column.first, j) = level.data(column.second, j);
        }
    }
}

char lowByte(const json_spirit::Value& value)
{
    return static_cast<char>(static_cast<unsigned char>(value.get_int64() & 0xFF));
}

/// Subsampling factor of a view: 2 to the number of levels, counted from the finest, that lie before the
/// first level at the view's resolution. Sets `chosen` to that level's index, or to 0 when no level is at
/// the view's resolution; the halvings of the coarsest level's size then continue to the view size.
int viewRate(const std::vector<Level>& levels, std::size_t& chosen)
{
    if (levels.empty()) {
        throw OrvException("OrvPSImage::readImageData(): empty pyramid");
    }
    int s = 1;
    for (std::size_t k = levels.size(); k-- > 0;) {
        if (levels[k].levelSize == levels[k].viewSize) {
            chosen = k;
            return s;
        }
        if (s > kLargestRate) {
            break;
        }
        s *= 2;
    }
    // A view coarser than the coarsest level (a small or elongated document zoomed out): the host
    // subsamples further, so the window still gets one sample per virtual sample.
    chosen = 0;
    const Level& coarsest = levels.front();
    int w = coarsest.levelSize.x + 1;
    int h = coarsest.levelSize.y + 1;
    const int viewWidth = coarsest.viewSize.x + 1;
    const int viewHeight = coarsest.viewSize.y + 1;
    while (s <= kLargestRate && w >= viewWidth && h >= viewHeight && (w > 1 || h > 1)) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        if (w == viewWidth && h == viewHeight) {
            return s;
        }
        s *= 2;
    }
    throw OrvException("OrvPSImage::readImageData(): no halving of the document gives the view's size");
}

template <class T>
void readWindow(const std::vector<Level>& levels, vigra::BasicImage<vigra::RGBValue<float>>& out,
                orv::Gamma<T> gamma)
{
    FilterRecord* record = gFilterRecord;
    if (record->advanceState == nullptr) {
        throw OrvException("OrvPSImage::readImageData(): the host offers no advanceState");
    }
    std::size_t chosen = 0;
    const int s = viewRate(levels, chosen);
    const Level& level = levels[chosen];
    const int width = level.viewExtent.x + 1;
    const int height = level.viewExtent.y + 1;
    if (out.width() != width || out.height() != height) {
        throw OrvException("OrvPSImage::readImageData(): colour window of another size than the view's");
    }
    const Rect32 window{level.viewOffset.y, level.viewOffset.x, level.viewOffset.y + height,
                        level.viewOffset.x + width};
    const int planes = record->planes < kColourChannels ? int(record->planes) : kColourChannels;

    int failedPlane = -1;
    int failure = 0;
#pragma omp critical(ps)
    {
        record->inputRate = std::int32_t(s) << 16;
        record->inputPadding = kInputPadding;
        for (int p = 0; p < planes; ++p) {
            SetInRect(window);
            record->inLoPlane = std::int16_t(p);
            record->inHiPlane = std::int16_t(p);
            const std::int16_t result = record->advanceState();
            if (result != 0 || record->inData == nullptr) {
                failedPlane = p;
                failure = result;
                break;
            }
            const unsigned char* base = static_cast<const unsigned char*>(record->inData);
            const std::ptrdiff_t rowBytes = record->inRowBytes;
            const unsigned char channel = static_cast<unsigned char>(p);
            for (int y = 0; y < height; ++y) {
                const unsigned char* row = base + std::ptrdiff_t(y) * rowBytes;
                vigra::RGBValue<float>* target = &out(0, y);
                for (int x = 0; x < width; ++x) {
                    // The host's rows need not be aligned for T.
                    T sample;
                    std::memcpy(&sample, row + std::size_t(x) * sizeof(T), sizeof(T));
                    target[x][p] = static_cast<float>(gamma(channel, sample));
                }
            }
        }
    }
    if (failedPlane >= 0) {
        throw OrvException("OrvPSImage::readImageData(): the host could not provide plane " +
                           std::to_string(failedPlane) + " (result " + std::to_string(failure) + ")");
    }
}

} // namespace

OrvPSImage::OrvPSImage()
{
    defaults();
}

void OrvPSImage::defaults()
{
    panoramaFlag = 0;
    createPyramid();
    sig_panorama.emit(panoramaFlag);
    zenithFlag = 0;
    sig_zenith.emit(zenithFlag);
    nadirFlag = 0;
    sig_nadir.emit(nadirFlag);
    char path[kPathBufferSize] = {};
    orv::getDisplayProfilePath(path, kPathBufferSize);
    profile(path);
}

orv::BorderCondition OrvPSImage::border() const
{
    if (panoramaFlag == 0) {
        return orv::BorderNone;
    }
    return orv::BorderCondition((zenithFlag != 0 ? orv::BorderZenith : 0) |
                                (nadirFlag != 0 ? orv::BorderNadir : 0));
}

void OrvPSImage::profile(std::string path)
{
    profilePath = std::move(path);
    sig_profile.emit(profilePath);
}

void OrvPSImage::panorama(char on)
{
    panoramaFlag = on;
    createPyramid();
    sig_panorama.emit(panoramaFlag);
}

void OrvPSImage::zenith(char on)
{
    zenithFlag = on;
    sig_zenith.emit(zenithFlag);
}

void OrvPSImage::nadir(char on)
{
    nadirFlag = on;
    sig_nadir.emit(nadirFlag);
}

void OrvPSImage::calculatePyramidLevels(const vigra::Size2D& size)
{
    // The sizes first, finest to coarsest, so that each level is built in its place once: inserting
    // levels at the front would copy every finer level's samples again for each coarser one.
    std::vector<vigra::Size2D> sizes;
    int w = size.x;
    int h = size.y;
    int m = w < h ? w : h;
    for (;;) {
        sizes.emplace_back(w, h);
        if (m <= kCoarsestSide) {
            break;
        }
        m = (m + 1) / 2;
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    pyramid.clear();
    pyramid.reserve(sizes.size());
    for (auto it = sizes.rbegin(); it != sizes.rend(); ++it) {
        const vigra::Size2D& levelSize = *it;
        const int bx = levelSize.x < kDocumentMargin ? levelSize.x : kDocumentMargin;
        const int by = levelSize.y < kDocumentMargin ? levelSize.y : kDocumentMargin;
        pyramid.emplace_back(levelSize, vigra::Diff2D(0, 0), levelSize, levelSize,
                             vigra::Rect2D(-bx, -by, bx, by), vigra::Rect2D(-bx, 0, bx, 0),
                             vigra::Diff2D(1, 1), border(), 0.0, 0.0, 0.0);
    }
}

void OrvPSImage::createPyramid()
{
    for (std::size_t k = pyramid.size(); k-- > 0;) {
        Level& level = pyramid[k];
        computeStatistics(level);
        fillOverhang(level, panoramaFlag != 0);
        if (k > 0) {
            // The resampling's work grows with the finer level it reads.
            const bool team = worthATeam(level.data.width(), level.data.height());
            pyramid[k - 1].interpolate(level, false, team);
        }
    }
}

void OrvPSImage::buildPreviewPyramid(std::vector<Level>& out, const vigra::Size2D& size,
                                     const vigra::Diff2D& offset, const vigra::Size2D& extent) const
{
    out.clear();
    out.reserve(pyramid.size());
    const orv::BorderCondition condition = border();
    for (const Level& level : pyramid) {
        const vigra::Rect2D overhang =
            panoramaFlag != 0 ? vigra::Rect2D(level.overhang.left(), 0, level.overhang.right(), 0)
                              : vigra::Rect2D(0, 0, 0, 0);
        out.emplace_back(size, offset, extent, vigra::Size2D(level.levelSize.x + 1, level.levelSize.y + 1),
                         level.margin, overhang, level.halfWidth, condition, level.zenithMean,
                         level.nadirMean, level.meanGradient);
    }
}

void OrvPSImage::populatePreviewPyramid(std::vector<Level>& out) const
{
    if (out.empty()) {
        return;
    }
    if (out.size() != pyramid.size()) {
        throw OrvException("OrvPSImage::populatePreviewPyramid(): not a pyramid of this document");
    }
    for (std::size_t k = 0; k < out.size(); ++k) {
        orv::sparseCopy(out[k], pyramid[k]);
    }
}

void OrvPSImage::readParams(const json_spirit::Object& params)
{
    const json_spirit::Value& path = json_spirit::find_value(params, "profile");
    if (path.type() == json_spirit::str_type && orv::ProfilesPaths::Instance().count(path.get_str()) == 1) {
        profile(path.get_str());
    }
    const json_spirit::Value& pano = json_spirit::find_value(params, "360 Pano");
    if (pano.type() == json_spirit::int_type) {
        panorama(lowByte(pano));
    }
    const json_spirit::Value& zenithValue = json_spirit::find_value(params, "Zenith");
    if (zenithValue.type() == json_spirit::int_type) {
        zenith(lowByte(zenithValue));
    }
    const json_spirit::Value& nadirValue = json_spirit::find_value(params, "Nadir");
    if (nadirValue.type() == json_spirit::int_type) {
        nadir(lowByte(nadirValue));
    }
}

void OrvPSImage::saveParams(json_spirit::Object& params) const
{
    params.emplace_back("profile", json_spirit::Value(profilePath));
    params.emplace_back("360 Pano", json_spirit::Value(int(panoramaFlag)));
    params.emplace_back("Zenith", json_spirit::Value(int(zenithFlag)));
    params.emplace_back("Nadir", json_spirit::Value(int(nadirFlag)));
}

void OrvPSImage::populateLogLuminancePyramid()
{
    if (gFilterRecord == nullptr) {
        throw OrvException("OrvPSImage::populateLogLuminancePyramid(): no filter record");
    }
    switch (gFilterRecord->depth) {
    case 16:
        populateLogLuminancePyramid<unsigned short>(orv::Gamma<unsigned short>());
        break;
    case 8:
        populateLogLuminancePyramid<unsigned char>(orv::Gamma<unsigned char>());
        break;
    case 32:
        populateLogLuminancePyramid<float>(orv::Gamma<float>());
        break;
    default:
        break;
    }
}

template <class T>
void OrvPSImage::populateLogLuminancePyramid(orv::Gamma<T> gamma)
{
    const FilterRecord* record = gFilterRecord;
    const ChannelPortsSuite3* suite = sPSChannelPortsSuite;
    if (pyramid.empty()) {
        throw OrvException("OrvPSImage::populateLogLuminancePyramid(): pyramid not sized");
    }
    if (suite == nullptr || record->documentInfo == nullptr ||
        record->documentInfo->targetCompositeChannels == nullptr) {
        throw OrvException("OrvPSImage::populateLogLuminancePyramid(): the host lists no channel");
    }
    const ChannelDescription* first = record->documentInfo->targetCompositeChannels;
    // The memory description below is laid out by the first channel's depth; a depth other than the
    // sample type's would let the host write past the scratch image.
    const std::int32_t depth = first->depth;
    if (depth != std::int32_t(8 * sizeof(T))) {
        throw OrvException("OrvPSImage::populateLogLuminancePyramid(): channel depth " +
                           std::to_string(depth) + " differs from the document's");
    }

    Rect32 bounds{0, 0, 0, 0};
    if (suite->GetDataBounds(first->port, 0, &bounds) != 0) {
        throw OrvException("OrvPSImage::populateLogLuminancePyramid(): the host gave no document bounds");
    }
    const int w = bounds.right - bounds.left;
    const int h = bounds.bottom - bounds.top;
    // One channel at a time, cleared by the team: its pages are first touched in parallel.
    const std::size_t rowLength = std::size_t(w > 0 ? w : 0);
    const std::unique_ptr<T[]> scratch(new T[rowLength * std::size_t(h > 0 ? h : 0)]);
    T* scratchData = scratch.get();
#pragma omp parallel for schedule(dynamic, 8) default(none) shared(scratchData, rowLength, h)
    for (int y = 0; y < h; ++y) {
        std::fill(scratchData + std::size_t(y) * rowLength, scratchData + std::size_t(y + 1) * rowLength,
                  T(0));
    }
    const PixelMemoryDesc memory{scratchData, depth * w, depth, 0, depth};

    Level& finest = pyramid.back();
    {
        float* samples = finest.data.begin();
        const std::ptrdiff_t rowLength = finest.data.width();
        const int rows = finest.data.height();
#pragma omp parallel for schedule(dynamic, 8) default(none) shared(samples, rowLength, rows)
        for (int j = 0; j < rows; ++j) {
            std::fill(samples + j * rowLength, samples + (j + 1) * rowLength, 0.0f);
        }
    }
    const LevelAccess f(finest);
    const int width = finest.levelSize.x + 1;
    const int height = finest.levelSize.y + 1;
    double minimum = kFltMax;
    double maximum = kFltMin;

    unsigned char c = 0;
    for (const ChannelDescription* channel = first; channel != nullptr && c < kColourChannels;
         channel = channel->next, ++c) {
        const Rect32 rect{0, 0, h, w};
        if (suite->ReadPixelsFromLevel(channel->port, 0, &rect, &memory) != 0) {
            for (Level& level : pyramid) {
                level.data.init(0.0f);
            }
            throw OrvException("OrvPSImage::populateLogLuminancePyramid(): the host could not read channel " +
                               std::to_string(int(c)));
        }
        // The rows are shared out: each sample's channels are still added in channel order, and the
        // smallest and largest values merge exactly whatever the order.
#pragma omp parallel default(none)                                                                           \
    shared(scratchData, rowLength, f, gamma, minimum, maximum, c, w, h, width, height)
        {
            double smallest = minimum;
            double largest = maximum;
#pragma omp for schedule(dynamic, 8)
            for (int y = 0; y < h; ++y) {
                const T* row = scratchData + std::size_t(y) * rowLength;
                float* samples = y < height ? &f(0, y) : nullptr;
                for (int x = 0; x < w; ++x) {
                    const double v = gamma(c, row[x]);
                    if (kFltMin < v && v < smallest) {
                        smallest = v;
                    }
                    if (largest < v && v < kFltMax) {
                        largest = v;
                    }
                    if (samples != nullptr && x < width) {
                        samples[x] = static_cast<float>(double(samples[x]) + v);
                    }
                }
            }
#pragma omp critical(documentRange)
            {
                if (smallest < minimum) {
                    minimum = smallest;
                }
                if (largest > maximum) {
                    maximum = largest;
                }
            }
        }
    }

    // The floor of a linear value: single precision's smallest normal value for float documents, one
    // step of the 0 to 65535 scale otherwise.
    const double floorValue = depth == 32 ? kFltMin : 1.0;
    if (minimum == maximum) {
        minimum = floorValue;
    } else if (minimum > maximum) {
        // No channel value in the valid range (an all-black document): a uniform document at the floor,
        // instead of clamping every luminance to FLT_MAX.
        minimum = floorValue;
        maximum = floorValue;
    }

    // The logarithms by the team; one member adds each finished block of rows in row order.
    double sum = 0.0;
    orv::produceRowsConsumeInOrder(
        height, kSumBlockRows, height, true,
        [&](int y) {
            float* samples = &f(0, y);
            for (int x = 0; x < width; ++x) {
                double luminance = double(samples[x]) / kChannelCount;
                if (maximum < luminance) {
                    luminance = maximum;
                }
                if (luminance < minimum) {
                    luminance = minimum;
                }
                samples[x] = static_cast<float>(std::log(luminance) / kLn2);
            }
        },
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                const float* samples = &f(0, y);
                for (int x = 0; x < width; ++x) {
                    sum += double(samples[x]);
                }
            }
        });

    minLuminance = minimum;
    maxLuminance = maximum;
    meanLuminance = std::pow(2.0, sum / (double(width) * double(height)));
    createPyramid();
}

void OrvPSImage::readImageData(const std::vector<Level>& levels,
                               vigra::BasicImage<vigra::RGBValue<float>>& out) const
{
    if (gFilterRecord == nullptr) {
        throw OrvException("OrvPSImage::readImageData(): no filter record");
    }
    switch (gFilterRecord->depth) {
    case 16:
        readWindow(levels, out, orv::Gamma<unsigned short>());
        break;
    case 32:
        readWindow(levels, out, orv::Gamma<float>());
        break;
    case 8:
        readWindow(levels, out, orv::Gamma<unsigned char>());
        break;
    default:
        break;
    }
}
