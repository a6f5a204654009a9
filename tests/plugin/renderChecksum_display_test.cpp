// The render's exact output, pinned: nimbrel-host --silent renders the sample photographs and a
// synthesised scene with each operator, and a checksum of the written samples must match the one
// recorded here. Any change to the document reader, the pyramid, the tiles or the colour stage that
// alters a single output bit fails it; a faster form of the same computation passes.
//
// NIMBREL_PRINT_CHECKSUMS=1 prints the checksums of this build (to record them after an intended
// change of the results).

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Document.h"
#include "host/ImageFile.h"
#include "tests/host/fnv1a.h"
#include "tests/plugin/hostProcess.h"

namespace {

namespace fs = std::filesystem;
using nimbrel::host::Document;
using nimbrel::host::ImageFile;

using hosttest::kSanitized;
constexpr double kRunTimeout = kSanitized ? 900.0 : 120.0;

/// FNV-1a (64 bits) over the size and depth (4 bytes each, lowest first), then the three colour planes'
/// bytes, plane after plane.
std::uint64_t checksum(const Document& d)
{
    unsigned char head[12];
    int k = 0;
    for (const int v : {d.width, d.height, d.depth}) {
        for (int b = 0; b < 4; ++b) {
            head[k++] = static_cast<unsigned char>((unsigned(v) >> (8 * b)) & 0xFFu);
        }
    }
    std::uint64_t h = hosttest::fnv1a(head, sizeof head);
    for (const auto& plane : d.planes) {
        h = hosttest::fnv1a(plane.data(), plane.size(), h);
    }
    return h;
}

// A hash of the position in [0, 1): the same texture on every machine.
double grain(int x, int y)
{
    std::uint32_t h = std::uint32_t(x) * 0x27D4EB2Fu + std::uint32_t(y) * 0x165667B1u;
    h = (h ^ (h >> 16)) * 0x45D9F3Bu;
    h ^= h >> 16;
    return double(h & 0xFFFFu) / 65536.0;
}

/// A synthesised scene of about 28 EV at `depth` bits: a dark room, a bright disc, hard edges, grain,
/// a few black and overflowing samples. Odd sizes, so that tiles and pyramid halvings leave remainders.
Document scene(int depth)
{
    const int w = 1531;
    const int h = 1043;
    Document d(w, h, depth);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double u = double(x) / w;
            const double v = double(y) / h;
            double ev = -12.0 + 3.0 * std::sin(7.0 * u + 2.0 * v) + 1.5 * grain(x, y);
            if ((x / 97 + y / 61) % 5 == 0) {
                ev += 6.0; // hard-edged patches
            }
            const double r2 = (u - 0.3) * (u - 0.3) + (v - 0.4) * (v - 0.4);
            ev += 26.0 * std::exp(-r2 / 0.004);
            double value = std::exp2(ev);
            if (depth != 32) {
                // Integer documents: an encoded picture, its brightest parts clipped.
                const double top = depth == 8 ? 255.0 : 32768.0;
                value = std::pow(std::fmin(value * 4096.0, 1.0), 1.0 / 2.2) * top;
            }
            for (int p = 0; p < 3; ++p) {
                double s = value * (0.7 + 0.25 * p * (1.0 - u));
                if ((x == 5 && y < 40) || (x * 7 + y * 3) % 4099 == 0) {
                    s = 0.0;
                }
                d.setSample(p, x, y, s);
            }
        }
    }
    return d;
}

struct Case {
    const char* input; ///< a photograph's name, or "scene8", "scene16", "scene32"
    const char* active;
    const char* options;
    std::uint64_t expected;
};

