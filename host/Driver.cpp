/*
 * Drives a plug-in through its selectors in a fixed order and translates its final result code
 * into an exit status or a message. The Session makes each call and holds the buffer requests,
 * which are looked at again after every successful Continue to decide whether another is due. The
 * first non-zero result ends the run at once, without Finish.
 */
#include "host/Driver.h"

namespace nimbrel::host {

std::int16_t runFilter(Session& session, PluginMainProc entry)
{
    for (std::int16_t selector :
         {std::int16_t(kSelectorParameters), std::int16_t(kSelectorPrepare), std::int16_t(kSelectorStart)}) {
        const std::int16_t result = session.call(entry, selector);
        if (result != 0) {
            return result;
        }
    }
    int continues = 0;
    while (session.buffersAsked()) {
        // Tested before the call, so exactly kMaxContinues calls are allowed: a plug-in that stops
        // asking after the last of them still reaches Finish.
        if (continues == kMaxContinues) {
            throw ProtocolError("the plug-in kept asking for buffers after " + std::to_string(kMaxContinues) +
                                " Continue calls");
        }
        // An output request is only logged, and the Continue call still follows.
        if (Rect32 out = session.outRect(); out.bottom > out.top && out.right > out.left) {
            session.log().add("protocol", "output buffer asked for (" + rectText(out) + "): not provided");
        }
        // The input buffer the plug-in asked for, as advanceState would fill it.
        session.provideInput();
        const std::int16_t result = session.call(entry, kSelectorContinue);
        ++continues;
        if (result != 0) {
            return result;
        }
    }
    return session.call(entry, kSelectorFinish);
}

std::int16_t runAbout(Session& session, PluginMainProc entry)
{
    return session.call(entry, kSelectorAbout);
}

int exitStatusFor(std::int16_t result)
{
    // kExitHostError has no case because it does not stem from a plug-in result.
    switch (result) {
    case kResultNoError:
        return kExitDone;
    case kResultUserCancelled:
        return kExitCancelled;
    case kResultOutOfMemory:
        return kExitOutOfMemory;
    case kResultBadParameters:
        return kExitBadParameters;
    default:
        return kExitOtherResult;
    }
}

std::string resultMeaning(std::int16_t result)
{
    // Zero has no case and would read as "result code 0", so this is meant for non-zero results.
    switch (result) {
    case kResultUserCancelled:
        return "cancelled by the user";
    case kResultOutOfMemory:
        return "the filter ran out of memory";
    case kResultBadParameters:
        return "the filter reported bad parameters";
    default:
        return "the filter ended with result code " + std::to_string(result);
    }
}

} // namespace nimbrel::host
