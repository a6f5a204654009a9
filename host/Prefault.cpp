#include "host/Prefault.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

namespace nimbrel::host {

void mapIn(void* data, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t start = (at + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t end = (at + bytes) & ~(kPage - 1);
    constexpr std::uintptr_t kSlice = std::uintptr_t(16) << 20;
    if (end <= start + kSlice) {
        return; // small: not worth threads
    }
    const std::uintptr_t slices = (end - start + kSlice - 1) / kSlice;
    // Beyond a few threads they only wait for each other in the system's page allocator.
    const unsigned threads = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
    auto work = [&](unsigned t) {
        for (std::uintptr_t s = t; s < slices; s += threads) {
            const std::uintptr_t from = start + s * kSlice;
            (void)::madvise(reinterpret_cast<void*>(from), std::min(kSlice, end - from), MADV_POPULATE_WRITE);
        }
    };
    std::vector<std::thread> team;
    try {
        team.reserve(threads);
        for (unsigned t = 1; t < threads; ++t) {
            team.emplace_back(work, t);
        }
    } catch (const std::exception&) {
        // fewer threads (or none to be had): the others' slices stay to fault in on use
    }
    work(0);
    for (std::thread& t : team) {
        t.join();
    }
#else
    (void)data;
    (void)bytes;
#endif
}

void releaseInParallel(std::initializer_list<std::vector<unsigned char>*> buffers)
{
#ifdef MADV_DONTNEED
    constexpr std::uintptr_t kPage = 4096;
    constexpr std::uintptr_t kSlice = std::uintptr_t(16) << 20;
    std::vector<std::pair<std::uintptr_t, std::uintptr_t>> slices; // [from, to) of whole pages
    for (const std::vector<unsigned char>* v : buffers) {
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(v->data());
        const std::uintptr_t start = (at + kPage - 1) & ~(kPage - 1);
        const std::uintptr_t end = (at + v->capacity()) & ~(kPage - 1);
        if (end <= start + kSlice) {
            continue; // small: freed as it is
        }
        for (std::uintptr_t from = start; from < end; from += kSlice) {
            slices.emplace_back(from, std::min(from + kSlice, end));
        }
    }
    // Beyond a few threads they only wait for each other in the system's page allocator.
    const unsigned threads = unsigned(std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1,
                                                              std::clamp<std::size_t>(slices.size(), 1, 4)));
    auto work = [&](unsigned t) {
        for (std::size_t s = t; s < slices.size(); s += threads) {
            (void)::madvise(reinterpret_cast<void*>(slices[s].first), slices[s].second - slices[s].first,
                            MADV_DONTNEED);
        }
    };
    std::vector<std::thread> team;
    try {
        for (unsigned t = 1; t < threads && !slices.empty(); ++t) {
            team.emplace_back(work, t);
        }
    } catch (const std::exception&) {
        // fewer threads: the others' slices go with the buffers below
    }
    if (!slices.empty()) {
        work(0);
    }
    for (std::thread& t : team) {
        t.join();
    }
#endif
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
