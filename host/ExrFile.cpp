// OpenEXR through the OpenEXR library itself, so that float documents leave and arrive as 32-bit
// float (vigra's codec goes through half floats: 3.14159265 became 3.140625, 1e5 infinity).

#include <Imath/ImathBox.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfGenericOutputFile.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfIO.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfThreading.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/ImageFormats.h"

namespace nimbrel::host::formats {

namespace {

/// Writes every byte that `parts` point to (using them up), in as few calls as the system takes.
/// Returns 0, or the error of the write that failed.
int writeAll(int fd, iovec* parts, std::size_t count)
{
    iovec* const end = parts + count;
    while (parts != end) {
        if (parts->iov_len == 0) {
            ++parts;
            continue;
        }
        const ssize_t w = ::writev(fd, parts, int(std::min<std::size_t>(std::size_t(end - parts), IOV_MAX)));
        if (w < 0 && errno == EINTR) {
            continue;
        }
        if (w <= 0) {
            return w < 0 ? errno : ENOSPC;
        }
        for (std::size_t done = std::size_t(w); done > 0;) {
            const std::size_t step = std::min(done, parts->iov_len);
            parts->iov_base = static_cast<char*>(parts->iov_base) + step;
            parts->iov_len -= step;
            done -= step;
            if (parts->iov_len == 0) {
                ++parts;
            }
        }
    }
    return 0;
}

/// An output stream on a file descriptor that remembers a failed write or seek: the library writes its
/// table of line offsets when the file object is destroyed and keeps any failure there to itself. Writes
/// are gathered up to a megabyte and go out together (an uncompressed chunk is one line, 72 KB at 6000
/// pixels, and comes with two 4-byte fields; the table is 8 bytes a chunk): the system takes large
/// writes faster than it takes many small ones. flush() sends what is left.
class CheckedStream : public Imf::OStream {
public:
    CheckedStream(const std::string& path, int fd) : Imf::OStream(path.c_str()), fd_(fd)
    {
        gathered_.reserve(kGather);
    }

    void write(const char c[], int n) override
    {
        if (gathered_.size() + std::size_t(n) <= kGather) {
            gathered_.insert(gathered_.end(), c, c + n);
            return;
        }
        send(c, std::size_t(n));
    }
    uint64_t tellp() override { return at_ + gathered_.size(); }
    void seekp(uint64_t pos) override
    {
        flush();
        if (::lseek(fd_, off_t(pos), SEEK_SET) < 0) {
            fail(errno);
        }
        at_ = pos;
    }
    void flush() { send(nullptr, 0); }
    int error() const { return error_; }

private:
    static constexpr std::size_t kGather = std::size_t(1) << 20;

    /// Writes the gathered bytes and then `n` bytes from `c`.
    void send(const char* c, std::size_t n)
    {
        iovec parts[2] = {{gathered_.data(), gathered_.size()}, {const_cast<char*>(c), n}};
        const std::size_t bytes = gathered_.size() + n;
        const int error = writeAll(fd_, parts, 2);
        gathered_.clear();
        if (error != 0) {
            fail(error);
        }
        at_ += bytes;
    }
    [[noreturn]] void fail(int error)
    {
        if (error_ == 0) {
            error_ = error;
        }
        throw std::runtime_error(std::strerror(error));
    }

    int fd_;
    uint64_t at_ = 0; ///< the file's offset: the stream starts at the beginning of an empty file
    std::vector<char> gathered_;
    int error_ = 0;
};

/// Lets the library decode and encode its line blocks on every processor (its thread pool is made
/// once; the pixels and the file's bytes are the same with any number of threads).
void useAllProcessors()
{
    static const bool once = [] {
        Imf::setGlobalThreadCount(int(std::max(1u, std::thread::hardware_concurrency())));
        return true;
    }();
    (void)once;
}

Imf::Compression libraryCompression(ExrCompression c)
{
    switch (c) {
    case ExrCompression::Zip:
        return Imf::ZIP_COMPRESSION;
    case ExrCompression::Piz:
        return Imf::PIZ_COMPRESSION;
    case ExrCompression::None:
        break;
    }
    return Imf::NO_COMPRESSION;
}

/// An output stream into memory, for the library to write a file's header into.
class MemoryStream : public Imf::OStream {
public:
    MemoryStream() : Imf::OStream("header") {}
    void write(const char c[], int n) override
    {
        if (at_ + std::size_t(n) > bytes.size()) {
            bytes.resize(at_ + std::size_t(n));
        }
        std::memcpy(bytes.data() + at_, c, std::size_t(n));
        at_ += std::size_t(n);
    }
    uint64_t tellp() override { return at_; }
    void seekp(uint64_t pos) override { at_ = std::size_t(pos); }

