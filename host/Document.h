#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace nimbrel::host {

/// The in-memory document our host hands to a plug-in: three colour planes (R, G, B) and an optional
/// alpha plane, all of one depth, each a dense row-major plane of samples in the machine's byte order.
///
/// Sample ranges are the host's: depth 8 holds 0..255, depth 16 holds 0..32768 (not 0..65535: files
/// are scaled on read and write, see `fileToHost16`), depth 32 holds any float. Alpha is never among
/// the channels the plug-in sees as composite channels; it is kept here so that it can be written
/// back unchanged.
///
/// Not thread-safe: the session serialises every transfer.
struct Document {
    int width = 0;
    int height = 0;
    int depth = 8; ///< bits per sample: 8, 16 or 32
    std::vector<unsigned char> planes[3];
    std::vector<unsigned char> alpha; ///< empty when the document has no alpha plane

    /// An all-zero document. Preconditions: width, height >= 0; depth is 8, 16 or 32.
    /// Throws std::invalid_argument otherwise.
    Document(int width, int height, int depth, bool withAlpha = false);
    Document() = default;

    /// Bytes per sample: 1, 2 or 4.
    int sampleBytes() const { return depth / 8; }
    bool hasAlpha() const { return !alpha.empty(); }
    std::size_t planeBytes() const;

    /// Plane 0..2 are R, G, B; plane 3 is alpha (precondition: hasAlpha()).
    unsigned char* plane(int p) { return p < 3 ? planes[p].data() : alpha.data(); }
    const unsigned char* plane(int p) const { return p < 3 ? planes[p].data() : alpha.data(); }

    /// A sample widened to double (8- and 16-bit samples as integers, floats as they are).
    double sample(int p, int x, int y) const;
    /// Stores v rounded to nearest for integer depths (clamped to 0..255 or 0..65535), as float for 32.
    void setSample(int p, int x, int y, double v);
};

/// A 16-bit file sample (0..65535) in host units (0..32768): round(v × 32768 / 65535).
std::uint16_t fileToHost16(std::uint16_t v);
/// A 16-bit host sample in file units: round(h × 65535 / 32768), halves up, values above 32768 give
/// 65535 (a plug-in may write them; a file cannot hold more).
std::uint16_t hostToFile16(std::uint16_t h);

} // namespace nimbrel::host
