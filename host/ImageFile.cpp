/*
 * Reads image files into an ImageFile and writes them back, with error texts meant for the user.
 * Reading goes by the first bytes: TIFF, OpenEXR and JPEG have their own readers, and the rest is
 * tried by readHdr and then by vigra. Writing goes by the name's extension: checkOutput tests
 * depth and path without creating anything, then writeImageFile fills a temporary file beside the
 * target and renames it into place. The input's identity and its original 16-bit alpha travel in
 * the ImageFile from read to write.
 */
#include "host/ImageFile.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>

#include <vigra/basicimage.hxx>
#include <vigra/imageinfo.hxx>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <vigra/rgbvalue.hxx>

#include "host/ImageFormats.h"
#include "host/SignalCleanup.h"

namespace nimbrel::host {

namespace {

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

using formats::damaged;
using formats::failRead;

[[noreturn]] void failWrite(const std::string& path, const std::string& why)
{
    throw ImageFileError("cannot write " + quoted(path) + ": " + why);
}

std::string systemReason(int error)
{
    switch (error) {
    case ENOENT:
        return "no such file";
    case EACCES:
    case EPERM:
        return "permission denied";
    case EISDIR:
        return "it is a folder";
    default:
        return std::strerror(error);
    }
}

/// The line of a vigra message that says what went wrong (its messages carry a heading and a source
/// location on lines of their own).
std::string libraryReason(const char* what)
{
    std::string reason;
    std::string line;
    // The terminating zero ends a line too, so a last line without a newline is still considered.
    // A heading with "violation!", then "bad size", then a location in parentheses gives "bad
    // size"; a message with no usable line gives an empty reason.
    for (const char* c = what;; ++c) {
        if (*c == '\n' || *c == '\0') {
            if (!line.empty() && line.find("violation!") == std::string::npos && line[0] != '(') {
                reason = line;
                break;
            }
            line.clear();
            if (*c == '\0') {
                break;
            }
        } else {
            line.push_back(*c);
        }
    }
    return reason;
}

// libtiff prints its complaints on standard error; the user gets ours instead. (The TIFF reader gets
// them through handlers of its own.)
void ignoreTiffMessage(const char*, const char*, va_list) {}

std::string lower(std::string s)
{
    for (char& c : s) {
        // tolower is undefined for negative values, which a plain char can hold for bytes above
        // 127, such as those of a UTF-8 name.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

/// Each format's name for the user and vigra's codec name for it, in the order of FileFormat.
struct FormatNames {
    const char* user;
    const char* codec;
};
constexpr FormatNames kFormatNames[] = {
    {"TIFF", "TIFF"}, {"PNG", "PNG"}, {"JPEG", "JPEG"}, {"OpenEXR", "EXR"}, {"Radiance HDR", "HDR"},
};

const char* formatName(FileFormat f)
{
    return kFormatNames[int(f)].user;
}

const char* codecName(FileFormat f)
{
    return kFormatNames[int(f)].codec;
}

bool holdsDepth(FileFormat f, int depth)
{
    switch (f) {
    case FileFormat::Tiff:
        return true;
    case FileFormat::Png:
        return depth == 8 || depth == 16;
    case FileFormat::Jpeg:
        return depth == 8;
    case FileFormat::Exr:
    case FileFormat::Hdr:
        return depth == 32;
    }
    return false;
}

bool holdsAlpha(FileFormat f)
{
    return f == FileFormat::Tiff || f == FileFormat::Png || f == FileFormat::Exr;
}

std::string formatsForDepth(int depth)
{
    switch (depth) {
    case 8:
        return ".tif, .png or .jpg";
    case 16:
        return ".tif or .png";
    default:
        return ".exr, .hdr or .tif";
    }
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        failRead(path, systemReason(errno));
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        failRead(path, systemReason(errno));
    }
    return bytes;
}

std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Decodes the whole image into an interleaved vigra copy, then splits it into the document's
// planes. The document must already have its size, and T must be exactly as wide as its samples,
// because offsets and copies use sizeof(T). 16-bit samples are scaled to host units on the way.
template <class T>
void importPixels(const std::string& path, const vigra::ImageImportInfo& info, ImageFile& image)
{
    Document& doc = image.document;
    const int w = doc.width;
    const int h = doc.height;
    vigra::BasicImage<vigra::RGBValue<T>> rgb(w, h);
    vigra::BasicImage<T> alpha(doc.hasAlpha() ? w : 0, doc.hasAlpha() ? h : 0);
    try {
        if (doc.hasAlpha()) {
            vigra::importImageAlpha(info, vigra::destImage(rgb), vigra::destImage(alpha));
        } else {
            vigra::importImage(info, vigra::destImage(rgb));
        }
    } catch (...) { // vigra's decoders also throw exceptions that are no std::exception
        failRead(path, damaged());
    }
    if (sizeof(T) == 2 && doc.hasAlpha()) {
        image.fileAlpha16.assign(std::size_t(w) * std::size_t(h), 0);
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * sizeof(T);
            for (int c = 0; c < 3; ++c) {
                T v = rgb(x, y)[c];
                if constexpr (sizeof(T) == 2) {
                    v = fileToHost16(v);
                }
                std::memcpy(doc.planes[c].data() + at, &v, sizeof v);
            }
            if (doc.hasAlpha()) {
                T a = alpha(x, y);
                if constexpr (sizeof(T) == 2) {
                    // The file's own value is kept beside the scaled one because scaling loses a
                    // bit: 1 and 2 both become 1 in host units, and 1 would go back as 2.
                    image.fileAlpha16[std::size_t(y) * std::size_t(w) + std::size_t(x)] = a;
                    a = fileToHost16(a);
                }
                std::memcpy(doc.alpha.data() + at, &a, sizeof a);
            }
        }
    }
}

// The reverse of importPixels: gathers the planes into an interleaved copy, scales 16-bit samples
// to 0..65535 and lets vigra encode it to tempPath. T and pixelType must name the same type, and T
// must match the document's depth.
template <class T>
void exportPixels(const std::string& tempPath, const ImageFile& image, FileFormat format,
                  const char* pixelType)
{
    const Document& doc = image.document;
    const int w = doc.width;
    const int h = doc.height;
    const bool withAlpha = holdsAlpha(format) && doc.hasAlpha();
    vigra::BasicImage<vigra::RGBValue<T>> rgb(w, h);
    vigra::BasicImage<T> alpha(withAlpha ? w : 0, withAlpha ? h : 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::size_t index = std::size_t(y) * std::size_t(w) + std::size_t(x);
            for (int c = 0; c < 3; ++c) {
                T v;
                std::memcpy(&v, doc.planes[c].data() + index * sizeof(T), sizeof v);
                if constexpr (sizeof(T) == 2) {
                    v = hostToFile16(v);
                }
                rgb(x, y)[c] = v;
            }
            if (withAlpha) {
                T a;
                std::memcpy(&a, doc.alpha.data() + index * sizeof(T), sizeof a);
                if constexpr (sizeof(T) == 2) {
                    // The alpha read from the file goes back exactly when there is one value per
                    // pixel. The plane's bytes over two is the pixel count: 100 x 50 pixels take
                    // 10000 bytes, so 5000 values are expected. Otherwise the host's alpha is
                    // scaled.
                    a = image.fileAlpha16.size() == doc.planes[0].size() / 2 ? image.fileAlpha16[index]
                                                                             : hostToFile16(a);
                }
                alpha(x, y) = a;
            }
        }
    }
    vigra::ImageExportInfo info(tempPath.c_str());
    info.setFileType(codecName(format)).setPixelType(pixelType);
    if (format == FileFormat::Jpeg) {
        info.setCompression("JPEG QUALITY=95");
    }
    if (!image.iccProfile.empty() && format != FileFormat::Hdr) {
        vigra::ImageExportInfo::ICCProfile profile(image.iccProfile.begin(), image.iccProfile.end());
        info.setICCProfile(profile);
    }
    if (withAlpha) {
        vigra::exportImageAlpha(vigra::srcImageRange(rgb), vigra::srcImage(alpha), info);
    } else {
        vigra::exportImage(vigra::srcImageRange(rgb), info);
    }
}

} // namespace

