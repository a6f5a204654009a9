/*
 * Decodes tone curves from the raw bytes of ICC profile tags into tables of 16-bit entries. A tag
 * is read whole into a vector, which must outlive the TagBytes view laid over it; the parsers test
 * a range with has() before they read from it. parseCurve handles a single curve element and
 * serves both the plain curve tags and the curves inside a 'mAB ' lut. Separate functions choose
 * the lut tag for a rendering intent. Bytes that cannot be parsed give an empty optional.
 */
#include <cstddef>
#include <cstdint>

#include "lcms.h"

namespace {

// Tag type signatures as they stand in the file (big-endian four-character codes).
constexpr std::uint32_t kCurveType = 0x63757276;      // 'curv'
constexpr std::uint32_t kParametricType = 0x70617261; // 'para'
constexpr std::uint32_t kLut16Type = 0x6d667432;      // 'mft2'
constexpr std::uint32_t kLut8Type = 0x6d667431;       // 'mft1'
constexpr std::uint32_t kLutAtoBType = 0x6d414220;    // 'mAB '

// lcms1 allocated no table of more entries.
constexpr std::uint32_t kMaxEntries = 65530;
// lcms1 sampled single-exponent and parametric curves at this many points.
constexpr int kSampledEntries = 4096;

// A bounds-checked big-endian view of a tag's bytes.
class TagBytes {
public:
    TagBytes(const std::uint8_t* data, std::size_t size) : bytes(data), length(size) {}

    std::size_t size() const { return length; }
    // Subtracting after the first comparison avoids wrap-around that offset + count could suffer.
    // With 20 bytes, offset 12 and count 8 pass and count 9 fails; offset 21 fails before 20 - 21
    // is formed.
    bool has(std::size_t offset, std::size_t count) const
    {
        return offset <= length && count <= length - offset;
    }
    // This and the two wider readers do not check the range themselves; callers must have covered
    // it with has().
    std::uint8_t u8(std::size_t offset) const { return bytes[offset]; }
    std::uint16_t u16(std::size_t offset) const
    {
        return static_cast<std::uint16_t>((bytes[offset] << 8) | bytes[offset + 1]);
    }
    std::uint32_t u32(std::size_t offset) const
    {
        // Each byte is widened before the shift, because a byte of 0x80 or more promoted to int
        // would run into the sign bit when shifted by 24.
        return (std::uint32_t(bytes[offset]) << 24) | (std::uint32_t(bytes[offset + 1]) << 16) |
               (std::uint32_t(bytes[offset + 2]) << 8) | std::uint32_t(bytes[offset + 3]);
    }

private:
    // Not owned: the view is valid only while the vector behind it lives and keeps its size.
    const std::uint8_t* bytes;
    std::size_t length;
};

// A missing or unreadable tag gives an empty vector, which the parsers then refuse through their
// first has() test.
std::vector<std::uint8_t> readRawTag(cmsHPROFILE profile, cmsTagSignature signature)
{
    std::vector<std::uint8_t> bytes;
    if (!cmsIsTag(profile, signature)) {
        return bytes;
    }
    // With a null buffer lcms2 only reports the tag's size; the second call fetches the bytes.
    const cmsUInt32Number size = cmsReadRawTag(profile, signature, nullptr, 0);
    if (size == 0) {
        return bytes;
    }
    bytes.resize(size);
    const cmsUInt32Number read = cmsReadRawTag(profile, signature, bytes.data(), size);
    // Cut to what was really delivered, so that the bounds checks do not count bytes that were
    // never filled.
    bytes.resize(read);
    return bytes;
}

// Parses one 'curv' or 'para' element at `offset`; `consumed` receives its length in bytes.
std::optional<GAMMATABLE> parseCurve(const TagBytes& tag, std::size_t offset, std::size_t* consumed)
{
    // Twelve bytes cover the fixed part of both kinds: the signature, four reserved bytes, then
    // the entry count of a 'curv' or the function number of a 'para'.
    if (!tag.has(offset, 12)) {
        return std::nullopt;
    }
    const std::uint32_t type = tag.u32(offset);
    if (type == kCurveType) {
        const std::uint32_t count = tag.u32(offset + 8);
        if (count == 0) {
            *consumed = 12;
            GAMMATABLE linear;
            // A count of zero means the identity, for which the two end points are enough.
            linear.GammaTable = {0, 0xffff};
            return linear;
        }
        if (count == 1) {
            if (!tag.has(offset + 12, 2)) {
                return std::nullopt;
            }
            *consumed = 14;
            // u8Fixed8: the high byte is the integer part, the low byte the fraction in 1/256.
            const std::uint16_t fixed = tag.u16(offset + 12);
            // For example 0x0233 is 2 + 51/256 = 2.19921875.
            const double gamma = double(fixed >> 8) + double(fixed & 0xff) / 256.0;
            return lcms1::cmsBuildGamma(kSampledEntries, gamma);
        }
        // The limit is tested first, so an absurd count from the file never reaches the allocation
        // below.
        if (count > kMaxEntries || !tag.has(offset + 12, std::size_t(count) * 2)) {
            return std::nullopt;
        }
        *consumed = 12 + std::size_t(count) * 2;
        GAMMATABLE table;
        table.GammaTable.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            table.GammaTable[i] = tag.u16(offset + 12 + std::size_t(i) * 2);
        }
        return table;
    }
    if (type == kParametricType) {
        // Indexed by the function number of the file, 0 to 4; the test below must come before the
        // lookup.
        static constexpr int kParameterCount[] = {1, 3, 4, 5, 7};
        const std::uint16_t function = tag.u16(offset + 8);
        if (function > 4) {
            return std::nullopt;
        }
        const int count = kParameterCount[function];
        if (!tag.has(offset + 12, std::size_t(count) * 4)) {
            return std::nullopt;
        }
        *consumed = 12 + std::size_t(count) * 4;
        // Zeroed, so that the entries a shorter function does not use have a defined value.
        double params[10] = {};
        for (int i = 0; i < count; ++i) {
            // s15Fixed16: a signed 32-bit count of 1/65536.
            const std::int32_t fixed = static_cast<std::int32_t>(tag.u32(offset + 12 + std::size_t(i) * 4));
            // For example 0x00018000 gives 1.5 and 0xFFFF8000, negative as a signed number, gives
            // -0.5.
            params[i] = double(fixed) / 65536.0;
        }
        // The file numbers the functions from 0, the builder takes them from 1.
        GAMMATABLE table = lcms1::cmsBuildParametricGamma(kSampledEntries, function + 1, params);
        // An empty table means that the builder failed; it is passed on as a parse failure, not as
        // a curve.
        if (table.GammaTable.empty()) {
            return std::nullopt;
        }
        return table;
    }
    return std::nullopt;
}

} // namespace

