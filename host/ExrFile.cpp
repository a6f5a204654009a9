// OpenEXR through the OpenEXR library itself, so that float documents leave and arrive as 32-bit
// float (vigra's codec goes through half floats: 3.14159265 became 3.140625, 1e5 infinity).

#include <Imath/ImathBox.h>
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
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
#include <cstring>
#include <stdexcept>
#include <thread>
#include <vector>

#include "host/ImageFormats.h"

namespace nimbrel::host::formats {

namespace {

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
        iovec* first = parts;
        while (first != parts + 2) {
            if (first->iov_len == 0) {
                ++first;
                continue;
            }
            const ssize_t w = ::writev(fd_, first, int(parts + 2 - first));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                gathered_.clear();
                fail(w < 0 ? errno : ENOSPC);
            }
            at_ += uint64_t(w);
            for (std::size_t done = std::size_t(w); done > 0;) {
                const std::size_t step = std::min(done, first->iov_len);
                first->iov_base = static_cast<char*>(first->iov_base) + step;
                first->iov_len -= step;
                done -= step;
                if (first->iov_len == 0) {
                    ++first;
                }
            }
        }
        gathered_.clear();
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
        Imf::FrameBuffer frame;
        for (int p = 0; p < planes; ++p) {
            frame.insert(names[p], Imf::Slice(Imf::FLOAT,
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
