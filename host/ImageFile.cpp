/*
 * Reads image files into a Document and writes Documents back, with vigra doing the decoding and
 * encoding. A read narrows step by step: file checks, header, format, completeness, band layout
 * and sample type, and only then are the pixels copied into the document's planes by importPixels.
 * A write goes the other way through exportPixels into a temporary file, which is renamed over the
 * target at the end. Failures leave as ImageFileError through failRead or failWrite. Calling
 * checkOutput before writeImageFile matters, because the write itself does not test whether the
 * format holds the document's depth.
 */
#include "host/ImageFile.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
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

#include <vigra/basicimage.hxx>
#include <vigra/imageinfo.hxx>
#include <vigra/impex.hxx>
#include <vigra/impexalpha.hxx>
#include <vigra/rgbvalue.hxx>

namespace nimbrel::host {

namespace {

std::string quoted(const std::string& path)
{
    return "\"" + path + "\"";
}

// Being noreturn, this and failWrite can stand as the last statement of a function that returns a
// value, as failWrite does in outputFormat.
[[noreturn]] void failRead(const std::string& path, const std::string& why)
{
    throw ImageFileError("cannot read " + quoted(path) + ": " + why);
}

[[noreturn]] void failWrite(const std::string& path, const std::string& why)
{
    throw ImageFileError("cannot write " + quoted(path) + ": " + why);
}

// Gives the common errno values a fixed wording and leaves the rest to strerror. Callers pass
// errno straight after the failing call, or a saved copy, since another call may overwrite it.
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
    // Collects one line at a time and judges it at its end; the closing NUL counts as a line end
    // too, so a last line without a newline is still looked at. For "\nPrecondition
    // violation!\nbad size\n(a.cxx:12)\n" the empty line and the heading are passed over and "bad
    // size" is returned. The result is empty when no line qualifies.
    std::string reason;
    std::string line;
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

// libtiff reports a strip or tile it cannot read (a truncated file, a bad offset) only through its error
// handler, and vigra goes on with the samples it has: the handler notes it, and a read that saw one fails.
std::atomic<bool> gTiffReadFailed{false};

// Runs inside libtiff's call, so it only raises the flag; readImageFile turns the flag into an
// ImageFileError once decoding has returned.
void noteTiffError(const char*, const char*, va_list)
{
    gTiffReadFailed.store(true);
}

std::string lower(std::string s)
{
    for (char& c : s) {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which a plain char can have for bytes above 127.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

/// Each format's name for the user and vigra's codec name for it, in the order of FileFormat.
struct FormatNames {
    const char* user;
    const char* codec;
};
// The position is the link between enum and names in both directions: formatName and codecName
// index with the enum value, and readImageFile casts a matching index back to FileFormat. A new
// format must take the same place in both lists.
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

// Which sample depths each format can store without conversion. formatsForDepth words the same
// table for the user, so the two have to change together.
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

// JPEG and Radiance HDR are the two formats without an alpha channel here; checkOutput announces
// the loss and exportPixels leaves the plane out.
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
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration. Stream buffer iterators take the bytes as they are, without skipping
    // whitespace.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Reaching the end of the file is normal and does not set the bad bit; that bit stands for a
    // real read error.
    if (in.bad()) {
        failRead(path, systemReason(errno));
    }
    return bytes;
}

// Gives a folder that can be passed to stat in each case: "a.tif" gives ".", "/a.tif" gives "/",
// and "out/a.tif" gives "out".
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

// T must match the document's depth, and the document must already have the file's width and
// height, because the planes are filled at computed byte offsets without a bounds check. vigra
// decodes into interleaved images first; the loop then splits them into one plane per channel.
template <class T>
void importPixels(const std::string& path, const vigra::ImageImportInfo& info, ImageFile& image)
{
    Document& doc = image.document;
    const int w = doc.width;
    const int h = doc.height;
    vigra::BasicImage<vigra::RGBValue<T>> rgb(w, h);
    // Without alpha this image stays 0 by 0 and costs no pixel memory.
    vigra::BasicImage<T> alpha(doc.hasAlpha() ? w : 0, doc.hasAlpha() ? h : 0);
    try {
        if (doc.hasAlpha()) {
            vigra::importImageAlpha(info, vigra::destImage(rgb), vigra::destImage(alpha));
        } else {
            vigra::importImage(info, vigra::destImage(rgb));
        }
    } catch (...) { // vigra's TIFF decoder also throws exceptions that are no std::exception
        failRead(path, "the file is damaged or truncated");
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Byte offset of the sample in its plane, in row order with no padding. In a 16-bit
            // image 100 pixels wide, x = 5 and y = 2 give (200 + 5) * 2 = 410. Widening to size_t
            // before multiplying keeps large images from overflowing int.
            const std::size_t at = (std::size_t(y) * std::size_t(w) + std::size_t(x)) * sizeof(T);
            for (int c = 0; c < 3; ++c) {
                T v = rgb(x, y)[c];
                if constexpr (sizeof(T) == 2) {
                    v = fileToHost16(v);
                }
                // The planes are addressed in bytes, so samples are moved with memcpy rather than
                // through a cast pointer, which would break the aliasing and alignment rules.
                std::memcpy(doc.planes[c].data() + at, &v, sizeof v);
            }
            if (doc.hasAlpha()) {
                T a = alpha(x, y);
                if constexpr (sizeof(T) == 2) {
                    // The untouched file value is kept before scaling. Samples are appended in row
                    // order, so exportPixels finds this one again at y * width + x.
                    image.fileAlpha16.push_back(a);
                    a = fileToHost16(a);
                }
                std::memcpy(doc.alpha.data() + at, &a, sizeof a);
            }
        }
    }
}

// The reverse of importPixels: gathers the planes into interleaved images, converts 16-bit samples
// back to file scale and hands the result to vigra. T, pixelType and the document's depth must
// agree.
template <class T>
void exportPixels(const std::string& tempPath, const ImageFile& image, FileFormat format,
                  const char* pixelType)
{
    const Document& doc = image.document;
    const int w = doc.width;
    const int h = doc.height;
    // OpenEXR gets an alpha band even when the document has none; the other formats that can hold
    // alpha get one only if the document brings it.
    const bool withAlpha = holdsAlpha(format) && (doc.hasAlpha() || format == FileFormat::Exr);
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
                T a = T(1); // vigra's OpenEXR codec takes four bands: opaque when the document has none
                if (doc.hasAlpha()) {
                    std::memcpy(&a, doc.alpha.data() + index * sizeof(T), sizeof a);
                    if constexpr (sizeof(T) == 2) {
                        // A 16-bit plane has two bytes per sample, so size() / 2 is the pixel
                        // count. Only when the kept file alpha has exactly one sample per pixel is
                        // it used; otherwise, as for a document that did not come from a 16-bit
                        // file, the host value is scaled.
                        a = image.fileAlpha16.size() == doc.planes[0].size() / 2 ? image.fileAlpha16[index]
                                                                                 : hostToFile16(a);
                    }
                }
                alpha(x, y) = a;
            }
        }
    }
    vigra::ImageExportInfo info(tempPath.c_str());
    // The format is set explicitly because the temporary name ends in random letters, not in an
    // extension that names it. The pixel type asks for samples at the document's own depth.
    info.setFileType(codecName(format)).setPixelType(pixelType);
    if (format == FileFormat::Jpeg) {
        info.setCompression("JPEG QUALITY=95");
    }
    // The profile is passed on for TIFF, PNG and JPEG; the two float-only formats are written
    // without it.
    if (!image.iccProfile.empty() && format != FileFormat::Exr && format != FileFormat::Hdr) {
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

// Scans for marker pairs without decoding anything. The result depends on order: an end marker
// counts only if no further scan starts after it. Bytes that follow the end marker do not make the
// file incomplete.
bool jpegComplete(const std::vector<unsigned char>& bytes)
{
    // Inside entropy-coded data every 0xFF byte is followed by 0x00 or a restart marker, so the last
    // start-of-scan marker (FF DA) and the end-of-image marker (FF D9) cannot be imitated by pixel data.
    std::size_t lastScan = 0;
    bool end = false;
    // Testing i + 1 against the size keeps the two-byte look-ahead inside the buffer and makes the
    // loop do nothing for an empty or one-byte input.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != 0xFF) {
            continue;
        }
        if (bytes[i + 1] == 0xDA) {
            // A JPEG may hold several scans, so each new one withdraws an end marker seen earlier.
            // A file cut off in its third scan therefore fails even if an embedded image before it
            // had its own end marker.
            lastScan = i;
            end = false;
        } else if (bytes[i + 1] == 0xD9 && lastScan != 0) {
            end = true;
        }
    }
    // Offset 0 can stand for "no scan found" because a JPEG stream begins with its start-of-image
    // marker, so no scan can start there.
    return lastScan != 0 && end;
}

