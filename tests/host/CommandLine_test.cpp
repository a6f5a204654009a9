#include "host/CommandLine.h"

#include <vector>

#include <gtest/gtest.h>

namespace {

using nimbrel::host::parseCommandLine;
using nimbrel::host::parseMemorySize;
using nimbrel::host::TiffCompression;
using nimbrel::host::UsageError;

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

TEST(CommandLineTest, TiffCompressionIsNoneUnlessChosenAndOnlyKnownOnesAreTaken)
{
    const char* plain[] = {"in.exr", "out.tif"};
    EXPECT_EQ(parseCommandLine(2, plain).tiffCompression, TiffCompression::None);
    const struct {
        std::vector<const char*> words;
        TiffCompression chosen;
    } cases[] = {
        {{"--tiff-compression", "lzw", "in.exr", "out.tif"}, TiffCompression::Lzw},
        {{"in.exr", "--tiff-compression=deflate", "out.tif"}, TiffCompression::Deflate},
        {{"--tiff-compression=lzw", "--tiff-compression", "none", "in.exr", "out.tif"},
         TiffCompression::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseCommandLine(int(c.words.size()), c.words.data()).tiffCompression, c.chosen);
    }
    const char* unknown[] = {"--tiff-compression", "jpeg", "in.exr", "out.tif"};
    EXPECT_THROW(parseCommandLine(4, unknown), UsageError);
    const char* missing[] = {"in.exr", "out.tif", "--tiff-compression"};
    EXPECT_THROW(parseCommandLine(3, missing), UsageError);
}

} // namespace
