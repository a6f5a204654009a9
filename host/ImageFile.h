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

/// A file whose document would not fit in the memory a run may use; nothing was allocated for it.
class OutOfMemoryError : public ImageFileError {
public:
    using ImageFileError::ImageFileError;
};

/// How TIFF files are compressed: none (the default: the fastest to write and read), or LZW or Deflate
/// for smaller files. The samples are the same with each.
enum class TiffCompression { None, Lzw, Deflate };

/// How OpenEXR files are compressed: none (the fastest to write and read), or ZIP or PIZ for smaller
/// files (PIZ is the faster to write). The samples are the same with each. nimbrel-host writes none
/// unless told otherwise; an ImageFile made in code keeps ZIP, what every OpenEXR file had before.
enum class ExrCompression { None, Zip, Piz };

/// A document read from a file, with what writing it back needs besides the pixels.
struct ImageFile {
    Document document;
    FileFormat format = FileFormat::Tiff;
    /// The file's own 16-bit alpha samples (0..65535) for a 16-bit document with alpha: alpha is written
    /// back exactly as read, not through the host's 0..32768 scale.
    std::vector<std::uint16_t> fileAlpha16;
    std::vector<unsigned char> iccProfile;                   ///< empty when the file carries none
    TiffCompression tiffCompression = TiffCompression::None; ///< for a TIFF output
    ExrCompression exrCompression = ExrCompression::Zip;     ///< for an OpenEXR output
    /// The file it was read from (device and inode), so that it is never replaced by its own result.
    bool fromFile = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
};

/// The bytes a run over a document of this size needs at its peak: the document's planes, the
/// plug-in's working pyramid and planes (an estimate of 64 bytes per pixel), and the decoder's or the
/// encoder's copy of the pixels.
std::uint64_t runMemoryNeed(long long width, long long height, int depth, bool withAlpha);

/// The memory this process may take without swapping or being stopped: the system's available memory,
/// bounded by the process's address-space and data limits and its control group's memory limit.
std::uint64_t availableMemory();

/// "1.5 GB", "640 MB", "12 KB" (powers of 1024).
std::string memoryText(std::uint64_t bytes);

/// Reads an RGB or RGBA file: 8- and 16-bit TIFF (striped or tiled, contiguous or separate planes) and
/// PNG, 8-bit JPEG, float OpenEXR (half or float channels R, G, B and an optional A), Radiance HDR and
/// float TIFF. 16-bit samples are scaled to host units with `fileToHost16`; alpha goes to the
/// document's alpha plane.
///
/// Before anything is allocated for the pixels, the size the header claims is checked against
/// `memoryLimit` (0: availableMemory()) with runMemoryNeed: a document that does not fit throws
/// OutOfMemoryError, naming the size and the need.
///
/// Throws ImageFileError for a missing or unreadable file, a file that is no image, a format or sample
/// type we do not support, a layout other than RGB(A), and a damaged or truncated file (one a decoder
/// could not read in full, or warned about while decoding its samples).
ImageFile readImageFile(const std::string& path, std::uint64_t memoryLimit = 0);

/// The format named by the path's extension (case-insensitive: .tif .tiff .png .jpg .jpeg .exr .hdr).
/// Throws ImageFileError for any other extension.
FileFormat outputFormat(const std::string& path);

/// Checks, before any work is done, that `path` can take `image`: a known extension, a format that
/// holds the document's depth, an existing writable folder, a name and path within the system's
/// limits, not a folder, not a file the user may not write, and not the file `image` was read from
/// (also through a link). Returns a note for the user when the format cannot hold the alpha plane (it
/// is then left out), else an empty string. Throws ImageFileError.
std::string checkOutput(const std::string& path, const ImageFile& image);

/// Writes the document in the format of the path's extension, at the document's depth (OpenEXR as
/// 32-bit float), with the alpha plane and colour profile when the format holds them. The file is
/// written under a short temporary name (".nimbrel-host-XXXXXX") in the folder of the file that is
/// replaced (the target of `path` when it is a link) and renamed over it once complete, so the file
/// never holds a partial image; a replaced file's permissions and, where permitted, owner are kept. On
/// any failure, and on SIGINT, SIGTERM or SIGHUP while it writes (see SignalCleanup), the temporary
/// file is removed. Throws ImageFileError, also when `path` is the file `image` was read from.
void writeImageFile(const std::string& path, const ImageFile& image);

namespace detail {
/// True when a Radiance file holds every scanline its resolution line announces.
bool rgbeComplete(const std::vector<unsigned char>& bytes);
} // namespace detail

} // namespace nimbrel::host