// Walks the file's structure, header, resolution line and scanlines, and checks at each step that
// the announced bytes exist. The position never passes n, which is why the unsigned differences n
// - at below cannot wrap round.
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
        // A newline found right where the line began marks the empty line that closes the header;
        // the increment after it steps over the newline.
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
    // All six fields must be present and both sizes positive. "-Y 846 +X 1240" gives d1 = 846
    // scanlines and d2 = 1240 pixels per scanline.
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
        // A run-length scanline opens with the bytes 2, 2 and the width in two bytes whose top bit
        // is clear, so this form exists only for widths from 8 to 32767. Any other start means
        // plain pixels.
        const bool runLength = width >= 8 && width < 0x8000 && bytes[at] == 2 && bytes[at + 1] == 2 &&
                               (bytes[at + 2] & 0x80) == 0;
        if (runLength) {
            // The width stored in the scanline must repeat the one from the resolution line: bytes
            // 0x04 and 0xD8 give 1024 + 216 = 1240.
            if (((long(bytes[at + 2]) << 8) | long(bytes[at + 3])) != width) {
                return false;
            }
            at += 4;
            // The four components of a scanline follow each other, each coded separately over the
            // full width.
            for (int component = 0; component < 4; ++component) {
                long i = 0;
                while (i < width) {
                    if (at >= n) {
                        return false;
                    }
                    long count = bytes[at++];
                    std::size_t take = 1;
                    // A count above 128 is a run: 131 means 3 pixels that share one value byte. Up
                    // to 128 it is a literal stretch: 3 means 3 value bytes follow.
                    if (count > 128) {
                        count -= 128;
                    } else {
                        take = std::size_t(count);
                    }
                    // A zero count would never advance i and so loop until the data ran out. A
                    // count reaching past the width, or needing more bytes than are left, also
                    // shows damage.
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
            // Compares by division so that a huge announced size cannot overflow a product. With
            // width 100 and 50 scanlines to go, at least 5000 four-byte pixels must remain, as
            // 5000 / 100 = 50.
            return std::size_t(width) <= pixels && std::size_t(scanlines - s) <= pixels / std::size_t(width);
        }
    }
    return true;
}

} // namespace detail

