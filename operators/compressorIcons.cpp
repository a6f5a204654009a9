#include "operators/compressorIcons.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include <FL/Fl_Image.H>

namespace {

constexpr int kIconSize = 20;
using Pixels = std::vector<unsigned char>;

/// `periods` of a sine wave over w × 20 pixels, dark grey antialiased on white, from mid-height at the
/// left edge up to a crest; the outermost columns half transparent.
Pixels waveIcon(int w, int periods)
{
    constexpr double kPi = 3.14159265358979323846;
    constexpr int kSamples = 400;
    const double mid = (kIconSize - 1) / 2.0;
    const double amplitude = 6.0;
    Pixels pixels(std::size_t(w) * kIconSize * 4);
    for (int j = 0; j < kIconSize; ++j) {
        for (int i = 0; i < w; ++i) {
            double distance = 1e9;
            for (int s = 0; s <= kSamples; ++s) {
                const double x = double(w - 1) * s / kSamples;
                const double y = mid - amplitude * std::sin(2.0 * kPi * periods * x / double(w - 1));
                distance = std::min(distance, std::hypot(x - i, y - j));
            }
            const double coverage = std::clamp(1.5 - distance, 0.0, 1.0);
            const auto grey = static_cast<unsigned char>(std::lround(255.0 - coverage * (255.0 - 64.0)));
            unsigned char* p = &pixels[(std::size_t(j) * w + i) * 4];
            p[0] = p[1] = p[2] = grey;
            p[3] = (i == 0 || i == w - 1) ? 128 : 255;
        }
    }
    return pixels;
}

/// An opaque 20 × 20 square of one grey value.
Pixels flatIcon(unsigned char grey)
{
    Pixels pixels(std::size_t(kIconSize) * kIconSize * 4, grey);
    for (std::size_t k = 3; k < pixels.size(); k += 4) {
        pixels[k] = 255;
    }
    return pixels;
}

// The pixels are defined before the images that show them (same translation unit, in order).
const Pixels lowFrequencyPixels = waveIcon(21, 1);
const Pixels highFrequencyPixels = waveIcon(kIconSize, 2);
const Pixels darkPixels = flatIcon(0);
const Pixels lightPixels = flatIcon(255);

Fl_RGB_Image lowFrequency(lowFrequencyPixels.data(), 21, kIconSize, 4);
Fl_RGB_Image highFrequency(highFrequencyPixels.data(), kIconSize, kIconSize, 4);
Fl_RGB_Image dark(darkPixels.data(), kIconSize, kIconSize, 4);
Fl_RGB_Image light(lightPixels.data(), kIconSize, kIconSize, 4);

} // namespace

namespace orv {

Fl_RGB_Image& lowFrequencyIcon()
{
    return lowFrequency;
}

Fl_RGB_Image& highFrequencyIcon()
{
    return highFrequency;
}

Fl_RGB_Image& darkIcon()
{
    return dark;
}

Fl_RGB_Image& lightIcon()
{
    return light;
}

} // namespace orv
