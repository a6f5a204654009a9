#pragma once

#include <cstdint>

/// One pixel of an RGBE image: the mantissa bytes of the three channels and their shared exponent.
///
/// A channel with mantissa byte m is worth m × 2^(e − 136), that is m / 256 × 2^(e − 128); four zero
/// bytes are black. A new pixel is (0, 0, 0, 0). The writer chooses the exponent; this type neither
/// encodes nor decodes.
///
/// A plain value: copies share nothing, so distinct pixels may be written on different threads.
struct RGBEValue {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    /// Shared exponent, biased by 128 (plus 8 for the mantissa's 1/256 scale).
    std::uint8_t e = 0;
};

static_assert(sizeof(RGBEValue) == 4, "RGBEValue: four bytes, no padding");
