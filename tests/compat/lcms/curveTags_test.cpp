/*
 * Checks how tone curves, lut input tables and product names are read from ICC profiles, with
 * results expected to match those of lcms1. Most tests assemble a tag byte by byte, put it into a
 * profile and read it through the function under test; a few open real profile files. Expected
 * values come from formulas or hand-picked entries, and a malformed tag must give an empty
 * optional. The lut tests share one builder and one reader helper, so the tag layout is written
 * down once for the mft2 cases.
 */
#include <cmath>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "lcms.h"

#include "tests/compat/lcms/profileFixtures.h"

namespace {

using fixtures::Bytes;

// Puts the same tag into all three channels but reads just the red one, so a malformed tag is
// judged by `cmsReadICCGamma` and not by a mismatch between channels.
std::optional<GAMMATABLE> readRed(const Bytes& tag)
{
    const cms::ProfileHandle profile = fixtures::profileWithTrcs(tag, tag, tag);
    return cmsReadICCGamma(profile.get(), cmsSigRedTRCTag);
}

// Expected 16-bit entry of a pure power curve, rounded to the nearest integer. For i = 1, n = 3
// and gamma 2 it is 65535 * 0.25 = 16383.75, which gives 16384. The divisor is n - 1 so that the
// last entry lands on 65535.
int gammaEntry(int i, int n, double gamma)
{
    return int(std::floor(65535.0 * std::pow(double(i) / (n - 1), gamma) + 0.5));
}

// The tables lcms1 made of each kind of TRC tag. Faults caught: a single exponent read as 8.8
// the wrong way round, 'curv' of count 0 taken as empty, entries read little-endian, parametric
// curves sampled at the wrong count.
TEST(ReadICCGammaTest, BuildsLcms1Tables)
{
    {
        SCOPED_TRACE("curv, no entry: linear");
        const std::optional<GAMMATABLE> curve = readRed(fixtures::curvTag({}));
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->GammaTable, (std::vector<cmsUInt16Number>{0, 65535}));
    }
    {
        SCOPED_TRACE("curv, one entry: u8Fixed8 exponent 0x0233 = 2.19921875");
        const std::optional<GAMMATABLE> curve = readRed(fixtures::curvTag({0x0233}));
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->nEntries(), 4096);
        // The two end entries are left out, because 0 and 1 raised to any positive exponent stay
        // the same and would not reveal a wrong gamma.
        for (int i : {1, 1000, 2048, 4094}) {
            EXPECT_EQ(curve->GammaTable[i], gammaEntry(i, 4096, 2.19921875)) << i;
        }
    }
    {
        SCOPED_TRACE("curv, entries verbatim");
        const std::optional<GAMMATABLE> curve = readRed(fixtures::curvTag({0, 0x1234, 0xfedc}));
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->GammaTable, (std::vector<cmsUInt16Number>{0, 0x1234, 0xfedc}));
    }
    {
        SCOPED_TRACE("para type 0: gamma 2.2 at 4096 entries");
        const std::optional<GAMMATABLE> curve = readRed(fixtures::paraTag(0, {2.2}));
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->nEntries(), 4096);
        // s15Fixed16 holds 2.2 as 144179 / 65536.
        EXPECT_EQ(curve->GammaTable[2048], gammaEntry(2048, 4096, 144179 / 65536.0));
    }
    {
        SCOPED_TRACE("para type 3: the sRGB curve of the real colord profile");
        const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kColordSRGB);
        const std::optional<GAMMATABLE> curve = cmsReadICCGamma(srgb.get(), cmsSigGreenTRCTag);
        ASSERT_TRUE(curve);
        ASSERT_EQ(curve->nEntries(), 4096);
        EXPECT_EQ(curve->GammaTable.front(), 0);
        EXPECT_EQ(curve->GammaTable.back(), 65535);
        // Entry 2048 stands for the input 2048 / 4095, about 0.5, well above the short linear
        // start of the sRGB curve, so the power branch alone gives the expected value. The
        // tolerance of 1 allows for the rounding of the stored parameters.
        EXPECT_NEAR(curve->GammaTable[2048], 65535.0 * std::pow((2048 / 4095.0 + 0.055) / 1.055, 2.4), 1.0);
    }
    {
        SCOPED_TRACE("curv of 1024 entries in icc-profiles-free's sRGB");
        const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kFreeSRGB);
        const std::optional<GAMMATABLE> curve = cmsReadICCGamma(srgb.get(), cmsSigBlueTRCTag);
        ASSERT_TRUE(curve);
        EXPECT_EQ(curve->nEntries(), 1024);
    }
}

