#include "host/CommandLine.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using nimbrel::host::ExrCompression;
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

TEST(CommandLineTest, ExrCompressionIsNoneUnlessChosenAndOnlyKnownOnesAreTaken)
{
    const char* plain[] = {"in.exr", "out.exr"};
    EXPECT_EQ(parseCommandLine(2, plain).exrCompression, ExrCompression::None);
    const struct {
        std::vector<const char*> words;
        ExrCompression chosen;
    } cases[] = {
        {{"--exr-compression", "zip", "in.exr", "out.exr"}, ExrCompression::Zip},
        {{"in.exr", "--exr-compression=piz", "out.exr"}, ExrCompression::Piz},
        {{"--exr-compression=zip", "--exr-compression", "none", "in.exr", "out.exr"}, ExrCompression::None},
        {{"--tiff-compression", "deflate", "in.exr", "out.exr"}, ExrCompression::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseCommandLine(int(c.words.size()), c.words.data()).exrCompression, c.chosen);
    }
    // TIFF's names, another case, an empty value and the library's other schemes are refused by name.
    for (const char* bad : {"lzw", "deflate", "ZIP", "", "zips", "rle", "b44"}) {
        SCOPED_TRACE(bad);
        const std::string option = std::string("--exr-compression=") + bad;
        const char* words[] = {option.c_str(), "in.exr", "out.exr"};
        try {
            parseCommandLine(3, words);
            ADD_FAILURE() << "taken";
        } catch (const UsageError& e) {
            EXPECT_NE(std::string(e.what()).find("none, zip or piz (not \"" + std::string(bad) + "\")"),
                      std::string::npos)
                << e.what();
        }
    }
    const char* missing[] = {"in.exr", "out.exr", "--exr-compression"};
    EXPECT_THROW(parseCommandLine(3, missing), UsageError);
}

} // namespace