namespace detail {

// Walks the file without decoding it and tells whether the data for every scanline is there. The
// position never passes the end, so n - at cannot wrap. Bytes after the last scanline are ignored.
bool rgbeComplete(const std::vector<unsigned char>& bytes)
{
    std::size_t at = 0;
    const std::size_t n = bytes.size();
    // The header: lines up to an empty one.
    bool emptyLine = false;
    while (at < n && !emptyLine) {
        const std::size_t start = at;
        while (at < n && bytes[at] != '\n') {
            ++at;
        }
        if (at == n) {
            return false;
        }
        // A line is empty when its newline is found where the line began; a header without such a
        // line runs to the end and fails above.
        emptyLine = at == start;
        ++at;
    }
    // The resolution line, such as "-Y 846 +X 1240".
    std::string line;
    while (at < n && bytes[at] != '\n') {
        line.push_back(char(bytes[at++]));
    }
    if (at == n) {
        return false;
    }
    ++at;
    char s1 = 0, a1 = 0, s2 = 0, a2 = 0;
    long d1 = 0, d2 = 0;
    if (std::sscanf(line.c_str(), "%c%c %ld %c%c %ld", &s1, &a1, &d1, &s2, &a2, &d2) != 6 || d1 <= 0 ||
        d2 <= 0) {
        return false;
    }
    const long scanlines = d1;
    const long width = d2;
    for (long s = 0; s < scanlines; ++s) {
        if (n - at < 4) {
            return false;
        }
        // A run-length scanline opens with 2, 2 and its width, high byte first with the top bit
        // clear: 1240 is stored as 4 and 216. Widths outside 8..32767 are taken as plain pixels.
        const bool runLength = width >= 8 && width < 0x8000 && bytes[at] == 2 && bytes[at + 1] == 2 &&
                               (bytes[at + 2] & 0x80) == 0;
        if (runLength) {
            if (((long(bytes[at + 2]) << 8) | long(bytes[at + 3])) != width) {
                return false;
            }
            at += 4;
            for (int component = 0; component < 4; ++component) {
                long i = 0;
                while (i < width) {
                    if (at >= n) {
                        return false;
                    }
                    long count = bytes[at++];
                    std::size_t take = 1;
                    // Above 128 the byte means a run: 131 repeats the one byte that follows 3
                    // times. Otherwise it counts literal bytes: 3 is followed by 3 of them.
                    if (count > 128) {
                        count -= 128;
                    } else {
                        take = std::size_t(count);
                    }
                    // A zero count covers no pixel, and a run may not cross the end of its
                    // component, since each component starts with a count of its own.
                    if (count == 0 || i + count > width || n - at < take) {
                        return false;
                    }
                    at += take;
                    i += count;
                }
            }
        } else {
            // vigra's reader knows no older run-length form: from the first scanline that is not
            // run-length encoded on, it reads every remaining pixel as four plain bytes.
            const std::size_t pixels = (n - at) / 4;
            // Dividing avoids a product that could overflow: 50 bytes hold 12 whole pixels, enough
            // for 3 scanlines of 4 pixels but not for 4.
            return std::size_t(width) <= pixels && std::size_t(scanlines - s) <= pixels / std::size_t(width);
        }
    }
    return true;
}

} // namespace detail

