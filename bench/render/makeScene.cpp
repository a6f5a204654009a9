// Writes the render benchmark's scene: a synthetic HDR photograph of about 30 EV with fine detail,
// the same pixels every run, as a 32-bit float TIFF and an OpenEXR file.
//
//     bench_render_scene WIDTH HEIGHT OUT.tif OUT.exr

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "host/ImageFile.h"

namespace {

// A hash of the pixel position in [0, 1): texture noise that is the same on every machine.
double noise(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 0x9E3779B1u ^ (y + 0x7F4A7C15u) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return double(h & 0xFFFFFFu) / double(0x1000000u);
}

// log2 luminance of the scene at (x, y) of a w × h frame: a dim interior (about -14 EV) with a bright
// window (about +9 EV), a lamp whose core reaches +16 EV, soft shading and a fine texture.
double sceneEV(int x, int y, int w, int h)
{
    const double u = double(x) / w;
    const double v = double(y) / h;
    double ev = -14.0 + 4.0 * std::sin(6.0 * u) * std::cos(5.0 * v) + 2.0 * v;
    if (u > 0.15 && u < 0.45 && v > 0.1 && v < 0.55) {
        ev = 7.0 + 2.0 * std::sin(40.0 * u) * std::sin(30.0 * v); // the window with its bars' shading
        if (std::fmod(u * 20.0, 1.0) < 0.08 || std::fmod(v * 12.0, 1.0) < 0.08) {
            ev = -6.0; // window bars
        }
    }
    const double dx = (u - 0.72) * w;
    const double dy = (v - 0.62) * h;
    ev += 30.0 * std::exp(-(dx * dx + dy * dy) / (0.0004 * double(w) * double(h)));
    ev += 0.8 * std::sin(0.9 * x + 0.4 * y) * std::sin(0.05 * x) + 1.2 * (noise(x, y) - 0.5);
    return ev;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: bench_render_scene WIDTH HEIGHT OUT.tif OUT.exr\n");
        return 1;
    }
    const int w = std::atoi(argv[1]);
    const int h = std::atoi(argv[2]);
    try {
        nimbrel::host::ImageFile image;
        image.document = nimbrel::host::Document(w, h, 32);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double l = std::exp2(sceneEV(x, y, w, h));
                // A warm interior, a cool window.
                const double warm = 0.5 + 0.5 * std::sin(3.0 * double(x) / w);
                image.document.setSample(0, x, y, l * (0.8 + 0.3 * warm));
                image.document.setSample(1, x, y, l);
                image.document.setSample(2, x, y, l * (1.1 - 0.4 * warm));
            }
        }
        image.format = nimbrel::host::FileFormat::Tiff;
        nimbrel::host::writeImageFile(argv[3], image);
        image.format = nimbrel::host::FileFormat::Exr;
        nimbrel::host::writeImageFile(argv[4], image);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_render_scene: %s\n", e.what());
        return 1;
    }
    return 0;
}
