#include "operators/solvers/fmgrbgsRows.h"

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using orv::detail::LevelRectangle;

// The wavefront must give the bits of the plain row-by-row order for every rectangle shape: group
// boundaries (heights not a multiple of four), rectangles narrower than the wavefront's skew (where no
// step is free of end samples), and long rows. A lag too small, a row sweeping ahead of the one above it,
// or an end sample updated twice or never shows as a differing bit. The rectangle sits inside a wider
// buffer (stride > width) whose outer samples must stay untouched.
TEST(FmgrbgsRowsTest, WavefrontGivesThePlainOrdersBits)
{
    std::mt19937 random(12345u);
    std::uniform_real_distribution<float> value(-8.0f, 8.0f);
    std::vector<std::pair<int, int>> shapes; // rows, columns
    for (int rows = 2; rows <= 14; ++rows) {
        for (int columns = 2; columns <= 20; ++columns) {
            shapes.emplace_back(rows, columns);
        }
    }
    shapes.emplace_back(37, 301);
    shapes.emplace_back(302, 9);
    for (const auto& [rows, columns] : shapes) {
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
        const int stride = columns + 3;
        std::vector<float> plain(std::size_t(stride) * std::size_t(rows + 2));
        for (float& s : plain) {
            s = value(random);
        }
        std::vector<float> rhs(plain.size());
        for (float& s : rhs) {
            s = value(random);
        }
        std::vector<float> wave = plain;
        const std::vector<float> start = plain;
        // The rectangle starts one row and one column into the buffer.
        const std::ptrdiff_t offset = stride + 1;
        const LevelRectangle<float> a{plain.data() + offset, stride, rows, columns, true, true};
        const LevelRectangle<float> b{wave.data() + offset, stride, rows, columns, true, true};
        const LevelRectangle<const float> f{rhs.data() + offset, stride, rows, columns, true, true};
        orv::detail::relaxMiddleRowsInOrder(a, f, 1, rows - 1);
        orv::detail::relaxMiddleRowsWavefront(b, f, 1, rows - 1);
        ASSERT_EQ(std::memcmp(plain.data(), wave.data(), plain.size() * sizeof(float)), 0);
        if (rows > 2) {
            EXPECT_NE(plain, start);
        }
        for (std::size_t i = 0; i < plain.size(); ++i) {
            const int y = int(i) / stride - 1;
            const int x = int(i) % stride - 1;
            if (y < 1 || y >= rows - 1 || x < 0 || x >= columns) {
                ASSERT_EQ(wave[i], start[i]) << "outside sample " << x << ", " << y;
            }
        }
    }
}

} // namespace
