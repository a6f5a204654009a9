#include "platform/processorCount.h"

#include <sched.h>
#include <unistd.h>

namespace orv::platform {

namespace {

// Large enough for any machine this runs on; the kernel rejects a set smaller than its own.
constexpr int kMaxProcessors = 8192;

} // namespace

unsigned processorCount()
{
    int count = 0;
    cpu_set_t* set = CPU_ALLOC(kMaxProcessors);
    if (set) {
        const size_t setSize = CPU_ALLOC_SIZE(kMaxProcessors);
        CPU_ZERO_S(setSize, set);
        if (sched_getaffinity(0, setSize, set) == 0) {
            count = CPU_COUNT_S(setSize, set);
        }
        CPU_FREE(set);
    }
    if (count < 1) {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? static_cast<int>(online) : 1;
    }
    return static_cast<unsigned>(count);
}

} // namespace orv::platform