// The checks run from cheap to costly, and each has its own message, so the first one that fails
// decides what the user is told. The document is allocated only after format, bands and sample
// type have been accepted.
ImageFile readImageFile(const std::string& path)
{
    // libtiff prints its complaints about a damaged file on standard error; the user gets ours instead.
    static const bool quiet = [] {
        // libtiff's handlers are global to the process; the static initialiser installs them once,
        // on the first read.
        TIFFSetErrorHandler(&noteTiffError);
        TIFFSetWarningHandler(nullptr);
        return true;
    }();
    (void)quiet;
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
    std::unique_ptr<vigra::ImageImportInfo> info;
    try {
        info = std::make_unique<vigra::ImageImportInfo>(path.c_str());
    } catch (const std::exception& e) {
        // vigra tells a file it has no codec for from one whose header its codec could not read.
        if (std::strstr(e.what(), "matching file type") != nullptr) {
            failRead(path, "not an image file");
        }
        failRead(path, "the file is damaged or truncated");
    }
    ImageFile image;
    const std::string type = info->getFileType();
    bool supported = false;
    // The loop index is the enum value, which relies on kFormatNames keeping the order of
    // FileFormat.
    for (int f = 0; f < int(std::size(kFormatNames)); ++f) {
        if (type == kFormatNames[f].codec) {
            image.format = FileFormat(f);
            supported = true;
        }
    }
    if (!supported) {
        failRead(path, type + " files are not supported (use TIFF, PNG, JPEG, OpenEXR or Radiance HDR)");
    }
    // vigra's JPEG and Radiance readers warn about missing data and go on; check the data is all there.
    if (image.format == FileFormat::Jpeg || image.format == FileFormat::Hdr) {
        const std::vector<unsigned char> bytes = readBytes(path);
        const bool complete =
            image.format == FileFormat::Jpeg ? detail::jpegComplete(bytes) : detail::rgbeComplete(bytes);
        if (!complete) {
            failRead(path, "the file is damaged or truncated");
        }
    }
    // Extra bands are the ones beyond colour, such as alpha: RGBA gives 4 - 1 = 3 colour bands,
    // and grey with alpha gives 2 - 1 = 1 and is refused as grey.
    const int colourBands = info->numBands() - info->numExtraBands();
    if (colourBands == 1) {
        failRead(path, "grey images are not supported; the filter needs an RGB image");
    }
    if (colourBands != 3 || info->numExtraBands() > 1) {
        failRead(path, "only RGB images are supported; this one has " + std::to_string(colourBands) +
                           " colour and " + std::to_string(info->numExtraBands()) + " extra channels");
    }
    const std::string pixelType = info->getPixelType();
    int depth = 0;
    if (pixelType == "UINT8") {
        depth = 8;
    } else if (pixelType == "UINT16") {
        depth = 16;
    } else if (pixelType == "FLOAT") {
        depth = 32;
    } else {
        failRead(path, "samples of type " + pixelType +
                           " are not supported (use 8- or 16-bit integer or 32-bit float samples)");
    }
    if (info->width() <= 0 || info->height() <= 0) {
        failRead(path, "the image is empty");
    }
    image.document = Document(info->width(), info->height(), depth, info->numExtraBands() == 1);
    const vigra::ImageImportInfo::ICCProfile& icc = info->getICCProfile();
    image.iccProfile.assign(icc.begin(), icc.end());
    // Cleared right before decoding, so a complaint libtiff made while the header was read, or
    // during an earlier read, does not fail this one.
    gTiffReadFailed.store(false);
    switch (depth) {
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
    // The flag can be set although importPixels returned normally, so it is tested after the
    // pixels are in and the whole document is then given up.
    if (image.format == FileFormat::Tiff && gTiffReadFailed.load()) {
        failRead(path, "the file is damaged or truncated");
    }
    return image;
}

FileFormat outputFormat(const std::string& path)
{
    const std::string base = baseOf(path);
    // The dot is searched in the base name only, so "v1.2/out" has no extension and is refused
    // instead of yielding "2/out". For "scan.old.TIF" the last dot counts and gives "tif".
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

// Conditions that make the write impossible throw; a lost alpha plane is only reported through the
// returned text. A 16-bit document sent to a .jpg path throws with ".tif or .png" as the advice.
std::string checkOutput(const std::string& path, const ImageFile& image)
{
    const FileFormat format = outputFormat(path);
    const int depth = image.document.depth;
    if (!holdsDepth(format, depth)) {
        const std::string samples = depth == 32 ? "32-bit float" : std::to_string(depth) + "-bit";
        failWrite(path, std::string(formatName(format)) + " cannot hold the document's " + samples +
                            " samples (use " + formatsForDepth(depth) + ")");
    }
    const std::string folder = folderOf(path);
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        failWrite(path, "no such folder");
    }
    // Write permission is asked of the folder, not of an existing target, because writeImageFile
    // creates a new file there and renames it.
    if (::access(folder.c_str(), W_OK) != 0) {
        failWrite(path, systemReason(errno));
    }
    // A target that does not exist yet makes stat fail, which is fine here; only an existing
    // folder of that name is refused.
    if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        failWrite(path, "it is a folder");
    }
    if (image.document.hasAlpha() && !holdsAlpha(format)) {
        return quoted(path) + " is " + formatName(format) +
               ", which holds no transparency: the alpha channel is left out";
    }
    return std::string();
}

