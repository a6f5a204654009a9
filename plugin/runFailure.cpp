/*
 * Rethrows the stored exception so that the catch clauses can sort it by type into a result code.
 */
#include "plugin/runFailure.h"

#include <limits>
#include <new>

#include "platform/hostapi/HostApi.h"

std::int16_t failureCode(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return kResultOutOfMemory;
    } catch (const HostRefusal& refusal) {
        // 0 or a code the cast would change, such as 40000, falls out of the try to bad
        // parameters.
        if (refusal.hostCode != 0 && refusal.hostCode >= std::numeric_limits<std::int16_t>::min() &&
            refusal.hostCode <= std::numeric_limits<std::int16_t>::max()) {
            return static_cast<std::int16_t>(refusal.hostCode);
        }
    } catch (...) {
    }
    return kResultBadParameters;
}
