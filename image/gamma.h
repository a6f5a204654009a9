#pragma once

#include <cstdint>

namespace orv {

/// Encoded-to-linear tables of the current input profile: entry [c][e] is the linear value (0 to 65535)
/// of colour channel c (0 red, 1 green, 2 blue) for the encoded 16-bit value e. All zero until the
/// display colour transform first fills it from the input profile's tone curves.
///
/// Written on the host's thread only, outside renders (when the input profile changes); only read
/// while worker threads run.
extern std::uint16_t gamma_[3][65536];

/// Reads one host sample as a linear value through `gamma_`. 8- and 16-bit samples are scaled to the
/// table's 16-bit index (16-bit host samples run 0 to 32768, so 32768 and 255 both index entry 65535);
/// float samples (32-bit documents) pass unchanged.
///
/// Thread contract: a plain value; calls only read `gamma_`.
template <class T>
struct Gamma;

template <>
struct Gamma<float> {
    /// The sample itself, widened to double.
    double operator()(const unsigned char& /*channel*/, const float& sample) const { return double(sample); }
};

template <>
struct Gamma<unsigned short> {
    /// 65535 / 32768 = 1.999969482421875 exactly: host white 32768 becomes index 65535.
    double factor = 65535.0 / 32768.0;

    /// gamma_[channel][trunc(sample × factor) & 0xFFFF]. Precondition: channel < 3.
    double operator()(const unsigned char& channel, const unsigned short& sample) const
    {
        const int index = static_cast<int>(double(sample) * factor) & 0xFFFF;
        return double(gamma_[channel][index]);
    }
};

template <>
struct Gamma<unsigned char> {
    /// 255 × 257 = 65535: 8-bit white becomes index 65535.
    double factor = 257.0;

    /// gamma_[channel][trunc(sample × factor) & 0xFFFF]. Precondition: channel < 3.
    double operator()(const unsigned char& channel, const unsigned char& sample) const
    {
        const int index = static_cast<int>(double(sample) * factor) & 0xFFFF;
        return double(gamma_[channel][index]);
    }
};

} // namespace orv