namespace formats {

void failRead(const std::string& path, const std::string& why)
{
    throw ImageFileError("cannot read " + quoted(path) + ": " + why);
}

// The gate between a file's header and its pixels: a reader describes the image in layout, and
// image.document is replaced by an all-zero one only after the checks pass. The reader fills the
// planes afterwards, so a huge size that is merely claimed ends in an error here before any plane
// is allocated.
void startDocument(const std::string& path, ImageFile& image, const Layout& layout, std::uint64_t memoryLimit)
{
    if (layout.colourBands == 1) {
        failRead(path, "grey images are not supported; the filter needs an RGB image");
    }
    if (layout.colourBands != 3 || layout.extraBands > 1) {
        failRead(path, "only RGB images are supported; this one has " + std::to_string(layout.colourBands) +
                           " colour and " + std::to_string(layout.extraBands) + " extra channels");
    }
    // Depth 0 is how a reader reports a sample type it cannot map; sampleType then carries the
    // name for the message.
    if (layout.depth == 0) {
        failRead(path, "samples of type " + layout.sampleType +
                           " are not supported (use 8- or 16-bit integer or 32-bit float samples)");
    }
    if (layout.width <= 0 || layout.height <= 0) {
        failRead(path, "the image is empty");
    }
    const std::string size = std::to_string(layout.width) + " x " + std::to_string(layout.height);
    // Document takes int sizes, so this must come before the casts below.
    if (layout.width > INT_MAX || layout.height > INT_MAX) {
        throw OutOfMemoryError("cannot read " + quoted(path) + ": the image is " + size +
                               " pixels, more than this program can hold");
    }
    const bool alpha = layout.extraBands == 1;
    const std::uint64_t need = runMemoryNeed(layout.width, layout.height, layout.depth, alpha);
    const std::uint64_t limit = memoryLimit != 0 ? memoryLimit : availableMemory();
    if (need > limit) {
        throw OutOfMemoryError("cannot read " + quoted(path) + ": the image is " + size +
                               " pixels and a run needs about " + memoryText(need) + " of memory, but " +
                               memoryText(limit) + (memoryLimit != 0 ? " are allowed" : " are available") +
                               " (a larger limit: --max-memory SIZE)");
    }
    image.document = Document(int(layout.width), int(layout.height), layout.depth, alpha);
}

} // namespace formats

