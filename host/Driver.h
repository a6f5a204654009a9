#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "host/Session.h"

namespace nimbrel::host {

/// The plug-in broke the protocol in a way the host cannot go on from (it kept asking for buffers).
class ProtocolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// How many Continue calls the host makes before it gives up on a plug-in that keeps asking.
constexpr int kMaxContinues = 1000;

/// Runs one filter invocation in the real host's order: Parameters, Prepare, Start, then Continue
/// while the plug-in asks for buffers (input, output or mask rectangle non-empty by the 32-bit rule;
/// input buffers are filled as advanceState would fill them), then Finish. The result cell is 0 before
/// every call; the run stops at the first non-zero result, which it returns (Finish is not called
/// then). Returns 0 when every selector succeeded. Throws ProtocolError after kMaxContinues Continues.
std::int16_t runFilter(Session& session, PluginMainProc entry);

/// Calls About (selector 0) with an about record; returns the result.
std::int16_t runAbout(Session& session, PluginMainProc entry);

/// Exit statuses of nimbrel-host.
enum ExitStatus {
    kExitDone = 0,          ///< result 0: the output was written
    kExitHostError = 1,     ///< bad command line, unreadable input, unwritable output, no plug-in, no display
    kExitCancelled = 2,     ///< result -128: the user cancelled
    kExitOutOfMemory = 3,   ///< result -108
    kExitBadParameters = 4, ///< result -30100
    kExitOtherResult = 5    ///< any other non-zero result
};

/// The exit status for a filter's result code.
int exitStatusFor(std::int16_t result);

/// What a non-zero result means, in the user's words: "cancelled by the user", "out of memory",
/// "bad parameters (the filter had no data block)", or "the filter ended with result code N".
std::string resultMeaning(std::int16_t result);

} // namespace nimbrel::host
