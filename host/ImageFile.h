#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/Document.h"

namespace nimbrel::host {

/// The file formats our host reads and writes.
enum class FileFormat { Tiff, Png, Jpeg, Exr, Hdr };

/// A failed read or write, with a message in the user's words (without the program's name), such as
/// `cannot read "in.exr": not an image file`.
class ImageFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A document read from a file, with what writing it back needs besides the pixels.
struct ImageFile {
    Document document;
    FileFormat format = FileFormat::Tiff;
    /// The file's own 16-bit alpha samples (0..65535) for a 16-bit document with alpha: alpha is written
    /// back exactly as read, not through the host's 0..32768 scale.
    std::vector<std::uint16_t> fileAlpha16;
    std::vector<unsigned char> iccProfile; ///< empty when the file carries none
};

/// Reads an RGB or RGBA file: 8- and 16-bit TIFF and PNG, 8-bit JPEG, float OpenEXR, Radiance HDR and
/// float TIFF. 16-bit samples are scaled to host units with `fileToHost16`; alpha goes to the
/// document's alpha plane (OpenEXR files always bring one).
///
/// Throws ImageFileError for a missing or unreadable file, a file that is no image, a format or sample
/// type we do not support, a layout other than RGB(A), and a damaged or truncated file.
ImageFile readImageFile(const std::string& path);

/// The format named by the path's extension (case-insensitive: .tif .tiff .png .jpg .jpeg .exr .hdr).
/// Throws ImageFileError for any other extension.
FileFormat outputFormat(const std::string& path);

/// Checks, before any work is done, that `path` can take `image`: a known extension, a format that
/// holds the document's depth, an existing writable folder. Returns a note for the user when the format
/// cannot hold the alpha plane (it is then left out), else an empty string. Throws ImageFileError.
std::string checkOutput(const std::string& path, const ImageFile& image);

/// Writes the document in the format of the path's extension, at the document's depth, with the alpha
/// plane and colour profile when the format holds them. The file is written under a temporary name in
/// the same folder and renamed over `path` once complete, so `path` never holds a partial file; on any
/// failure the temporary file is removed. Throws ImageFileError.
void writeImageFile(const std::string& path, const ImageFile& image);

namespace detail {
/// True when a JPEG stream ends with its end-of-image marker after its last scan.
bool jpegComplete(const std::vector<unsigned char>& bytes);
/// True when a Radiance file holds every scanline its resolution line announces.
bool rgbeComplete(const std::vector<unsigned char>& bytes);
} // namespace detail

} // namespace nimbrel::host