// Estimates the bytes for the document plus the largest thing that exists beside it. For 6000 x
// 4000 at 16 bits without alpha, 24 million pixels make 144 million bytes of document and, at 64
// bytes a pixel, 1536 million beside it: 1680 million together. An empty image needs 0.
std::uint64_t runMemoryNeed(long long width, long long height, int depth, bool withAlpha)
{
    if (width <= 0 || height <= 0) {
        return 0;
    }
    const double pixels = double(width) * double(height);
    const double document = pixels * (withAlpha ? 4 : 3) * (depth / 8);
    constexpr double kPluginBytesPerPixel = 64;
    // The document stays while the decoder's copy, the plug-in's planes or the encoder's copy exist.
    const double need = document + std::max(document, pixels * kPluginBytesPerPixel);
    // Converting a double of 2^64 or more to a 64-bit integer is undefined, so the result is
    // capped a little below that.
    return need >= 1.8e19 ? std::uint64_t(1.8e19) : std::uint64_t(need);
}

namespace {

/// A number of bytes read from a file of one line ("max" or "" for none).
std::uint64_t limitFile(const std::string& path)
{
    std::ifstream in(path);
    std::string word;
    if (!(in >> word) || word == "max") {
        return UINT64_MAX;
    }
    return std::strtoull(word.c_str(), nullptr, 10);
}

/// The control group's memory limit less what the group already uses (cgroup v2).
std::uint64_t groupMemoryLeft()
{
    std::ifstream in("/proc/self/cgroup");
    std::string line;
    while (std::getline(in, line)) {
        // Only the line that starts with "0::" describes cgroup v2; "0::/user.slice" leads to the
        // folder /sys/fs/cgroup/user.slice.
        if (line.rfind("0::", 0) != 0) {
            continue;
        }
        const std::string folder = "/sys/fs/cgroup" + line.substr(3);
        const std::uint64_t max = limitFile(folder + "/memory.max");
        if (max == UINT64_MAX) {
            return UINT64_MAX;
        }
        const std::uint64_t used = limitFile(folder + "/memory.current");
        // With a limit but no readable usage the answer is 0; the comparison also keeps the
        // unsigned difference from wrapping.
        return used == UINT64_MAX || used >= max ? 0 : max - used;
    }
    return UINT64_MAX;
}

} // namespace

