/*
 * Swaps the stored action atomically, then switches lcms2's global error handler to match it.
 */
#include <atomic>
#include <cstdio>

#include "lcms.h"

namespace {

std::atomic<int> currentAction{LCMS_ERROR_SHOW};

void printError(cmsContext, cmsUInt32Number code, const char* text)
{
    std::fprintf(stderr, "lcms: error %u: %s\n", static_cast<unsigned>(code), text ? text : "");
}

} // namespace

int cmsErrorAction(int action)
{
    const int previous = currentAction.exchange(action);
    // A null handler restores lcms2's default, which discards reports; any value but
    // LCMS_ERROR_IGNORE, even an unknown one, prints.
    cmsSetLogErrorHandler(action == LCMS_ERROR_IGNORE ? nullptr : printError);
    return previous;
}
