#include "host/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using nimbrel::host::parseMemorySize;

TEST(CommandLineTest, MemorySizesReadAsBinaryUnitsAndNonsenseIsNoSize)
{
    const struct {
        const char* text;
        std::uint64_t bytes;
    } cases[] = {
        {"1000", 1000},
        {"512M", 512ull << 20},
        {"512m", 512ull << 20},
        {"1.5G", 3ull << 29},
        {"8GB", 8ull << 30},
        {"2GiB", 2ull << 30},
        {"1T", 1ull << 40},
        {"64k", 64ull << 10},
        {"0", 0},
        {"-1G", 0},
        {"+1G", 0},
        {"1X", 0},
        {"G", 0},
        {"", 0},
        {"1e30G", 0},
        {"nan", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseMemorySize(c.text), c.bytes);
    }
}

} // namespace