// Takes the smallest of what the kernel reports as available, what the control group leaves and
// the process's own soft limits. A source that says nothing leaves the value as it is, so
// UINT64_MAX means that no bound was found.
std::uint64_t availableMemory()
{
    std::uint64_t available = UINT64_MAX;
    std::ifstream in("/proc/meminfo");
    std::string key;
    std::uint64_t kb = 0;
    std::string unit;
    while (in >> key >> kb) {
        std::getline(in, unit);
        if (key == "MemAvailable:") {
            available = kb * 1024;
            break;
        }
    }
    available = std::min(available, groupMemoryLeft());
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        struct rlimit limit;
        if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
            available = std::min<std::uint64_t>(available, limit.rlim_cur);
        }
    }
    return available;
}

// Divides by 1024 until the value is below 1024 or the last unit is reached, and shows one decimal
// under 10: 500 gives "500 bytes", 1536 gives "1.5 KB" and 1680000000 gives "1.6 GB".
std::string memoryText(std::uint64_t bytes)
{
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    double v = double(bytes);
    int u = 0;
    while (v >= 1024 && u < 6) {
        v /= 1024;
        ++u;
    }
    char text[32];
    if (u == 0) {
        std::snprintf(text, sizeof text, "%llu bytes", (unsigned long long)bytes);
    } else {
        std::snprintf(text, sizeof text, v < 10 ? "%.1f %s" : "%.0f %s", v, units[u]);
    }
    return text;
}

namespace {

/// The format a file's first bytes announce; false when they announce none of ours.
bool sniffFormat(const std::string& path, FileFormat& format)
{
    // gcount gives the bytes really read, so a short or unopenable file falls through to false.
    // The caller's format is set only on a match.
    unsigned char b[8] = {};
    std::ifstream in(path, std::ios::binary);
    in.read(reinterpret_cast<char*>(b), sizeof b);
    const std::streamsize n = in.gcount();
    if (n >= 4 && ((b[0] == 'I' && b[1] == 'I' && (b[2] == 42 || b[2] == 43) && b[3] == 0) ||
                   (b[0] == 'M' && b[1] == 'M' && b[2] == 0 && (b[3] == 42 || b[3] == 43)))) {
        format = FileFormat::Tiff;
    } else if (n >= 4 && b[0] == 0x76 && b[1] == 0x2F && b[2] == 0x31 && b[3] == 0x01) {
        format = FileFormat::Exr;
    } else if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) {
        format = FileFormat::Jpeg;
    } else {
        return false;
    }
    return true;
}

