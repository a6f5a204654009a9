// The team-produced, in-order-consumed rows behind the document reader's fixed-order sums.

#include "image/orderedSum.h"

#include <atomic>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// blockRows must not be 0, since the test divides by it; ahead counts blocks, not rows.
struct Case {
    int rows;
    int blockRows;
    int ahead;
    bool team;
};

class ProduceConsume : public ::testing::TestWithParam<Case> {};

TEST_P(ProduceConsume, EveryBlockIsConsumedOnceInOrderAfterAllItsRowsAndNoRowRunsTooFarAhead)
{
    const Case c = GetParam();
    // A negative row count must not reach size_t, where it would turn into a huge size; such a
    // case expects no rows at all.
    std::vector<std::atomic<int>> produced(std::size_t(c.rows > 0 ? c.rows : 0));
    std::vector<std::pair<int, int>> blocks;
    // Atomic because the row callback may run on several threads. blocks and complete are plain,
    // so the test relies on block callbacks that never overlap.
    std::atomic<int> consumedBlocks{0};
    std::atomic<bool> withinReach{true};
    bool complete = true;
    orv::produceRowsConsumeInOrder(
        c.rows, c.blockRows, c.ahead, c.team,
        [&](int y) {
            // With 32 rows per block and ahead 2, rows 0 to 63 may run before the first block is
            // consumed; row 64 belongs to block 2 and has to wait.
            if (y / c.blockRows >= consumedBlocks.load() + c.ahead) {
                withinReach = false;
            }
            produced[std::size_t(y)].fetch_add(1);
        },
        [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                complete = complete && produced[std::size_t(y)].load() == 1;
            }
            blocks.emplace_back(y0, y1);
            // Counted before the callback returns, so a row that is released by this return
            // already sees the new count.
            consumedBlocks.fetch_add(1);
        });
    EXPECT_TRUE(complete) << "a block was consumed before all its rows were produced";
    EXPECT_TRUE(withinReach) << "a row was produced more than " << c.ahead << " blocks ahead";
    // The blocks must cover the rows without gap or overlap, but the last may be short: 33 rows in
    // blocks of 32 pass as 0 to 32 and 32 to 33.
    int next = 0;
    for (const auto& [y0, y1] : blocks) {
        EXPECT_EQ(y0, next);
        EXPECT_GT(y1, y0);
        EXPECT_LE(y1 - y0, c.blockRows);
        next = y1;
    }
    EXPECT_EQ(next, c.rows > 0 ? c.rows : 0);
    for (const std::atomic<int>& p : produced) {
        EXPECT_EQ(p.load(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(RowsAndBlocks, ProduceConsume,
                         ::testing::Values(Case{0, 32, 8, true}, Case{1, 32, 8, true}, Case{31, 32, 1, true},
                                           Case{32, 32, 2, true}, Case{33, 32, 1, true},
                                           Case{1000, 32, 8, true}, Case{1000, 3, 1, true},
                                           Case{1000, 7, 2, false}, Case{-5, 32, 8, true}));

// The point of the helper: a sum in row order that equals the one of a plain loop, whatever the team.
TEST(ProduceConsume, ASumInRowOrderEqualsThePlainLoop)
{
    // 517 rows are 16 blocks of 32 and a rest of 5, so the sum also crosses a short last block.
    constexpr int kRows = 517;
    constexpr int kColumns = 301;
    std::vector<double> values(std::size_t(kRows) * kColumns);
    double plain = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        // terms of very different sizes, so that another order gives another sum
        const double v = double((i * 2654435761u) % 1000003u) * (i % 7 == 0 ? 1e8 : 1e-3);
        plain += v;
        values[i] = v;
    }
    std::vector<double> copied(values.size());
    double sum = 0.0;
    orv::produceRowsConsumeInOrder(
        kRows, 32, 2, true,
        [&](int y) {
            for (int x = 0; x < kColumns; ++x) {
                copied[std::size_t(y) * kColumns + std::size_t(x)] =
                    values[std::size_t(y) * kColumns + std::size_t(x)];
            }
        },
        [&](int y0, int y1) {
            for (std::size_t i = std::size_t(y0) * kColumns; i < std::size_t(y1) * kColumns; ++i) {
                sum += copied[i];
            }
        });
    EXPECT_EQ(sum, plain);
}

} // namespace
