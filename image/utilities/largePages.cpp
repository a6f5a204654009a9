#include "image/utilities/largePages.h"

#include <sys/mman.h>

#include <cstdint>

namespace orv {

void adviseLargePages(void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLargePage = std::uintptr_t(2) << 20;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t start = (at + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t end = (at + bytes) & ~(kLargePage - 1);
    if (data == nullptr || end < start + 2 * kLargePage) {
        return;
    }
    // Only a hint: where the system refuses it, the buffer simply keeps its small pages.
    (void)::madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

} // namespace orv
