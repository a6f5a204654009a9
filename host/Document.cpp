/*
 * Fills a document's planes with zeros and moves single samples between their raw bytes and
 * double, choosing the sample type from the depth. Two free functions map 16-bit values between a
 * file's 0..65535 and the host's 0..32768. setSample applies no such scaling: it stores the value
 * it is given, clamped for integer depths.
 */
#include "host/Document.h"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "host/Prefault.h"

namespace nimbrel::host {

Document::Document(int w, int h, int d, bool withAlpha) : width(w), height(h), depth(d)
{
    if (w < 0 || h < 0 || (d != 8 && d != 16 && d != 32)) {
        throw std::invalid_argument("Document(): width and height must be >= 0 and depth 8, 16 or 32");
    }
    for (std::vector<unsigned char>& p : planes) {
        assignZeros(p, planeBytes());
    }
    if (withAlpha) {
        assignZeros(alpha, planeBytes());
    }
}

std::size_t Document::planeBytes() const
{
    return std::size_t(width) * std::size_t(height) * std::size_t(sampleBytes());
}

double Document::sample(int p, int x, int y) const
{
    // The offset is counted in samples, row by row, and then turned into bytes. Planes are byte
    // vectors, so wider samples are copied with memcpy rather than read through a cast pointer.
    const unsigned char* at =
        plane(p) + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * sampleBytes();
    switch (depth) {
    case 8:
        return *at;
    case 16: {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    default: {
        float v;
        std::memcpy(&v, at, sizeof v);
        return double(v);
    }
    }
}

void Document::setSample(int p, int x, int y, double v)
{
    unsigned char* at = plane(p) + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * sampleBytes();
    switch (depth) {
    case 8:
        *at = static_cast<unsigned char>(std::lround(std::fmin(std::fmax(v, 0.0), 255.0)));
        break;
    case 16: {
        const std::uint16_t s =
            static_cast<std::uint16_t>(std::lround(std::fmin(std::fmax(v, 0.0), 65535.0)));
        std::memcpy(at, &s, sizeof s);
        break;
    }
    default: {
        const float s = static_cast<float>(v);
        std::memcpy(at, &s, sizeof s);
        break;
    }
    }
}

std::uint16_t fileToHost16(std::uint16_t v)
{
    // v × 32768 / 65535 never lies exactly half-way (65535 is odd), so adding half the divisor rounds.
    return static_cast<std::uint16_t>((std::uint32_t(v) * 32768u + 32767u) / 65535u);
}

std::uint16_t hostToFile16(std::uint16_t h)
{
    if (h >= 32768u) {
        return 65535u;
    }
    // Adding half the divisor rounds halves up: 16384 gives 32767.5 and so 32768. The early return
    // leaves at most 32767 here, which gives 65533, so the cast cannot wrap.
    return static_cast<std::uint16_t>((std::uint32_t(h) * 65535u + 16384u) / 32768u);
}

} // namespace nimbrel::host
