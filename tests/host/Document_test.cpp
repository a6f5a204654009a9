#include "host/Document.h"

#include <cstdint>

#include <gtest/gtest.h>

namespace {

using nimbrel::host::fileToHost16;
using nimbrel::host::hostToFile16;

struct ScaleCase {
    const char* what;
    std::uint16_t from;
    std::uint16_t expected;
};

// Truncating instead of rounding gives 16383 for 32767 and 1 for 16384 → 32767; scaling by a shift
// (÷ 2, × 2) gives 32767 for file white and 65536 → 0 for host white; a missing clamp wraps 40000.
const ScaleCase kFileToHost[] = {
    {"black", 0, 0},
    {"white", 65535, 32768},
    {"rounds up", 32767, 16384},
    {"rounds down", 32768, 16384},
    {"smallest step rounds up", 1, 1},
    {"just below half a step under white", 65534, 32767},
};

const ScaleCase kHostToFile[] = {
    {"black", 0, 0},
    {"white", 32768, 65535},
    {"the plug-in's written white", 32767, 65533},
    {"exact half rounds up", 16384, 32768},
    {"smallest step", 1, 2},
    {"above white is clamped", 40000, 65535},
};

TEST(SampleScalingTest, FileToHostRoundsToNearest)
{
    for (const ScaleCase& c : kFileToHost) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fileToHost16(c.from), c.expected);
    }
}

TEST(SampleScalingTest, HostToFileRoundsToNearest)
{
    for (const ScaleCase& c : kHostToFile) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(hostToFile16(c.from), c.expected);
    }
}

// A round trip host → file → host must give back every host value (the file scale is finer).
TEST(SampleScalingTest, HostValuesSurviveAFileRoundTrip)
{
    for (std::uint32_t h = 0; h <= 32768; ++h) {
        ASSERT_EQ(fileToHost16(hostToFile16(std::uint16_t(h))), h);
    }
}

} // namespace
