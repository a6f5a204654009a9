#pragma once

// The readers and writers behind readImageFile and writeImageFile that go to a format's own library
// rather than through vigra: TIFF (libtiff: tiled and planar files, and the codecs' warnings), OpenEXR
// (32-bit float samples both ways) and JPEG (libjpeg: its corrupt-data warnings). Internal to host/.

#include <cstdint>
#include <string>

#include "host/ImageFile.h"

namespace nimbrel::host::formats {

[[noreturn]] void failRead(const std::string& path, const std::string& why);

/// What a file's header says about its pixels.
struct Layout {
    long long width = 0;
    long long height = 0;
    int colourBands = 3;
    int extraBands = 0;
    /// 8, 16 or 32 (float); 0 for a sample type we do not read, named by `sampleType`.
    int depth = 0;
    std::string sampleType;
};

/// Refuses a layout other than RGB or RGBA of 8-, 16-bit or float samples, an empty image and one whose
/// run would not fit in `memoryLimit` bytes; then makes `image.document` (all zero) of that layout.
/// Throws ImageFileError or OutOfMemoryError.
void startDocument(const std::string& path, ImageFile& image, const Layout& layout,
                   std::uint64_t memoryLimit);

/// The message for a file whose samples could not all be read.
inline const char* damaged()
{
    return "the file is damaged or truncated";
}

void readTiff(const std::string& path, ImageFile& image, std::uint64_t memoryLimit);
void readExr(const std::string& path, ImageFile& image, std::uint64_t memoryLimit);
void readJpeg(const std::string& path, ImageFile& image, std::uint64_t memoryLimit);
/// Reads a Radiance file of the common form (the header vigra writes, every scanline run-length
/// encoded and whole); false, with nothing made, for any other file, which vigra's reader then takes.
bool readHdr(const std::string& path, ImageFile& image, std::uint64_t memoryLimit);

/// Writes the document as contiguous RGB(A) TIFF strips at its depth (16-bit samples in file units, the
/// file's own alpha when it was kept), with the colour profile, to `path`, an empty file. Throws
/// std::exception with the reason (a failed write included).
void writeTiff(const std::string& path, const ImageFile& image, bool withAlpha, TiffCompression compression);

/// Writes the document as 32-bit float OpenEXR scanlines (R, G, B and A when it has alpha) to `path`,
/// an empty file. Throws std::exception with the reason (a failed write, seek or close included).
void writeExr(const std::string& path, const Document& document, ExrCompression compression);

} // namespace nimbrel::host::formats
