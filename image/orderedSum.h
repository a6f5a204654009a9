#pragma once

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#ifdef _OPENMP
#include <omp.h>
#endif

namespace orv {

/// Runs produce(y) for every row y in [0, rows) on a thread team (`team` false: on this thread alone)
/// and consume(y0, y1) for consecutive blocks of `blockRows` rows, in row order, on one member, each
/// block as soon as all its rows are produced. While that member adds up a block, the others produce
/// the next ones, so a sum whose order is fixed (one double added after another) costs little more
/// than its own additions. Rows are produced at most `aheadBlocks` blocks past the block being
/// consumed, so that their terms can live in a ring of that many blocks.
///
/// The members never wait for one another at a barrier, only for rows still being produced: a member
/// that the system deschedules holds up nobody but the consumer, and only for the row in its hands.
/// produce(y) for later blocks runs concurrently with consume of an earlier one: they must touch
/// different data. Neither may throw.
///
/// Host thread, outside a parallel region.
template <class Produce, class Consume>
void produceRowsConsumeInOrder(int rows, int blockRows, int aheadBlocks, bool team, Produce produce,
                               Consume consume)
{
    if (rows <= 0) {
        return;
    }
    const int blocks = (rows + blockRows - 1) / blockRows;
    std::vector<std::atomic<int>> finished(static_cast<std::size_t>(blocks)); // rows produced per block
    std::atomic<int> nextRow{0};
    std::atomic<int> consumed{0}; // blocks consumed
    constexpr int kWait = -2;
    constexpr int kNone = -1;
    // The next row, when its block is within reach of the consumer; kWait when it is not yet.
    auto take = [&]() -> int {
        int y = nextRow.load(std::memory_order_relaxed);
        while (y < rows) {
            if (y / blockRows >= consumed.load(std::memory_order_acquire) + aheadBlocks) {
                return kWait;
            }
            if (nextRow.compare_exchange_weak(y, y + 1, std::memory_order_relaxed)) {
                return y;
            }
        }
        return kNone;
    };
    auto make = [&](int y) {
        produce(y);
        finished[static_cast<std::size_t>(y / blockRows)].fetch_add(1, std::memory_order_release);
    };
#pragma omp parallel if (team) default(none)                                                                 \
    shared(rows, blockRows, blocks, finished, consumed, take, make, consume)
    {
#ifdef _OPENMP
        const bool consumer = omp_get_thread_num() == 0;
#else
        const bool consumer = true;
#endif
        if (consumer) {
            for (int b = 0; b < blocks; ++b) {
                const int y0 = b * blockRows;
                const int y1 = std::min(rows, y0 + blockRows);
                // Rows of this block still being made elsewhere: lend a hand with the next ones.
                while (finished[static_cast<std::size_t>(b)].load(std::memory_order_acquire) < y1 - y0) {
                    const int y = take();
                    if (y >= 0) {
                        make(y);
                    } else {
                        std::this_thread::yield();
                    }
                }
                consume(y0, y1);
                consumed.store(b + 1, std::memory_order_release);
            }
        } else {
            for (int y = take(); y != kNone; y = take()) {
                if (y >= 0) {
                    make(y);
                } else {
                    std::this_thread::yield();
                }
            }
        }
    }
}

} // namespace orv