/// PNG and Radiance files through vigra.
void readThroughVigra(const std::string& path, ImageFile& image, std::uint64_t memoryLimit)
{
    std::unique_ptr<vigra::ImageImportInfo> info;
    try {
        info = std::make_unique<vigra::ImageImportInfo>(path.c_str());
    } catch (const std::exception& e) {
        // vigra tells a file it has no codec for from one whose header its codec could not read.
        if (std::strstr(e.what(), "matching file type") != nullptr) {
            failRead(path, "not an image file");
        }
        failRead(path, damaged());
    }
    const std::string type = info->getFileType();
    if (type == "PNG") {
        image.format = FileFormat::Png;
    } else if (type == "HDR") {
        image.format = FileFormat::Hdr;
    } else {
        failRead(path, type + " files are not supported (use TIFF, PNG, JPEG, OpenEXR or Radiance HDR)");
    }
    // vigra's Radiance reader warns about missing data and goes on; check the data is all there.
    if (image.format == FileFormat::Hdr && !detail::rgbeComplete(readBytes(path))) {
        failRead(path, damaged());
    }
    formats::Layout layout;
    layout.width = info->width();
    layout.height = info->height();
    // numBands counts the extra bands too: RGBA has 4 - 1 = 3 colour bands.
    layout.colourBands = info->numBands() - info->numExtraBands();
    layout.extraBands = info->numExtraBands();
    const std::string pixelType = info->getPixelType();
    layout.depth = pixelType == "UINT8" ? 8 : pixelType == "UINT16" ? 16 : pixelType == "FLOAT" ? 32 : 0;
    layout.sampleType = pixelType;
    formats::startDocument(path, image, layout, memoryLimit);
    const vigra::ImageImportInfo::ICCProfile& icc = info->getICCProfile();
    image.iccProfile.assign(icc.begin(), icc.end());
    switch (image.document.depth) {
    case 8:
        importPixels<vigra::UInt8>(path, *info, image);
        break;
    case 16:
        importPixels<vigra::UInt16>(path, *info, image);
        break;
    default:
        importPixels<float>(path, *info, image);
        break;
    }
}

void quietTiff()
{
    // A static initialiser runs once even with several threads. The handlers apply to the whole
    // process, so reading and writing both call this before any codec runs.
    static const bool quiet = [] {
        TIFFSetErrorHandler(&ignoreTiffMessage);
        TIFFSetWarningHandler(&ignoreTiffMessage);
        return true;
    }();
    (void)quiet;
}

} // namespace

// Tests the path with plain system calls first, so that common mistakes get a precise reason
// instead of a decoder's complaint. Then the content, not the extension, chooses the reader.
ImageFile readImageFile(const std::string& path, std::uint64_t memoryLimit)
{
    quietTiff();
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        failRead(path, systemReason(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        failRead(path, "it is a folder");
    }
    if (::access(path.c_str(), R_OK) != 0) {
        failRead(path, systemReason(errno));
    }
    if (st.st_size == 0) {
        failRead(path, "the file is empty");
    }
    ImageFile image;
    // Device and inode identify the input whatever name or link leads to it; checkNotTheInput
    // compares them before a write.
    image.fromFile = true;
    image.device = std::uint64_t(st.st_dev);
    image.inode = std::uint64_t(st.st_ino);
    FileFormat format = FileFormat::Png;
    if (!sniffFormat(path, format)) {
        // readHdr takes the common Radiance form. For anything else, PNG included, it returns
        // false before it touches image, so vigra can start afresh on the same object.
        if (!formats::readHdr(path, image, memoryLimit)) {
            readThroughVigra(path, image, memoryLimit);
        }
        return image;
    }
    image.format = format;
    switch (format) {
    case FileFormat::Tiff:
        formats::readTiff(path, image, memoryLimit);
        break;
    case FileFormat::Exr:
        formats::readExr(path, image, memoryLimit);
        break;
    default:
        formats::readJpeg(path, image, memoryLimit);
        break;
    }
    return image;
}

FileFormat outputFormat(const std::string& path)
{
    // The folder is cut off first so that a dot in it is not taken for an extension:
    // "out.d/result" has none and is refused.
    const std::string base = baseOf(path);
    const std::string::size_type dot = base.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : lower(base.substr(dot + 1));
    if (ext == "tif" || ext == "tiff") {
        return FileFormat::Tiff;
    }
    if (ext == "png") {
        return FileFormat::Png;
    }
    if (ext == "jpg" || ext == "jpeg") {
        return FileFormat::Jpeg;
    }
    if (ext == "exr") {
        return FileFormat::Exr;
    }
    if (ext == "hdr") {
        return FileFormat::Hdr;
    }
    failWrite(path, "unknown file type (use .tif, .png, .jpg, .exr or .hdr)");
}

namespace {

/// The file a write replaces: `path`, or the file a link at `path` leads to (a link is kept, and the
/// file it names gets the new image).
std::string replacedFile(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
        return path;
    }
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) {
        return path; // a dangling link: it is replaced by the file
    }
    const std::string target = real;
    ::free(real);
    return target;
}