// Malformed or unsupported tags give nothing instead of a table read past the tag's end.
TEST(ReadICCGammaTest, RejectsMalformedTags)
{
    Bytes truncated = fixtures::curvTag({1, 2, 3, 4});
    // Removing three bytes cuts into the entries while the count still says four.
    truncated.resize(truncated.size() - 3);
    Bytes countOnly = fixtures::curvTag({});
    countOnly[11] = 10; // claims ten entries, holds none
    Bytes tooMany = fixtures::curvTag({});
    // The count is a big-endian number in bytes 8 to 11, so a 1 in byte 9 means 65536 entries,
    // just over the limit.
    tooMany[9] = 0x01; // 65536 + entries: more than lcms1 allocated
    Bytes paraTruncated = fixtures::paraTag(3, {2.4, 1.0, 0.0, 1.0, 0.04});
    // A parameter takes four bytes, so exactly one of the five that function type 3 needs is gone.
    paraTruncated.resize(paraTruncated.size() - 4);
    Bytes unknownType = fixtures::curvTag({1, 2});
    unknownType[0] = 'X';
    struct Case {
        const char* what;
        Bytes tag;
    };
    const Case cases[] = {
        {"curv shorter than its count", truncated},
        {"curv count without entries", countOnly},
        {"curv of more than 65530 entries", tooMany},
        {"para missing a parameter", paraTruncated},
        {"para of function type 5", fixtures::paraTag(5, {1, 1, 1, 1, 1, 1, 1, 1})},
        {"another tag type", unknownType},
        {"header only", Bytes{'c', 'u', 'r', 'v'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(readRed(c.tag));
    }
    // A well-formed profile without the requested tag must give nothing too, just like a damaged
    // tag.
    const cms::ProfileHandle gray = fixtures::openFile(fixtures::kGray);
    EXPECT_FALSE(cmsReadICCGamma(gray.get(), cmsSigRedTRCTag)) << "missing tag";
}

// Builds an 'mft2' tag with three outputs and two grid points per axis. The cases vary the input
// channels, the entries per input table and whether the data ends early.
Bytes lut16(unsigned inputs, unsigned entries, bool truncate)
{
    Bytes b{'m', 'f', 't', '2', 0, 0, 0, 0, std::uint8_t(inputs), 3, 2, 0};
    // Indices 0, 4 and 8 are the diagonal of the 3x3 matrix, and 0x10000 is 1.0 in s15Fixed16.
    for (int i = 0; i < 9; ++i) {
        fixtures::put32(b, i % 4 == 0 ? 0x10000 : 0); // identity matrix
    }
    fixtures::put16(b, entries);
    fixtures::put16(b, 2);
    for (unsigned c = 0; c < inputs; ++c) {
        for (unsigned i = 0; i < entries; ++i) {
            // The value tells channel and position apart: entry 3 of channel 2 is 2003, so a table
            // read from a wrong offset cannot match by chance.
            fixtures::put16(b, c * 1000 + i);
        }
    }
    // Cutting here, before grid and output tables are added, makes the last input entry itself
    // incomplete. Cutting the finished tag would leave the input tables whole.
    if (truncate) {
        b.resize(b.size() - 2);
        return b;
    }
    // For three inputs this is 8 grid points of 3 values plus 3 output tables of 2 entries, 30
    // zeros in all.
    for (unsigned i = 0; i < 8 * 3 + 3 * 2; ++i) {
        fixtures::put16(b, 0); // grid of 2^3 points, output tables
    }
    return b;
}

// Saves the profile to bytes and opens it again, so the tag is read from a serialized profile and
// not from the object it was just written to.
std::optional<std::array<GAMMATABLE, 3>> readLut(const Bytes& tag)
{
    cms::ProfileHandle base(cmsCreate_sRGBProfile());
    cmsWriteRawTag(base.get(), cmsSigAToB0Tag, tag.data(), cmsUInt32Number(tag.size()));
    const cms::ProfileHandle profile = fixtures::openBytes(fixtures::profileBytes(base.get()));
    return lcms1::readLutInputTables(profile.get(), cmsSigAToB0Tag);
}

// The input tables of each lut type. Faults caught: tables taken from the wrong offset, 8-bit
// tables widened by a shift only (b << 8 tops out at 65280), A curves of unequal length left
// unequal, reads past the end of a truncated lut.
TEST(ReadLutInputTablesTest, ReadsEachLutType)
{
    {
        SCOPED_TRACE("mft2");
        const auto tables = readLut(lut16(3, 4, false));
        ASSERT_TRUE(tables);
        EXPECT_EQ((*tables)[2].GammaTable, (std::vector<cmsUInt16Number>{2000, 2001, 2002, 2003}));
    }
    {
        SCOPED_TRACE("mft1");
        Bytes b{'m', 'f', 't', '1', 0, 0, 0, 0, 3, 3, 2, 0};
        for (int i = 0; i < 9; ++i) {
            fixtures::put32(b, i % 4 == 0 ? 0x10000 : 0);
        }
        for (int c = 0; c < 3; ++c) {
            for (int i = 0; i < 256; ++i) {
                // Channel 1 runs backwards, which puts 254 at index 1 and makes swapped channels
                // visible.
                b.push_back(std::uint8_t(c == 1 ? 255 - i : i));
            }
        }
        // Zeros for the grid (8 points of 3 values) and three output tables of 256 one-byte
        // entries.
        b.resize(b.size() + 8 * 3 + 3 * 256);
        const auto tables = readLut(b);
        ASSERT_TRUE(tables);
        EXPECT_EQ((*tables)[0].GammaTable[255], 65535);
        // Widening multiplies by 257, which maps 255 to exactly 65535 and 254 to 65278.
        EXPECT_EQ((*tables)[1].GammaTable[1], 254 * 257);
    }
    {
        SCOPED_TRACE("mAB with A curves of 2, 3 and 4 entries: all resampled to 4096");
        Bytes b{'m', 'A', 'B', ' ', 0, 0, 0, 0, 3, 3, 0, 0};
        for (int i = 0; i < 4; ++i) {
            fixtures::put32(b, 0); // B, matrix, M, CLUT absent
        }
        // The offset counts from the start of the tag: 12 bytes above, four absent offsets of 4
        // bytes and this one make 32.
        fixtures::put32(b, 32); // A curves right after the header
        for (const Bytes& curve : {fixtures::curvTag({0, 65535}), fixtures::curvTag({0, 30000, 65535}),
                                   fixtures::curvTag({0, 1000, 2000, 65535})}) {
            b.insert(b.end(), curve.begin(), curve.end());
            // Each curve must start on a multiple of four, so the size is rounded up: 66 becomes
            // 68, and 68 stays.
            b.resize((b.size() + 3) & ~std::size_t(3));
        }
        const auto tables = readLut(b);
        ASSERT_TRUE(tables);
        for (const GAMMATABLE& t : *tables) {
            EXPECT_EQ(t.nEntries(), 4096);
        }
        // Two entries from 0 to 65535 form a straight line, so the resampled table must equal the
        // plain ramp of `quantizeVal`.
        EXPECT_EQ((*tables)[0].GammaTable[2048], lcms1::quantizeVal(2048, 4096));
        // Position 2048 of 4095 lies just past the middle entry, so interpolation gives about
        // 30009 and not exactly 30000.
        EXPECT_NEAR((*tables)[1].GammaTable[2048], 30000, 20);
    }
    struct Rejected {
        const char* what;
        Bytes tag;
    };
    // Zero offsets mean absent curves, and the resize pads the tag to its full 32-byte header, so
    // the missing A curves are the reason for rejection.
    Bytes noA{'m', 'A', 'B', ' ', 0, 0, 0, 0, 3, 3, 0, 0};
    noA.resize(32);
    const Rejected rejected[] = {
        {"mft2 cut short", lut16(3, 4, true)},
        {"four inputs", lut16(4, 4, false)},
        {"one-entry tables", lut16(3, 1, false)},
        {"mAB without A curves", noA},
    };
    for (const Rejected& r : rejected) {
        SCOPED_TRACE(r.what);
        EXPECT_FALSE(readLut(r.tag));
    }
}

// The checks follow the state of the profile and depend on the order of the writes. A plain sRGB
// profile has no lut, so nothing is found. With AToB0 alone, relative colorimetric falls back to
// it; once AToB1 exists, both colorimetric intents take that one while perceptual stays with
// AToB0.
TEST(DeviceToPcsTagTest, PrefersTheIntentsLutThenA2B0)
{
    cms::ProfileHandle profile(cmsCreate_sRGBProfile());
    EXPECT_FALSE(lcms1::deviceToPcsTag(profile.get(), INTENT_RELATIVE_COLORIMETRIC));
    const Bytes lut = lut16(3, 2, false);
    cmsWriteRawTag(profile.get(), cmsSigAToB0Tag, lut.data(), cmsUInt32Number(lut.size()));
    EXPECT_EQ(lcms1::deviceToPcsTag(profile.get(), INTENT_RELATIVE_COLORIMETRIC), cmsSigAToB0Tag);
    cmsWriteRawTag(profile.get(), cmsSigAToB1Tag, lut.data(), cmsUInt32Number(lut.size()));
    EXPECT_EQ(lcms1::deviceToPcsTag(profile.get(), INTENT_RELATIVE_COLORIMETRIC), cmsSigAToB1Tag);
    EXPECT_EQ(lcms1::deviceToPcsTag(profile.get(), INTENT_ABSOLUTE_COLORIMETRIC), cmsSigAToB1Tag);
    EXPECT_EQ(lcms1::deviceToPcsTag(profile.get(), INTENT_PERCEPTUAL), cmsSigAToB0Tag);
}

// The library duplicates the text object when it writes the tag, so the local handle may free its
// own copy on return.
void writeText(cmsHPROFILE profile, cmsTagSignature tag, const char* text)
{
    const cms::MluHandle mlu(cmsMLUalloc(nullptr, 1));
    cmsMLUsetASCII(mlu.get(), "en", "US", text);
    cmsWriteTag(profile, tag, mlu.get());
}

// lcms1's choice between the description and the product name.
TEST(TakeProductDescTest, FallsBackToTheProductName)
{
    struct Case {
        const char* what;
        const char* description; // null: no 'desc' tag
        const char* manufacturer;
        const char* model;
        const char* expected;
    };
    const Case cases[] = {
        {"description", "My Monitor", "Maker", "Model", "My Monitor"},
        {"copyright in the description", "Copyright 2001", "Maker", "Model", "Model - Maker"},
        {"no description", nullptr, "Maker", "Model", "Model - Maker"},
        {"model alone", nullptr, nullptr, "Model", "Model"},
        {"model repeats the maker", nullptr, "Nimbrel Inc", "Nimbrel Display", "Nimbrel Display"},
        {"nothing at all", nullptr, nullptr, nullptr, "{no name}"},
        {"copyright only", "Copyright 2001", nullptr, nullptr, "Copyright 2001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a profile without tags, so a null field in a case really means an absent
        // tag. An sRGB profile would bring its own description.
        cms::ProfileHandle profile(cmsCreateProfilePlaceholder(nullptr));
        if (c.description) {
            writeText(profile.get(), cmsSigProfileDescriptionTag, c.description);
        }
        if (c.manufacturer) {
            writeText(profile.get(), cmsSigDeviceMfgDescTag, c.manufacturer);
        }
        if (c.model) {
            writeText(profile.get(), cmsSigDeviceModelDescTag, c.model);
        }
        EXPECT_EQ(cmsTakeProductDesc(profile.get()), c.expected);
    }
    const cms::ProfileHandle srgb = fixtures::openFile(fixtures::kColordSRGB);
    EXPECT_EQ(cmsTakeProductDesc(srgb.get()), "sRGB");
}

} // namespace
