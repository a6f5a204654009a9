#pragma once

#include <algorithm>

namespace orv {

/// Runs produce(y) for every row y in [0, rows) on a thread team (`team` false: on this thread) and
/// consume(y0, y1) for consecutive blocks of `blockRows` rows in row order on one thread at a time, each
/// block once all its rows are produced. While one member consumes a block, the others produce the
/// next, so a sum whose order is fixed (one double added after another) costs little more than its
/// own additions. produce(y) for one block may run concurrently with consume of the block before:
/// they must touch different data. Neither may throw.
///
/// Host thread, outside a parallel region.
template <class Produce, class Consume>
void produceRowsConsumeInOrder(int rows, int blockRows, bool team, Produce produce, Consume consume)
{
    if (rows <= 0) {
        return;
    }
    const int blocks = (rows + blockRows - 1) / blockRows;
#pragma omp parallel if (team) default(none) shared(rows, blockRows, blocks, produce, consume)
    for (int b = 0; b <= blocks; ++b) {
        // The block before is complete: the barrier that ended the last worksharing loop saw it done.
        // The member that takes this joins the loop below when it has finished.
#pragma omp single nowait
        if (b > 0) {
            consume((b - 1) * blockRows, std::min(rows, b * blockRows));
        }
        const int y1 = b < blocks ? std::min(rows, (b + 1) * blockRows) : 0;
#pragma omp for schedule(dynamic, 1)
        for (int y = b * blockRows; y < y1; ++y) {
            produce(y);
        }
    }
}

} // namespace orv