// temporaryName replaces the trailing six characters; checkOutput uses the length to see that the
// temporary path fits.
constexpr const char* kTempPattern = ".nimbrel-host-XXXXXX";

// A fresh name of kTempPattern's form: six letters and digits drawn from the system's entropy.
std::string temporaryName()
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::random_device entropy;
    std::string name = kTempPattern;
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) {
        name[i] = kLetters[entropy() % (sizeof kLetters - 1)];
    }
    return name;
}

// Compares files, not names, so a hard link, a symbolic link or another spelling of the input's
// path is caught. A target that does not exist yet passes, as does a document that came from no
// file.
void checkNotTheInput(const std::string& path, const std::string& target, const ImageFile& image)
{
    struct stat st;
    if (image.fromFile && ::stat(target.c_str(), &st) == 0 && std::uint64_t(st.st_dev) == image.device &&
        std::uint64_t(st.st_ino) == image.inode) {
        failWrite(path, "it is the input file; choose another name for the result (the input is kept)");
    }
}

} // namespace

// Throws with the reason when the write cannot be accepted, returns a warning when alpha will be
// lost, and otherwise returns an empty string. It changes nothing on disk. The disk may change
// before the write, so writeImageFile still handles errors of its own.
std::string checkOutput(const std::string& path, const ImageFile& image)
{
    const FileFormat format = outputFormat(path);
    const int depth = image.document.depth;
    if (!holdsDepth(format, depth)) {
        const std::string samples = depth == 32 ? "32-bit float" : std::to_string(depth) + "-bit";
        failWrite(path, std::string(formatName(format)) + " cannot hold the document's " + samples +
                            " samples (use " + formatsForDepth(depth) + ")");
    }
    if (path.size() >= PATH_MAX) {
        failWrite(path, "the path is longer than " + std::to_string(PATH_MAX - 1) + " bytes");
    }
    const std::string target = replacedFile(path);
    const std::string folder = folderOf(target);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        failWrite(path, "no such folder");
    }
    // pathconf gives -1 when it fails or the folder has no limit, and NAME_MAX is used then.
    // Through a link, both the link's name and the target's are tested.
    const long nameMax = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    const std::size_t limit = nameMax > 0 ? std::size_t(nameMax) : std::size_t(NAME_MAX);
    if (baseOf(path).size() > limit || baseOf(target).size() > limit) {
        failWrite(path, "the file name is longer than " + std::to_string(limit) + " bytes");
    }
    // The temporary file lies in the target's folder, so that folder, a slash and the pattern's 20
    // characters must fit as well, even when the target's own name is short.
    if (folder.size() + 1 + std::strlen(kTempPattern) >= PATH_MAX) {
        failWrite(path, "the path is too long for its temporary file");
    }
    if (::access(folder.c_str(), W_OK) != 0) {
        failWrite(path, systemReason(errno));
    }
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            failWrite(path, "it is a folder");
        }
        if (!S_ISREG(st.st_mode)) {
            failWrite(path, "it is not a regular file");
        }
        // The rename at the end would replace a write-protected file without complaint, so the
        // file's own permission is tested here.
        if (::access(target.c_str(), W_OK) != 0) {
            failWrite(path, "the existing file is write-protected (permission denied)");
        }
        checkNotTheInput(path, target, image);
    }
    if (image.document.hasAlpha() && !holdsAlpha(format)) {
        return quoted(path) + " is " + formatName(format) +
               ", which holds no transparency: the alpha channel is left out";
    }
    return std::string();
}