    std::vector<char> bytes;

private:
    std::size_t at_ = 0;
};

/// The library's own first eight bytes of a file: its magic number and the version field for a header.
class VersionField : public Imf::GenericOutputFile {
public:
    void writeTo(Imf::OStream& os, const Imf::Header& header) { writeMagicNumberAndVersionField(os, header); }
};

constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

/// `v` in `bytes` little-endian bytes at `at`.
void putLittleEndian(char* at, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        at[i] = char(v >> (8 * i));
    }
}

/// Writes an uncompressed scanline file as the library would, byte for byte: the magic number, version
/// field and header (these written by the library itself), the table of line offsets, and then one
/// chunk a line, its number and size before the line's samples channel by channel in the order of
/// their names (A, B, G, R). The samples are little-endian floats, as the document holds them on this
/// machine, so the rows go out from the document's planes without being copied: the library would copy each
/// sample into a line buffer on its threads and hand them over one line at a time.
void writeUncompressed(int fd, const Imf::Header& header, const Document& doc)
{
    header.sanityCheck();
    MemoryStream head;
    VersionField().writeTo(head, header);
    header.writeTo(head);
    const int planes = doc.hasAlpha() ? 4 : 3;
    const std::size_t row = std::size_t(doc.width) * sizeof(float);
    const std::size_t lines = std::size_t(doc.height);
    const std::size_t chunk = 8 + std::size_t(planes) * row;
    const std::size_t table = head.bytes.size();
    head.bytes.resize(table + 8 * lines);
    std::vector<char> chunkHeads(8 * lines);
    const int firstLine = header.dataWindow().min.y;
    for (std::size_t y = 0; y < lines; ++y) {
        putLittleEndian(head.bytes.data() + table + 8 * y, table + 8 * lines + y * chunk, 8);
        putLittleEndian(chunkHeads.data() + 8 * y, std::uint64_t(std::uint32_t(firstLine + int(y))), 4);
        putLittleEndian(chunkHeads.data() + 8 * y + 4, std::uint64_t(planes) * row, 4);
    }
    const int byName[] = {3, 2, 1, 0}; // A, B, G, R
    std::vector<iovec> parts;
    parts.reserve(1 + lines * std::size_t(1 + planes));
    parts.push_back({head.bytes.data(), head.bytes.size()});
    for (std::size_t y = 0; y < lines; ++y) {
        parts.push_back({chunkHeads.data() + 8 * y, 8});
        for (int p = 4 - planes; p < 4; ++p) {
            parts.push_back({const_cast<unsigned char*>(doc.plane(byName[p])) + y * row, row});
        }
    }
    // About a megabyte a call, as CheckedStream writes (larger calls were slower and more uneven).
    const std::size_t step =
        std::max<std::size_t>(1, (std::size_t(1) << 20) / chunk) * std::size_t(1 + planes);
    for (std::size_t at = 0; at < parts.size(); at += step) {
        const int error = writeAll(fd, parts.data() + at, std::min(step, parts.size() - at));
        if (error != 0) {
            throw std::runtime_error(std::strerror(error));
        }
    }
}

} // namespace

void readExr(const std::string& path, ImageFile& image, std::uint64_t memoryLimit)
{
    // A header may claim any size: keep what the library sets aside for its offset tables bounded.
    Imf::Header::setMaxImageSize(1 << 20, 1 << 20);
    Imf::Header::setMaxTileSize(1 << 16, 1 << 16);
    useAllProcessors();
    try {
        Imf::InputFile file(path.c_str());
        const Imath::Box2i window = file.header().dataWindow();
        const Imf::ChannelList& channels = file.header().channels();
        Layout layout;
        layout.width = (long long)window.max.x - window.min.x + 1;
        layout.height = (long long)window.max.y - window.min.y + 1;
        layout.depth = 32;
        const bool rgb = channels.findChannel("R") && channels.findChannel("G") && channels.findChannel("B");
        if (!rgb) {
            layout.colourBands = channels.findChannel("Y") ? 1 : 0;
        }
        layout.extraBands = channels.findChannel("A") ? 1 : 0;
        startDocument(path, image, layout, memoryLimit);
        Document& doc = image.document;
        const std::size_t row = std::size_t(doc.width) * sizeof(float);
        Imf::FrameBuffer frame;
        const char* names[] = {"R", "G", "B", "A"};
        for (int p = 0; p < (doc.hasAlpha() ? 4 : 3); ++p) {
            frame.insert(names[p], Imf::Slice::Make(Imf::FLOAT, doc.plane(p), window, sizeof(float), row));
        }
        file.setFrameBuffer(frame);
        file.readPixels(window.min.y, window.max.y);
        if (!file.isComplete()) {
            failRead(path, damaged());
        }
    } catch (const ImageFileError&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception& e) {
        // The library reads only flat images through this interface; deep ones are sound files too.
        if (std::strstr(e.what(), "deep") != nullptr) {
            failRead(path, "deep OpenEXR images are not supported");
        }
        failRead(path, damaged());
    } catch (...) {
        failRead(path, damaged());
    }
}

void writeExr(const std::string& path, const Document& doc, ExrCompression compression)
{
    // Not truncated: the file is new and empty (a truncation would also have ext4 push the whole file
    // to the disk when it is closed).
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) {
        throw std::runtime_error(std::strerror(errno));
    }
    CheckedStream stream(path, fd);
    useAllProcessors();
    try {
        Imf::Header header(doc.width, doc.height);
        header.compression() = libraryCompression(compression);
        const char* names[] = {"R", "G", "B", "A"};
        const int planes = doc.hasAlpha() ? 4 : 3;
        for (int p = 0; p < planes; ++p) {
            header.channels().insert(names[p], Imf::Channel(Imf::FLOAT));
        }
        if (compression == ExrCompression::None && kLittleEndian) {
            writeUncompressed(fd, header, doc);
        } else {
            Imf::FrameBuffer frame;
            for (int p = 0; p < planes; ++p) {
                frame.insert(names[p],
                             Imf::Slice(Imf::FLOAT,
                                        const_cast<char*>(reinterpret_cast<const char*>(doc.plane(p))),
                                        sizeof(float), std::size_t(doc.width) * sizeof(float)));
            }
            {
                // The library writes the table of line offsets when `file` goes; what is gathered then
                // goes out after.
                Imf::OutputFile file(stream, header);
                file.setFrameBuffer(frame);
                file.writePixels(doc.height);
            }
            stream.flush();
        }
    } catch (...) {
        ::close(fd);
        throw;
    }
    const int streamError = stream.error();
    if (::close(fd) != 0 || streamError != 0) {
        throw std::runtime_error(std::strerror(streamError != 0 ? streamError : errno));
    }
}

} // namespace nimbrel::host::formats