// The curve is expected at the very start of the tag. Its length is of no interest here, but
// parseCurve writes it, so it needs somewhere to go.
std::optional<GAMMATABLE> cmsReadICCGamma(cmsHPROFILE profile, cmsTagSignature signature)
{
    const std::vector<std::uint8_t> bytes = readRawTag(profile, signature);
    const TagBytes tag(bytes.data(), bytes.size());
    std::size_t consumed = 0;
    return parseCurve(tag, 0, &consumed);
}

namespace lcms1 {

// Brings a curve to another number of entries by linear interpolation at evenly counted positions.
// An empty curve or a request for fewer than two entries gives an empty table, which callers can
// tell by nEntries().
GAMMATABLE resampleCurve(const GAMMATABLE& curve, int entries)
{
    GAMMATABLE result;
    if (curve.nEntries() < 1 || entries < 2) {
        return result;
    }
    L16PARAMS params;
    cmsCalcL16Params(curve.nEntries(), &params);
    result.GammaTable.resize(std::size_t(entries));
    for (int i = 0; i < entries; ++i) {
        result.GammaTable[std::size_t(i)] =
            cmsLinearInterpLUT16(quantizeVal(i, entries), curve.GammaTable.data(), &params);
    }
    return result;
}

namespace {

// The lut of `tags` (for intents 0, 1 and 2) that lcms1 used for `intent`; absolute colorimetric
// takes the relative one, and the perceptual lut stands in for a missing one.
std::optional<cmsTagSignature> intentLut(cmsHPROFILE profile, cmsUInt32Number intent,
                                         const cmsTagSignature (&tags)[3])
{
    // Perceptual, and any intent not named below, stays with the first tag.
    cmsTagSignature preferred = tags[0];
    if (intent == INTENT_RELATIVE_COLORIMETRIC || intent == INTENT_ABSOLUTE_COLORIMETRIC) {
        preferred = tags[1];
    } else if (intent == INTENT_SATURATION) {
        preferred = tags[2];
    }
    if (cmsIsTag(profile, preferred)) {
        return preferred;
    }
    // Reached when the preferred lut is absent: a saturation request on a profile that has only
    // the first of the three tags gets that one.
    if (cmsIsTag(profile, tags[0])) {
        return tags[0];
    }
    return std::nullopt;
}

} // namespace

std::optional<cmsTagSignature> deviceToPcsTag(cmsHPROFILE profile, cmsUInt32Number intent)
{
    return intentLut(profile, intent, {cmsSigAToB0Tag, cmsSigAToB1Tag, cmsSigAToB2Tag});
}

std::optional<cmsTagSignature> pcsToDeviceTag(cmsHPROFILE profile, cmsUInt32Number intent)
{
    return intentLut(profile, intent, {cmsSigBToA0Tag, cmsSigBToA1Tag, cmsSigBToA2Tag});
}

// Returns the curves a three-channel lut applies to its input channels, one table per channel. The
// type signature decides where they lie and how they are stored; another channel count or an
// unknown type gives an empty optional.
std::optional<std::array<GAMMATABLE, 3>> readLutInputTables(cmsHPROFILE profile, cmsTagSignature signature)
{
    const std::vector<std::uint8_t> bytes = readRawTag(profile, signature);
    const TagBytes tag(bytes.data(), bytes.size());
    // Byte 8 holds the number of input channels in all three lut types handled here.
    if (!tag.has(0, 12) || tag.u8(8) != 3) {
        return std::nullopt;
    }
    std::array<GAMMATABLE, 3> tables;
    const std::uint32_t type = tag.u32(0);
    if (type == kLut16Type) {
        // Header: signature, reserved, channel counts, grid points, padding, 3 × 3 matrix (48 bytes),
        // then the input and output entry counts and the input tables, channel after channel.
        if (!tag.has(48, 4)) {
            return std::nullopt;
        }
        const std::size_t entries = tag.u16(48);
        // A table needs two entries to interpolate between. The count is 16 bits wide, so the
        // product cannot overflow.
        if (entries < 2 || !tag.has(52, 3 * entries * 2)) {
            return std::nullopt;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            tables[c].GammaTable.resize(entries);
            for (std::size_t i = 0; i < entries; ++i) {
                // The tables follow one another: with 256 entries, the second channel starts at
                // byte 52 + 256 * 2 = 564.
                tables[c].GammaTable[i] = tag.u16(52 + (c * entries + i) * 2);
            }
        }
        return tables;
    }
    if (type == kLut8Type) {
        // The 8-bit type has a fixed table length and stores no entry counts, so its tables begin
        // at byte 48, right after the matrix.
        constexpr std::size_t kEntries = 256;
        if (!tag.has(48, 3 * kEntries)) {
            return std::nullopt;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            tables[c].GammaTable.resize(kEntries);
            for (std::size_t i = 0; i < kEntries; ++i) {
                const std::uint8_t b = tag.u8(48 + c * kEntries + i);
                // Repeating the byte multiplies it by 257, which maps 0xff to 0xffff exactly; a
                // plain shift would stop at 0xff00.
                tables[c].GammaTable[i] = static_cast<cmsUInt16Number>((b << 8) | b);
            }
        }
        return tables;
    }
    if (type == kLutAtoBType) {
        if (!tag.has(28, 4)) {
            return std::nullopt;
        }
        // Position of the A curves, counted from the start of the tag; zero means that the lut has
        // none.
        std::size_t offset = tag.u32(28);
        if (offset == 0) {
            return std::nullopt;
        }
        for (std::size_t c = 0; c < 3; ++c) {
            std::size_t consumed = 0;
            // The elements vary in length and only the first one's position is stored, so each
            // must be parsed to find the next. A 14-byte curve moves the offset by 16. Any offset
            // beyond the tag is refused by parseCurve.
            std::optional<GAMMATABLE> curve = parseCurve(tag, offset, &consumed);
            if (!curve) {
                return std::nullopt;
            }
            tables[c] = std::move(*curve);
            // Each curve element is padded to a multiple of four bytes.
            offset += (consumed + 3) & ~std::size_t(3);
        }
        // Curves of one lut may differ in kind: a 2-entry identity beside a 4096-entry sampled
        // gamma. All three are then brought to one length; tables that already agree keep their
        // original entries.
        if (tables[0].nEntries() != tables[1].nEntries() || tables[0].nEntries() != tables[2].nEntries()) {
            for (GAMMATABLE& table : tables) {
                table = resampleCurve(table, kSampledEntries);
            }
        }
        return tables;
    }
    return std::nullopt;
}

} // namespace lcms1