// Writes to a temporary file in the target's folder and renames it over the target as the last
// step, so a failure on the way leaves an existing file's content as it was. checkOutput must have
// accepted the path first, because the sample depth is not tested again here.
void writeImageFile(const std::string& path, const ImageFile& image)
{
    const FileFormat format = outputFormat(path);
    quietTiff();
    const std::string target = replacedFile(path);
    checkNotTheInput(path, target, image);
    // The temporary name is registered for removal on a signal before the file exists, so that no
    // moment passes in which an interrupt would leave it behind (mkstemp would make it first).
    std::string temp;
    std::unique_ptr<CleanupSlot> cleanup;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = folderOf(target) + "/" + temporaryName();
        // The old slot is released first; assigning alone would build the new one while the old
        // still existed.
        cleanup.reset();
        cleanup = std::make_unique<CleanupSlot>(temp, false);
        // O_EXCL makes the open fail if the name is taken, so an existing file is not overwritten;
        // the loop then draws another name, up to 100 times. Mode 0600 holds until the final
        // permissions are set below.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && (errno != EEXIST || attempt >= 100)) {
            const int error = errno;
            cleanup.reset();
            failWrite(path, error == ENOENT ? std::string("no such folder") : systemReason(error));
        }
    }
    // Once the file exists, failures go through here so that it is removed before the exception
    // leaves.
    auto fail = [&](const std::string& why) {
        ::unlink(temp.c_str());
        failWrite(path, why);
    };
    // mkstemp makes the file private: give it the replaced file's owner and permissions, or those a new
    // file gets.
    struct stat old;
    int modeError = 0;
    if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // The owner is set before the mode because chown may clear the set-user-ID and
        // set-group-ID bits.
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            (void)::fchown(fd, uid_t(-1), old.st_gid); // the group when the owner cannot be given away
        }
        modeError = ::fchmod(fd, old.st_mode & 07777) != 0 ? errno : 0;
    } else {
        // The mask can be read only by setting it, so it is put back at once; both calls act on
        // the whole process. A mask of 022 gives a new file 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        modeError = ::fchmod(fd, 0666 & ~mask) != 0 ? errno : 0;
    }
    ::close(fd);
    if (modeError != 0) {
        fail("cannot set its permissions (" + systemReason(modeError) + ")");
    }
    // Cleared so that the last handler can tell a failed system call from an error with no errno
    // behind it.
    errno = 0;
    try {
        if (format == FileFormat::Exr) {
            // The descriptor is closed by now and the writer opens the file again by name.
            // writeExr neither creates nor truncates it, so it must already exist and be empty.
            formats::writeExr(temp, image.document, image.exrCompression);
        } else if (format == FileFormat::Tiff) {
            formats::writeTiff(temp, image, image.document.hasAlpha(), image.tiffCompression);
        } else {
            switch (image.document.depth) {
            case 8:
                exportPixels<vigra::UInt8>(temp, image, format, "UINT8");
                break;
            case 16:
                exportPixels<vigra::UInt16>(temp, image, format, "UINT16");
                break;
            default:
                exportPixels<float>(temp, image, format, "FLOAT");
                break;
            }
        }
    } catch (const std::exception& e) {
        fail(libraryReason(e.what()));
    } catch (...) {
        // vigra's TIFF encoder reports a failed strip write (a full disk, a file size limit) with an
        // exception of its own that is no std::exception.
        const int error = errno;
        fail(error != 0 ? systemReason(error) : std::string("the file could not be written"));
    }
    // Both names are in one folder, where rename replaces the target in a single step: others see
    // the old file or the whole new one.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        fail(systemReason(errno));
    }
}

} // namespace nimbrel::host