void writeImageFile(const std::string& path, const ImageFile& image)
{
    const FileFormat format = outputFormat(path);
    // The temporary file sits beside the target because rename works only within one file system.
    // "out/a.png" gives the pattern "out/.a.png.XXXXXX", and mkstemp replaces the X's in place, so
    // temp then holds the real name.
    std::string temp = folderOf(path) + "/." + baseOf(path) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        failWrite(path, errno == ENOENT ? std::string("no such folder") : systemReason(errno));
    }
    // mkstemp makes the file private; give it the permissions a newly created file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    // Starts from zero so that a value found in the catch-all handler below was set during the
    // export, not left over from an earlier call.
    errno = 0;
    try {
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
    } catch (const std::exception& e) {
        ::unlink(temp.c_str());
        failWrite(path, libraryReason(e.what()));
    } catch (...) {
        // vigra's TIFF encoder reports a failed strip write (a full disk, a file size limit) with an
        // exception of its own that is no std::exception.
        const int error = errno;
        ::unlink(temp.c_str());
        // Uses the copy of errno taken before unlink, and falls back to a general sentence when
        // the export failed without setting it.
        failWrite(path, error != 0 ? systemReason(error) : std::string("the file could not be written"));
    }
    // Replaces an existing target in one step, so a reader of the path sees either the old file or
    // the complete new one.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first because unlink may change errno.
        const int error = errno;
        ::unlink(temp.c_str());
        failWrite(path, systemReason(error));
    }
}

} // namespace nimbrel::host
