// Files of every format and depth rendered by nimbrel-host through the test plug-in, and the documents
// read from them: their checksums are fixed, taken from a host whose readers, writers and transfers
// went sample by sample, so that a faster path that changes one bit shows here.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fnv1a.h"
#include "testFiles.h"

#include "host/Document.h"
#include "host/ImageFile.h"

extern char** environ;

namespace {

using nimbrel::host::Document;
using nimbrel::host::FileFormat;
using nimbrel::host::ImageFile;

using hosttest::fnv1a;

std::uint64_t documentSum(const ImageFile& image)
{
    const Document& d = image.document;
    const int head[4] = {d.width, d.height, d.depth, d.hasAlpha() ? 1 : 0};
    std::uint64_t h = fnv1a(head, sizeof head);
    for (int p = 0; p < (d.hasAlpha() ? 4 : 3); ++p) {
        h = fnv1a(d.plane(p), d.planeBytes(), h);
    }
    h = fnv1a(image.fileAlpha16.data(), image.fileAlpha16.size() * 2, h);
    return fnv1a(image.iccProfile.data(), image.iccProfile.size(), h);
}

/// Samples of every kind a float file meets: small and large magnitudes with full mantissas, both
/// signs, zero; and for 8 and 16 bits the whole range.
Document scene(int w, int h, int depth, bool alpha)
{
    Document doc(w, h, depth, alpha);
    for (int p = 0; p < (alpha ? 4 : 3); ++p) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const std::uint32_t i = std::uint32_t((p * h + y) * w + x);
                std::uint32_t r = i * 0x9E3779B1u;
                r ^= r >> 15;
                r *= 0x2C1B3C6Du;
                r ^= r >> 13;
                double v = 0;
                if (depth == 8) {
                    v = r % 256;
                } else if (depth == 16) {
                    v = r % 32769;
                } else {
                    const double m = 1.0 + double(r & 0xFFFFF) / double(1 << 20);
                    v = std::ldexp(m, int((r >> 20) % 40) - 20) * ((r >> 28) % 4 == 0 ? -1.0 : 1.0);
                    if ((r >> 26) % 23 == 0) {
                        v = 0;
                    }
                }
                doc.setSample(p, x, y, v);
            }
        }
    }
    return doc;
}

/// Runs nimbrel-host --silent with the test plug-in, without a display; returns its exit status.
int render(const hosttest::TempFolder& folder, const std::string& in, const std::string& out,
           const std::vector<std::string>& extra = {})
{
    std::vector<std::string> words = {NIMBREL_HOST_EXE, "--silent", "--plugin", NIMBREL_TEST_PLUGIN};
    words.insert(words.end(), extra.begin(), extra.end());
    words.push_back(in);
    words.push_back(out);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "NIMBREL_", 8) != 0) {
            env.push_back(*e);
        }
    }
    return hosttest::waitStatus(hosttest::spawnProcess(words, env, folder.path(".stderr"), false));
}

struct BitsCase {
    const char* input;
    const char* output;
    int depth;
    bool alpha;
    bool icc;
    std::uint64_t inputDocument; ///< the document read from the input file
    /// The rendered file: a TIFF with --tiff-compression lzw, an OpenEXR file with --exr-compression zip.
    std::uint64_t outputBytes;
    std::uint64_t outputDocument;    ///< the document read from the rendered file
    std::uint64_t plainExrBytes = 0; ///< an OpenEXR file rendered without compression (the default)
};

