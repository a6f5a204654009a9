// Radiance HDR files of the common form read straight into the planes: the whole file read at once,
// the run-length scanlines located in one pass and decoded on every processor. Anything else (an
// unusual header, flat or damaged scanlines) is left to vigra's reader and its checks.

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/ImageFormats.h"
#include "host/ThreadParts.h"

namespace nimbrel::host::formats {

namespace {

/// Reads [from, to) of the file at `fd` into `bytes` + from; false when it ends before `to`.
bool readRange(int fd, unsigned char* bytes, std::size_t from, std::size_t to)
{
    while (from < to) {
        const ssize_t n = ::pread(fd, bytes + from, to - from, off_t(from));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        from += std::size_t(n);
    }
    return true;
}

/// The file's bytes, read whole (in slices on a few threads: copying from the system's cache is
/// faster so); false when it cannot be.
bool readWhole(const std::string& path, std::unique_ptr<unsigned char[]>& bytes, std::size_t& size)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
    if (ok) {
        size = std::size_t(st.st_size);
        bytes.reset(new unsigned char[size]); // every byte is read over: no need to clear them
        constexpr std::size_t kSlices = 4;
        std::atomic<bool> whole{true};
        auto slice = [&](std::size_t k) {
            if (!readRange(fd, bytes.get(), size * k / kSlices, size * (k + 1) / kSlices)) {
                whole = false;
            }
        };
        runParts(kSlices, slice);
        ok = whole;
    }
    ::close(fd);
    return ok;
}

bool startsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::strlen(prefix), prefix) == 0;
}

/// Parses a header of the form "#?RADIANCE", lines of comments and variables, "FORMAT=32-bit_rle_rgbe",
/// an empty line and "-Y height +X width"; `at` is left on the first scanline. False for any other form.
bool parseHeader(const unsigned char* bytes, std::size_t size, std::size_t& at, long& width, long& height)
{
    std::vector<std::string> lines;
    at = 0;
    while (lines.size() < 64) {
        const unsigned char* end = static_cast<const unsigned char*>(
            std::memchr(bytes + at, '\n', std::min<std::size_t>(size - at, 120)));
        if (end == nullptr) {
            return false;
        }
        std::string line(reinterpret_cast<const char*>(bytes + at), std::size_t(end - (bytes + at)));
        at = std::size_t(end - bytes) + 1;
        if (line.find_first_of(std::string("\r\0", 2)) != std::string::npos) {
            return false;
        }
        const bool resolution = !lines.empty() && lines.back().empty();
        lines.push_back(std::move(line));
        if (resolution) {
            break;
        }
    }
    const std::size_t n = lines.size();
    if (n < 4 || lines[0] != "#?RADIANCE" || lines[n - 3] != "FORMAT=32-bit_rle_rgbe" ||
        !lines[n - 2].empty()) {
        return false;
    }
    for (std::size_t i = 1; i + 3 < n; ++i) {
        const std::string& l = lines[i];
        const bool known = startsWith(l, "#") || startsWith(l, "GAMMA=") || startsWith(l, "EXPOSURE=") ||
                           startsWith(l, "SOFTWARE=") || startsWith(l, "PIXASPECT=") ||
                           startsWith(l, "PRIMARIES=");
        if (!known) {
            return false;
        }
    }
    if (std::sscanf(lines[n - 1].c_str(), "-Y %ld +X %ld", &height, &width) != 2 || height <= 0 ||
        height >= (1L << 30) || width <= 0 || width >= (1L << 30)) {
        return false;
    }
    return lines[n - 1] == "-Y " + std::to_string(height) + " +X " + std::to_string(width);
}

/// The offset of every scanline, each run-length encoded and whole; false when one is not.
bool findScanlines(const unsigned char* bytes, std::size_t size, std::size_t at, long width, long height,
                   std::vector<std::size_t>& starts)
{
    if (width < 8 || width >= 0x8000) {
        return false; // such scanlines are never run-length encoded
    }
    starts.resize(std::size_t(height));
    for (long s = 0; s < height; ++s) {
        if (size - at < 4 || bytes[at] != 2 || bytes[at + 1] != 2 || (bytes[at + 2] & 0x80) != 0 ||
            ((long(bytes[at + 2]) << 8) | long(bytes[at + 3])) != width) {
            return false;
        }
        starts[std::size_t(s)] = at;
        at += 4;
        for (int component = 0; component < 4; ++component) {
            for (long i = 0; i < width;) {
                if (at >= size) {
                    return false;
                }
                const long count = bytes[at] > 128 ? bytes[at] - 128 : bytes[at];
                const std::size_t take = bytes[at] > 128 ? 1 : std::size_t(count);
                ++at;
                if (count == 0 || i + count > width || size - at < take) {
                    return false;
                }
                at += take;
                i += count;
            }
        }
    }
    return true;
}

/// Decodes scanlines [first, last) into the planes, through `line` (4 × width bytes).
void decodeRows(const unsigned char* bytes, const std::vector<std::size_t>& starts, long first, long last,
                Document& doc, const float* scale)
{
    const std::size_t w = std::size_t(doc.width);
    std::vector<unsigned char> line(4 * w);
    float* planes[3];
    for (int p = 0; p < 3; ++p) {
        planes[p] = reinterpret_cast<float*>(doc.plane(p));
    }
    for (long s = first; s < last; ++s) {
        const unsigned char* in = bytes + starts[std::size_t(s)] + 4;
        unsigned char* out = line.data();
        unsigned char* const end = out + 4 * w;
        while (out < end) { // the four components one after the other; findScanlines checked the counts
            if (*in > 128) {
                const std::size_t count = std::size_t(*in - 128);
                std::memset(out, in[1], count);
                out += count;
                in += 2;
            } else {
                const std::size_t count = *in;
                std::memcpy(out, in + 1, count);
                out += count;
                in += 1 + count;
            }
        }
        const std::size_t row = std::size_t(s) * w;
        const unsigned char* e = line.data() + 3 * w;
        for (int p = 0; p < 3; ++p) {
            const unsigned char* m = line.data() + std::size_t(p) * w;
            float* dst = planes[p] + row;
            for (std::size_t x = 0; x < w; ++x) {
                dst[x] = float(m[x]) * scale[e[x]];
            }
        }
    }
}

} // namespace

bool readHdr(const std::string& path, ImageFile& image, std::uint64_t memoryLimit)
{
    std::unique_ptr<unsigned char[]> bytes;
    std::size_t size = 0;
    std::size_t at = 0;
    long width = 0;
    long height = 0;
    std::vector<std::size_t> starts;
    if (!readWhole(path, bytes, size) || !parseHeader(bytes.get(), size, at, width, height) ||
        !findScanlines(bytes.get(), size, at, width, height, starts)) {
        return false;
    }
    Layout layout;
    layout.width = width;
    layout.height = height;
    layout.depth = 32;
    startDocument(path, image, layout, memoryLimit);
    image.format = FileFormat::Hdr;
    // A sample is its mantissa byte times 2^(exponent − 136), and 0 where the exponent byte is 0.
    float scale[256];
    scale[0] = 0.0f;
    for (int e = 1; e < 256; ++e) {
        scale[e] = std::ldexp(1.0f, e - 136);
    }
    const long threads =
        std::clamp<long>(long(std::thread::hardware_concurrency()), 1, std::max(1L, height / 16));
    runParts(std::size_t(threads), [&](std::size_t k) {
        decodeRows(bytes.get(), starts, height * long(k) / threads, height * long(k + 1) / threads,
                   image.document, scale);
    });
    return true;
}

} // namespace nimbrel::host::formats
