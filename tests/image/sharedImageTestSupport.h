#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/OrvBasicImage.h"
#include "image/OrvSharedImage.h"

namespace sharedtest {

// A file format of the tests: "ORVTEST" + width byte + height byte. Every pixel of the image holds
// its stored (column, row) in r and g.
inline OrvBasicImage* readTestFormat(const char*, unsigned char* header, int headerLength)
{
    if (headerLength < 9 || std::string(reinterpret_cast<const char*>(header), 7) != "ORVTEST") {
        return nullptr;
    }
    OrvBasicImage* image = new OrvBasicImage(header[7], header[8]);
    for (int row = 0; row < image->height(); ++row) {
        for (int column = 0; column < image->width(); ++column) {
            image->pixels()(column, row) =
                RGBEValue{static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), 0, 136};
        }
    }
    return image;
}

// Every test starts and ends with an empty cache and no handlers, so a record that a path forgets
// to release (or releases twice) shows up in the test that made it.
class SharedImageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(OrvSharedImage::num_images(), 0);
        OrvSharedImage::remove_all_handlers();
    }
    void TearDown() override
    {
        OrvSharedImage::remove_all_handlers();
        for (const std::filesystem::path& file : files) {
            std::filesystem::remove(file);
        }
        EXPECT_EQ(OrvSharedImage::num_images(), 0) << "records left in the cache";
        EXPECT_EQ(OrvSharedImage::alloc_images(), 0) << "array not freed";
    }

    // A file of the test format with a w × h image (or of other bytes), removed after the test.
    std::string writeFile(const std::string& leaf, const std::string& bytes)
    {
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() / ("orv-shared-" + std::to_string(getpid()) + "-" + leaf);
        std::ofstream(file, std::ios::binary) << bytes;
        files.push_back(file);
        return file.string();
    }
    std::string writeImageFile(const std::string& leaf, int w, int h)
    {
        return writeFile(leaf, std::string("ORVTEST") + char(w) + char(h));
    }

private:
    std::vector<std::filesystem::path> files;
};

} // namespace sharedtest
