/*
 * Builds a whole PNG file in memory and writes it in one go, without a compression library. The
 * pixel rows become a zlib stream of stored blocks, which is then wrapped with the header and end
 * marker in checksummed chunks. PNG integers are big-endian, as put32() writes them, while the
 * block lengths inside the stream are little-endian.
 */
#include "pngWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace testutil {

namespace {

// Returns the running remainder without the final inversion, which chunk() applies. Bits are taken
// lowest first, to suit the reflected polynomial.
std::uint32_t crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0xffffffffu)
{
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1u) ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
        }
    }
    return crc;
}

void put32(std::vector<unsigned char>& out, std::uint32_t v)
{
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body)
{
    put32(out, static_cast<std::uint32_t>(body.size()));
    // The checksum covers the type and the body but not the length, so its start is noted after
    // the length is written.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(out, crc32(out.data() + start, out.size() - start) ^ 0xffffffffu);
}

} // namespace

bool writePng(const std::string& path, const unsigned char* rgb, int width, int height)
{
    // Each row: filter byte 0, then the pixels.
    std::vector<unsigned char> raw;
    const std::size_t rowBytes = std::size_t(width) * 3;
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb + std::size_t(y) * rowBytes, rgb + std::size_t(y + 1) * rowBytes);
    }
    // A zlib stream of stored blocks (at most 65535 bytes each) and its Adler-32.
    std::vector<unsigned char> z = {0x78, 0x01};
    std::size_t pos = 0;
    // Runs at least once, so even an empty image gets a final block. With 100000 raw bytes it
    // writes 65535 with the last flag at 0, then 34465 with it at 1.
    do {
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        const bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        // The length is repeated with its bits inverted, as the format of stored blocks requires.
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + n));
        pos += n;
    } while (pos < raw.size());
    std::uint32_t a = 1, b = 0;
    for (unsigned char c : raw) {
        // Computed over the raw rows, filter bytes included, not over the block headers. Reducing
        // at each step keeps both sums below 65521, so each fits its 16-bit half.
        a = (a + c) % 65521u;
        b = (b + a) % 65521u;
    }
    put32(z, (b << 16) | a);

    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<unsigned char> header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter choice, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // fclose() comes first so that the file is closed even after a short write. It also flushes
    // buffered data, so its failure counts as a failed write.
    return std::fclose(f) == 0 && ok;
}

} // namespace testutil
