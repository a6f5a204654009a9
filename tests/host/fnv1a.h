#pragma once

#include <cstddef>
#include <cstdint>

namespace hosttest {

/// FNV-1a (64 bits) over `n` bytes, continued from `h`: the checksum the tests record files and
/// documents by.
inline std::uint64_t fnv1a(const void* data, std::size_t n, std::uint64_t h = 0xcbf29ce484222325ull)
{
    const unsigned char* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h = (h ^ b[i]) * 0x100000001b3ull;
    }
    return h;
}

} // namespace hosttest
