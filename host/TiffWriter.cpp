// TIFF written through libtiff itself: contiguous RGB(A) strips of about a million samples each, the
// planes interleaved straight into each strip's buffer.

#include <errno.h>
#include <fcntl.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <vector>

#include "host/ImageFormats.h"

namespace nimbrel::host::formats {

namespace {

// Closing the handle also closes the descriptor it was opened on, so once the open succeeds
// nothing else may close it.
struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};

// Reports the current errno, so callers clear it before the libtiff call or put back the value
// they saved. Zero gives the general message.
[[noreturn]] void failTiff()
{
    const int error = errno;
    throw std::runtime_error(error != 0 ? std::strerror(error) : "the file could not be written");
}

std::uint16_t compressionTag(TiffCompression c)
{
    switch (c) {
    case TiffCompression::Lzw:
        return COMPRESSION_LZW;
    case TiffCompression::Deflate:
        return COMPRESSION_ADOBE_DEFLATE;
    case TiffCompression::None:
        break;
    }
    return COMPRESSION_NONE;
}

/// Interleaves `rows` rows from row `y0` of the planes into `out`, 16-bit samples in file units.
template <class T>
void interleave(const ImageFile& image, bool withAlpha, std::size_t y0, std::size_t rows, T* out)
{
    const Document& doc = image.document;
    const std::size_t w = std::size_t(doc.width);
    const T* planes[4] = {};
    for (int p = 0; p < (withAlpha ? 4 : 3); ++p) {
        // The cast comes before the offset, so y0 * w counts samples and not bytes. Without alpha
        // the fourth pointer stays null and is not read.
        planes[p] = reinterpret_cast<const T*>(doc.plane(p)) + y0 * w;
    }
    const std::size_t n = rows * w;
    // Alpha values kept from the file are used only when there is one for each pixel. The plane's
    // size is in bytes: a 16-bit plane of 100 × 50 pixels has 10000, so 5000 entries are needed.
    // Otherwise alpha is converted from the plane like the colours.
    const bool fileAlpha =
        sizeof(T) == 2 && withAlpha && image.fileAlpha16.size() == doc.planes[0].size() / 2;
    if (!withAlpha) {
        for (std::size_t i = 0; i < n; ++i, out += 3) {
            if constexpr (sizeof(T) == 2) {
                out[0] = hostToFile16(planes[0][i]);
                out[1] = hostToFile16(planes[1][i]);
                out[2] = hostToFile16(planes[2][i]);
            } else {
                out[0] = planes[0][i];
                out[1] = planes[1][i];
                out[2] = planes[2][i];
            }
        }
        return;
    }
    for (std::size_t i = 0; i < n; ++i, out += 4) {
        if constexpr (sizeof(T) == 2) {
            out[0] = hostToFile16(planes[0][i]);
            out[1] = hostToFile16(planes[1][i]);
            out[2] = hostToFile16(planes[2][i]);
            // The kept values are already in file units and skip the conversion. They are indexed
            // from the top of the image, whereas the plane pointers already start at row y0.
            out[3] = fileAlpha ? image.fileAlpha16[y0 * w + i] : hostToFile16(planes[3][i]);
        } else {
            out[0] = planes[0][i];
            out[1] = planes[1][i];
            out[2] = planes[2][i];
            out[3] = planes[3][i];
        }
    }
}

// Strip s lives in buffer s % 2, so the helper thread fills one buffer while libtiff reads the
// other. The helper only reads the image and does not touch the TIFF handle, which stays with the
// calling thread.
template <class T>
void writeStrips(TIFF* tif, const ImageFile& image, bool withAlpha, std::size_t rowsPerStrip)
{
    const Document& doc = image.document;
    const std::size_t bands = withAlpha ? 4 : 3;
    const std::size_t h = std::size_t(doc.height);
    const std::size_t stripSamples = rowsPerStrip * std::size_t(doc.width) * bands;
    // Two strips' buffers: the next strip is interleaved on a thread of its own while this one is
    // written (or here, when no thread can be had).
    std::vector<T> strips[2] = {std::vector<T>(stripSamples),
                                std::vector<T>(h > rowsPerStrip ? stripSamples : 0)};
    auto fill = [&](std::size_t s) {
        const std::size_t y = s * rowsPerStrip;
        interleave<T>(image, withAlpha, y, std::min(rowsPerStrip, h - y), strips[s % 2].data());
    };
    // Rounded up so that a shorter last strip counts: 2500 rows at 1000 per strip give 3 strips,
    // starting at rows 0, 1000 and 2000, the last with 500 rows.
    const std::size_t count = (h + rowsPerStrip - 1) / rowsPerStrip;
    // Each round writes a strip filled beforehand, so the first one has to be ready before the
    // loop.
    fill(0);
    for (std::size_t s = 0; s < count; ++s) {
        std::thread next;
        if (s + 1 < count) {
            try {
                next = std::thread(fill, s + 1);
            } catch (const std::system_error&) {
                fill(s + 1);
            }
        }
        const std::size_t rows = std::min(rowsPerStrip, h - s * rowsPerStrip);
        const tmsize_t bytes = tmsize_t(rows * std::size_t(doc.width) * bands * sizeof(T));
        errno = 0;
        const bool written =
            TIFFWriteEncodedStrip(tif, std::uint32_t(s), strips[s % 2].data(), bytes) == bytes;
        // Saved at once, since joining the thread may change errno before the failure is reported.
        const int error = errno;
        // The join comes before any throw, because destroying a joinable thread terminates the
        // program and the helper still uses these buffers. It also guarantees that the next
        // round's strip is complete.
        if (next.joinable()) {
            next.join();
        }
        if (!written) {
            errno = error;
            failTiff();
        }
    }
}

} // namespace

