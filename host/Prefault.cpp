#include "host/Prefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <thread>

#include "host/ThreadParts.h"

namespace nimbrel::host {

namespace {

constexpr std::uintptr_t kPage = 4096;
// One system call per slice of 16 MB rather than one fault per page.
constexpr std::uintptr_t kSlice = std::uintptr_t(16) << 20;

/// [from, to) of the whole pages inside a buffer.
struct PageRange {
    std::uintptr_t from;
    std::uintptr_t to;
};

PageRange wholePages(const void* data, std::size_t bytes)
{
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    return {(at + kPage - 1) & ~(kPage - 1), (at + bytes) & ~(kPage - 1)};
}

/// Gives the system `advice` for the ranges longer than a slice, slice by slice on a few threads at
/// once; shorter ones are left as they are. Only advice: what the system refuses stays as it was.
void adviseInParallel(const std::vector<PageRange>& ranges, int advice)
{
    std::vector<PageRange> slices;
    for (const PageRange& r : ranges) {
        if (r.to <= r.from + kSlice) {
            continue; // small: not worth threads
        }
        for (std::uintptr_t from = r.from; from < r.to; from += kSlice) {
            slices.push_back({from, std::min(from + kSlice, r.to)});
        }
    }
    if (slices.empty()) {
        return;
    }
    // Beyond a few threads they only wait for each other in the system's page allocator.
    const std::size_t threads = std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                        std::min<std::size_t>(4, slices.size()));
    runParts(threads, [&](std::size_t t) {
        for (std::size_t s = t; s < slices.size(); s += threads) {
            (void)::madvise(reinterpret_cast<void*>(slices[s].from), slices[s].to - slices[s].from, advice);
        }
    });
}

} // namespace

void mapIn(void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    adviseInParallel({wholePages(data, bytes)}, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void releaseInParallel(std::initializer_list<std::vector<unsigned char>*> buffers)
{
    std::vector<PageRange> ranges;
    for (const std::vector<unsigned char>* v : buffers) {
        ranges.push_back(wholePages(v->data(), v->capacity()));
    }
    adviseInParallel(ranges, MADV_DONTNEED);
    for (std::vector<unsigned char>* v : buffers) {
        std::vector<unsigned char>().swap(*v);
    }
}

void growMappedIn(std::vector<unsigned char>& v, std::size_t n)
{
    if (n > v.capacity()) {
        std::vector<unsigned char>().swap(v);
        v.reserve(n);
        mapIn(v.data(), n);
    }
}

void assignZeros(std::vector<unsigned char>& v, std::size_t n)
{
    growMappedIn(v, n);
    v.assign(n, 0);
}

} // namespace nimbrel::host
