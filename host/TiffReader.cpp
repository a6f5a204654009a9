// TIFF through libtiff itself: striped and tiled files, contiguous and separate planes, 8- and 16-bit
// integer and 32-bit float samples. Every error and every warning libtiff reports while it decodes the
// samples (a cut strip, a PackBits run that overruns its row) makes the file damaged.

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "host/ImageFormats.h"
#include "host/ThreadParts.h"

namespace nimbrel::host::formats {

namespace {

struct TiffNotes {
    bool decoding = false; ///< set once the directory is read: from then on every complaint is damage
    bool damaged = false;
};

int noteError(TIFF*, void* user, const char*, const char*, va_list)
{
    static_cast<TiffNotes*>(user)->damaged = true;
    return 1; // handled: nothing on standard error
}

int noteWarning(TIFF*, void* user, const char*, const char*, va_list)
{
    TiffNotes* notes = static_cast<TiffNotes*>(user);
    if (notes->decoding) {
        notes->damaged = true;
    }
    return 1;
}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

/// The file opened by libtiff, every complaint going to `notes`; null when it does not open.
std::unique_ptr<TIFF, TiffCloser> openTiff(const std::string& path, TiffNotes& notes)
{
    std::unique_ptr<TIFFOpenOptions, void (*)(TIFFOpenOptions*)> options(TIFFOpenOptionsAlloc(),
                                                                         &TIFFOpenOptionsFree);
    TIFFOpenOptionsSetErrorHandlerExtR(options.get(), &noteError, &notes);
    TIFFOpenOptionsSetWarningHandlerExtR(options.get(), &noteWarning, &notes);
    return std::unique_ptr<TIFF, TiffCloser>(TIFFOpenExt(path.c_str(), "r", options.get()));
}

std::string sampleTypeName(int bits, int format)
{
    const std::string size = std::to_string(bits) + "-bit ";
    switch (format) {
    case SAMPLEFORMAT_INT:
        return size + "signed integer";
    case SAMPLEFORMAT_IEEEFP:
        return size + "float";
    case SAMPLEFORMAT_UINT:
        return size + "integer";
    default:
        return size + "complex or undefined";
    }
}

/// One row of place() for `Step` samples per pixel: bands first..first + count − 1 of `columns` pixels
/// from `row` to the document from sample `index` on.
template <class T, int Step>
void placeRow(ImageFile& image, const unsigned char* row, std::size_t index, std::size_t columns, int first,
              int count)
{
    Document& doc = image.document;
    for (int b = 0; b < count; ++b) {
        const int band = first + b;
        unsigned char* out = doc.plane(band) + index * sizeof(T);
        const unsigned char* in = row + std::size_t(b) * sizeof(T);
        if constexpr (Step == 1 && sizeof(T) != 2) {
            std::memcpy(out, in, columns * sizeof(T));
        } else {
            for (std::size_t c = 0; c < columns; ++c) {
                T v;
                std::memcpy(&v, in + c * Step * sizeof(T), sizeof v);
                if constexpr (sizeof(T) == 2) {
                    if (band == 3) {
                        image.fileAlpha16[index + c] = v;
                    }
                    v = fileToHost16(v);
                }
                std::memcpy(out + c * sizeof(T), &v, sizeof v);
            }
        }
    }
}

/// Copies `rows` × `columns` samples of a strip or tile into the document, from `samples` laid out with
/// `stride` samples per row and `step` samples per pixel. `first` is the first band in the buffer, and
/// `bands` how many it holds per pixel (all of them contiguous, one when separate).
template <class T>
void place(ImageFile& image, const unsigned char* samples, long long x0, long long y0, long long rows,
           long long columns, std::size_t stride, int step, int first, int bands)
{
    Document& doc = image.document;
    const std::size_t w = std::size_t(doc.width);
    // The usual layouts, one plane or all of them, go row by row through loops of a fixed step.
    const int planes = doc.hasAlpha() ? 4 : 3;
    if ((bands == 1 && first < planes) || (first == 0 && (bands == 3 || bands == 4) && bands <= planes)) {
        for (long long r = 0; r < rows; ++r) {
            const std::size_t index = std::size_t(y0 + r) * w + std::size_t(x0);
            const unsigned char* row = samples + std::size_t(r) * stride * sizeof(T);
            if (bands == 1) {
                placeRow<T, 1>(image, row, index, std::size_t(columns), first, 1);
            } else if (bands == 3) {
                placeRow<T, 3>(image, row, index, std::size_t(columns), 0, 3);
            } else {
                placeRow<T, 4>(image, row, index, std::size_t(columns), 0, 4);
            }
        }
        return;
    }
    for (long long r = 0; r < rows; ++r) {
        for (long long c = 0; c < columns; ++c) {
            const std::size_t index = (std::size_t(y0 + r)) * w + std::size_t(x0 + c);
            for (int b = 0; b < bands; ++b) {
                const int band = first + b;
                if (band > 3 || (band == 3 && !doc.hasAlpha())) {
                    continue;
                }
                T v;
                std::memcpy(&v,
                            samples + (std::size_t(r) * stride + std::size_t(c) * std::size_t(step) + b) *
                                          sizeof(T),
                            sizeof v);
                if constexpr (sizeof(T) == 2) {
                    if (band == 3) {
                        image.fileAlpha16[index] = v;
                    }
                    v = fileToHost16(v);
                }
                std::memcpy(doc.plane(band) + index * sizeof(T), &v, sizeof v);
            }
        }
    }
}

template <class T>
bool readSamples(const std::string& path, TIFF* tif, TiffNotes& notes, ImageFile& image, int samplesPerPixel,
                 bool separate)
{
    const long long w = image.document.width;
    const long long h = image.document.height;
    const int planes = separate ? samplesPerPixel : 1;
    const int bands = separate ? 1 : samplesPerPixel;
    // A strip or tile is never larger than the image (plus a tile's margin) in a sound file.
    const std::uint64_t imageBytes =
        std::uint64_t(w) * std::uint64_t(h) * std::uint64_t(samplesPerPixel) * sizeof(T);
    const std::uint64_t limit = 4 * imageBytes + (std::uint64_t(16) << 20);
    std::vector<unsigned char> buffer;
    if (TIFFIsTiled(tif)) {
        std::uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        const std::uint64_t tileBytes = TIFFTileSize64(tif);
        if (tw == 0 || th == 0 || tileBytes == 0 || tileBytes > limit ||
            tileBytes < std::uint64_t(tw) * th * std::uint64_t(bands) * sizeof(T)) {
            return false;
        }
        buffer.resize(tileBytes);
        for (int s = 0; s < planes; ++s) {
            for (long long y = 0; y < h; y += th) {
                for (long long x = 0; x < w; x += tw) {
                    if (TIFFReadTile(tif, buffer.data(), std::uint32_t(x), std::uint32_t(y), 0,
                                     std::uint16_t(s)) < 0 ||
                        notes.damaged) {
                        return false;
                    }
                    place<T>(image, buffer.data(), x, y, std::min<long long>(th, h - y),
                             std::min<long long>(tw, w - x), std::size_t(tw) * std::size_t(bands), bands, s,
                             bands);
                }
            }
        }
        return true;
    }
    std::uint32_t rowsPerStrip = 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    const long long rps = rowsPerStrip == 0 || rowsPerStrip > h ? h : rowsPerStrip;
    const std::size_t rowSamples = std::size_t(w) * std::size_t(bands);
    const std::uint64_t stripBytes = std::uint64_t(rps) * rowSamples * sizeof(T);
    if (stripBytes > limit) {
        return false;
    }
    const long long stripsPerPlane = (h + rps - 1) / rps;
    const long long strips = stripsPerPlane * planes;
    // Strips first to last, in [begin, end) of all planes' strips, through one handle on the file.
    auto readStrips = [&](TIFF* handle, TiffNotes& handleNotes, long long begin, long long end) {
        std::vector<unsigned char> stripBuffer(stripBytes);
        for (long long k = begin; k < end; ++k) {
            const int s = int(k / stripsPerPlane);
            const long long y = (k % stripsPerPlane) * rps;
            const long long rows = std::min(rps, h - y);
            const std::uint32_t strip = TIFFComputeStrip(handle, std::uint32_t(y), std::uint16_t(s));
            const tmsize_t got =
                TIFFReadEncodedStrip(handle, strip, stripBuffer.data(), tmsize_t(stripBytes));
            if (got < 0 || std::uint64_t(got) < std::uint64_t(rows) * rowSamples * sizeof(T) ||
                handleNotes.damaged) {
                return false;
            }
            place<T>(image, stripBuffer.data(), 0, y, rows, w, rowSamples, bands, s, bands);
        }
        return true;
    };
    // A large file's strips are shared out over a few threads, each with a handle of its own (libtiff's
    // are not to be shared): copying from the system's cache and unpacking the samples then run side
    // by side. JPEG strips keep to the one handle, which alone has the colour conversion set.
    std::uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    constexpr std::uint64_t kTeamBytes = std::uint64_t(16) << 20;
    const long long threads = compression == COMPRESSION_JPEG || imageBytes < kTeamBytes
                                  ? 1
                                  : std::clamp<long long>(std::thread::hardware_concurrency(), 1,
                                                          std::max(1LL, std::min(8LL, strips / 4)));
    std::vector<char> shareRead(std::size_t(threads), 0); // one element per share: no two threads share one
    runParts(std::size_t(threads), [&](std::size_t k) {
        const long long begin = strips * (long long)k / threads;
        const long long end = strips * ((long long)k + 1) / threads;
        if (k == 0) {
            shareRead[0] = readStrips(tif, notes, begin, end);
            return;
        }
        try {
            TiffNotes own;
            const std::unique_ptr<TIFF, TiffCloser> handle = openTiff(path, own);
            own.decoding = true;
            shareRead[k] =
                handle && !own.damaged && readStrips(handle.get(), own, begin, end) && !own.damaged;
        } catch (...) {
            shareRead[k] = false; // out of memory for its buffer: the file is not read
        }
    });
    const bool complete =
        std::all_of(shareRead.begin(), shareRead.end(), [](char read) { return read != 0; });
    return complete;
}

} // namespace

void readTiff(const std::string& path, ImageFile& image, std::uint64_t memoryLimit)
{
    TiffNotes notes;
    const std::unique_ptr<TIFF, TiffCloser> tif = openTiff(path, notes);
    if (!tif) {
        failRead(path, damaged());
    }
    TIFF* t = tif.get();
    std::uint32_t w = 0, h = 0;
    std::uint16_t bits = 0, samples = 0, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
    std::uint16_t photometric = 0, compression = COMPRESSION_NONE;
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) {
        photometric = samples >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
    }
    Layout layout;
    layout.width = w;
    layout.height = h;
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE:
        layout.colourBands = 1;
        break;
    case PHOTOMETRIC_PALETTE:
        failRead(path, "indexed-colour (palette) images are not supported; the filter needs an RGB image");
    case PHOTOMETRIC_RGB:
        layout.colourBands = samples < 3 ? samples : 3;
        break;
    case PHOTOMETRIC_YCBCR:
        // libtiff turns JPEG-compressed YCbCr into RGB itself; other YCbCr files it leaves subsampled.
        if (compression != COMPRESSION_JPEG) {
            failRead(path, "YCbCr TIFF files are supported only with JPEG compression");
        }
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        layout.colourBands = 3;
        break;
    case PHOTOMETRIC_SEPARATED:
        layout.colourBands = samples >= 4 ? 4 : samples;
        break;
    default:
        failRead(path, "only RGB images are supported; this TIFF holds another colour space (photometric " +
                           std::to_string(photometric) + ")");
    }
    layout.extraBands = samples > layout.colourBands ? samples - layout.colourBands : 0;
    if (bits == 8 && format == SAMPLEFORMAT_UINT) {
        layout.depth = 8;
    } else if (bits == 16 && format == SAMPLEFORMAT_UINT) {
        layout.depth = 16;
    } else if (bits == 32 && format == SAMPLEFORMAT_IEEEFP) {
        layout.depth = 32;
    } else {
        layout.sampleType = sampleTypeName(bits, format);
    }
    startDocument(path, image, layout, memoryLimit);
    if (!TIFFIsCODECConfigured(compression)) {
        failRead(path, "TIFF compression " + std::to_string(compression) + " is not supported");
    }
    if (image.document.depth == 16 && image.document.hasAlpha()) {
        image.fileAlpha16.assign(std::size_t(w) * std::size_t(h), 0);
    }
    std::uint32_t iccSize = 0;
    void* icc = nullptr;
    if (TIFFGetField(t, TIFFTAG_ICCPROFILE, &iccSize, &icc) && icc != nullptr) {
        const unsigned char* bytes = static_cast<const unsigned char*>(icc);
        image.iccProfile.assign(bytes, bytes + iccSize);
    }
    notes.decoding = true;
    const bool separate = planar == PLANARCONFIG_SEPARATE && samples > 1;
    bool complete = false;
    switch (image.document.depth) {
    case 8:
        complete = readSamples<std::uint8_t>(path, t, notes, image, samples, separate);
        break;
    case 16:
        complete = readSamples<std::uint16_t>(path, t, notes, image, samples, separate);
        break;
    default:
        complete = readSamples<float>(path, t, notes, image, samples, separate);
        break;
    }
    if (!complete || notes.damaged) {
        failRead(path, damaged());
    }
}

} // namespace nimbrel::host::formats