// Recorded from the straightforward per-sample code.
const Case kCases[] = {
    {"StillLife", "Simplex", "", 0x1BE81F3E587AF7C8ull},
    {"StillLife", "Receptor", "", 0xB69B74DFB77A2EA7ull},
    {"StillLife", "Compressor", "", 0x05F580F5ECB74A84ull},
    {"CandleGlass", "Simplex", "", 0x3CBF4CC90F076ACBull},
    {"CandleGlass", "Receptor", "", 0x6FDD7D9641D7767Full},
    {"CandleGlass", "Compressor", "", 0xC750D836374591A9ull},
    {"Desk", "Simplex", "", 0x3BDC92E68361A3B7ull},
    {"Desk", "Receptor", "", 0x159C56BDDE32B6C7ull},
    {"Desk", "Compressor", "", 0x9333CFE8737BF087ull},
    {"Ocean", "Simplex", "", 0x1C32804826CFEA64ull},
    {"Ocean", "Receptor", "", 0xB5EBC0BAAC3842ACull},
    {"Ocean", "Compressor", "", 0x1D5B0CFE045997D1ull},
    {"GoldenGate", "Simplex", "", 0xE01133A59E57A001ull},
    {"GoldenGate", "Receptor", "", 0x42107D7A13357458ull},
    {"GoldenGate", "Compressor", "", 0xBF75AB54CA7BB206ull},
    {"GoldenGate", "Compressor", "\"360 Pano\": 1, \"Zenith\": 1", 0x29E7999C5BB0826Eull},
    {"scene32", "Simplex", "", 0x7B815B15FE4B2998ull},
    {"scene32", "Receptor", "", 0x1B069CE36CCED960ull},
    {"scene32", "Compressor", "", 0xACE782117671EABDull},
    {"scene32", "Compressor", "\"360 Pano\": 1, \"Nadir\": 1", 0x0CCB2B5162627B1Bull},
    {"scene16", "Simplex", "", 0x11E4CB88B5CD622Eull},
    {"scene16", "Receptor", "", 0x916729E3A8AD6A4Dull},
    {"scene16", "Compressor", "", 0x12E25B72A0CAECC5ull},
    {"scene8", "Simplex", "", 0x0A6125843199B622ull},
    {"scene8", "Receptor", "", 0x5412484D8A68D74Bull},
    {"scene8", "Compressor", "", 0x8C430BCE8C135706ull},
};

std::string hex(std::uint64_t v)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%016llXull", static_cast<unsigned long long>(v));
    return text;
}

// Faults: any change of an output bit in the reader's luminance and statistics, the pyramid, the
// tiles' copy and resampling, the solvers or the colour stage, at any depth, with or without the
// panorama borders.
TEST(RenderChecksum, EveryOperatorWritesTheRecordedBits)
{
    const bool print = std::getenv("NIMBREL_PRINT_CHECKSUMS") != nullptr;
    const hosttest::PrivateHome home("checksum");
    for (const int depth : {8, 16, 32}) {
        nimbrel::host::ImageFile file;
        file.document = scene(depth);
        file.format = nimbrel::host::FileFormat::Tiff;
        nimbrel::host::writeImageFile((home.root / ("scene" + std::to_string(depth) + ".tif")).string(),
                                      file);
    }
    for (const Case& c : kCases) {
        const std::string name = c.input;
        if (kSanitized && name != "Desk" && name != "scene16") {
            continue;
        }
        const std::string what = name + " " + c.active + " " + c.options;
        SCOPED_TRACE(what);
        const fs::path input = name.rfind("scene", 0) == 0 ? home.root / (name + ".tif")
                                                           : fs::path(NIMBREL_HDR_DATA_DIR) / (name + ".exr");
        const fs::path output = home.root / "out.tif";
        fs::remove(output);
        home.preferences(hosttest::operatorPreferences(c.active, c.options));
        const hosttest::ProcessResult run = hosttest::runProcess(
            {NIMBREL_HOST_PATH, "--silent", "--plugin", NIMBREL_PLUGIN_PATH, input.string(), output.string()},
            home.environment(), kRunTimeout);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        const std::uint64_t sum = checksum(nimbrel::host::readImageFile(output.string()).document);
        if (print) {
            std::printf("%s: %s\n", what.c_str(), hex(sum).c_str());
        }
        EXPECT_EQ(hex(sum), hex(c.expected));
    }
}

} // namespace