// A TIFF or OpenEXR output is rendered with each compression: its documents are all the same, and with
// LZW or ZIP (once the defaults) its bytes too; an OpenEXR file's bytes also without compression.
const BitsCase kCases[] = {
    {"in8.tif", "out8.tif", 8, true, true, 0xa479a640821a7cc7ull, 0xdfed412b6b9ea6ceull,
     0xad45f35167389f20ull},
    {"in8.png", "out8.png", 8, false, false, 0xe8855e3fd717d424ull, 0xb1a17acca9cd49b4ull,
     0x7370fcd91d52de8dull},
    {"in8.jpg", "out8.jpg", 8, false, true, 0x21e3b1ebba2d757dull, 0x2f756fdab734b0cdull,
     0xedc054f85de39251ull},
    {"in16.tif", "out16.tif", 16, false, false, 0x25922ccd927b4029ull, 0xd54ebf54b2f0b083ull,
     0x2a02ed176e659740ull},
    {"in16a.tif", "out16a.tif", 16, true, true, 0xfb0927205005267eull, 0xbecf2c7dded69066ull,
     0xd4bf6fee79d48a87ull},
    {"in16.png", "out16.png", 16, true, false, 0x8f7e721b5eb02f74ull, 0x3260cfde7497c28full,
     0x79fceda8117e27f9ull},
    {"in32.tif", "out32.tif", 32, false, true, 0x3b826de444a61145ull, 0xdfa9a3119a8ca897ull,
     0x0bff9898fa7c32c5ull},
    {"in32a.tif", "out32a.exr", 32, true, false, 0xdba0a8ad73178173ull, 0xe89a86adb0695302ull,
     0x3a03c5077e03eff3ull, 0x29a407a2bbafcedcull},
    {"in32.exr", "out32.exr", 32, false, false, 0x19b57c6f47df277bull, 0x99ffd954f838fb0cull,
     0xc459c3505effb8fbull, 0x1a06ef968d9d3cecull},
    {"in32a.exr", "out32a.tif", 32, true, false, 0xdba0a8ad73178173ull, 0xf3917cf36c23360eull,
     0x3a03c5077e03eff3ull},
    {"in32.hdr", "out32.tif", 32, false, false, 0x5456f2b75fa0ef3eull, 0xf59ebcb630e55ff1ull,
     0x840df28719c49dbeull},
    {"in32h.hdr", "out32.hdr", 32, false, false, 0x5456f2b75fa0ef3eull, 0xf49792a617b5554eull,
     0xade9c982281c00d8ull},
    {"in32n.exr", "out32n.hdr", 32, false, false, 0x063ca9430877d77bull, 0x00826b98e8a712b4ull,
     0x18f06986f11ce517ull},
};

TEST(RenderedBitsTest, RenderedFilesKeepEveryBitOfTheirChecksums)
{
    hosttest::TempFolder folder;
    const std::vector<unsigned char> icc = {0, 0, 0, 24, 'n', 'o', 'n', 'e', 1,  2,  3,  4,
                                            5, 6, 7, 8,  9,   10,  11,  12,  13, 14, 15, 16};
    for (const BitsCase& c : kCases) {
        SCOPED_TRACE(std::string(c.input) + " -> " + c.output);
        ImageFile source;
        // 301 × 203: the test plug-in's tiles are cut at both edges.
        source.document = scene(301, 203, c.depth, c.alpha);
        if (std::string(c.input) == "in32n.exr") {
            for (int p = 0; p < 3; ++p) {
                for (int y = 0; y < 203; ++y) {
                    for (int x = 0; x < 301; ++x) {
                        source.document.setSample(p, x, y, -std::fabs(source.document.sample(p, x, y)));
                    }
                }
            }
        }
        if (c.icc) {
            source.iccProfile = icc;
        }
        const std::string in = folder.path(c.input);
        const std::string out = folder.path(c.output);
        ASSERT_NO_THROW(nimbrel::host::writeImageFile(in, source));
        const ImageFile read = nimbrel::host::readImageFile(in);
        EXPECT_EQ(documentSum(read), c.inputDocument);
        // Each compression the format has, first the one whose bytes are recorded; "" is no option.
        const FileFormat format = nimbrel::host::outputFormat(out);
        std::vector<std::string> compressions = {""};
        std::string option;
        if (format == FileFormat::Tiff) {
            compressions = {"lzw", "none", "deflate"};
            option = "--tiff-compression";
        } else if (format == FileFormat::Exr) {
            compressions = {"zip", "none", "piz", ""};
            option = "--exr-compression";
        }
        for (const std::string& compression : compressions) {
            SCOPED_TRACE(compression.empty() ? "no option" : compression);
            std::vector<std::string> words;
            if (!compression.empty()) {
                words = {option, compression};
            }
            ASSERT_EQ(render(folder, in, out, words), 0);
            const std::vector<unsigned char> bytes = hosttest::readAll(out);
            if (compression == compressions[0]) {
                EXPECT_EQ(fnv1a(bytes.data(), bytes.size()), c.outputBytes);
            }
            if (format == FileFormat::Exr && (compression == "none" || compression.empty())) {
                EXPECT_EQ(fnv1a(bytes.data(), bytes.size()), c.plainExrBytes);
            }
            EXPECT_EQ(documentSum(nimbrel::host::readImageFile(out)), c.outputDocument);
        }
        ::unlink(out.c_str());
    }
}

} // namespace