void writeTiff(const std::string& path, const ImageFile& image, bool withAlpha, TiffCompression compression)
{
    const Document& doc = image.document;
    // Opened without truncation: the file is new and empty (a truncation would also have ext4 push the
    // whole file to the disk when it is closed).
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        failTiff();
    }
    std::unique_ptr<TIFF, TiffCloser> tif(TIFFFdOpen(fd, path.c_str(), "w"));
    if (!tif) {
        // A failed open leaves the descriptor with this function. errno is kept across the close
        // so that the message names the reason for the failed open.
        const int error = errno;
        ::close(fd);
        errno = error;
        failTiff();
    }
    TIFF* t = tif.get();
    const std::uint16_t bands = withAlpha ? 4 : 3;
    // Strips of about 2^20 samples, as the files this host wrote before.
    const std::size_t rowSamples = std::size_t(doc.width) * bands;
    // With 1000 pixels of 4 bands a row has 4000 samples, and 1048576 / 4000 gives 262 rows per
    // strip. A row longer than 2^20 samples would give 0, hence the minimum of 1.
    const std::size_t rowsPerStrip = std::max<std::size_t>(1, (std::size_t(1) << 20) / rowSamples);
    // The tags are set before the first strip is written, as libtiff refuses to change the layout
    // once writing has begun.
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, std::uint32_t(0));
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(doc.width));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(doc.height));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(doc.depth));
    TIFFSetField(t, TIFFTAG_COMPRESSION, compressionTag(compression));
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, bands);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, std::uint32_t(rowsPerStrip));
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, doc.depth == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    if (withAlpha) {
        // Declares the fourth band as alpha that is not multiplied into the colours.
        const std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, std::uint16_t(1), extra);
    }
    if (!image.iccProfile.empty()) {
        TIFFSetField(t, TIFFTAG_ICCPROFILE, std::uint32_t(image.iccProfile.size()), image.iccProfile.data());
    }
    // The sample type has to agree with the depth and sample format set above, because strip sizes
    // are computed from it.
    switch (doc.depth) {
    case 8:
        writeStrips<std::uint8_t>(t, image, withAlpha, rowsPerStrip);
        break;
    case 16:
        writeStrips<std::uint16_t>(t, image, withAlpha, rowsPerStrip);
        break;
    default:
        writeStrips<float>(t, image, withAlpha, rowsPerStrip);
        break;
    }
    // Cleared so that a flush failure without a system error is not reported with a stale cause.
    errno = 0;
    if (!TIFFFlush(t)) {
        failTiff();
    }
    // TIFFClose reports no failure of its own: everything was flushed above.
}

} // namespace nimbrel::host::formats
