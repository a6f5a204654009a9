/*
 * Formats printf-style messages and passes them to one process-wide handler. Error and Warning
 * pack their arguments for ErrorHandlerV, which drops levels below gErrorIgnoreLevel, formats the
 * rest and calls the current handler.
 */
#include "TError.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

Int_t gErrorIgnoreLevel = kUnset;

namespace {

// Atomic, so one thread can swap the handler while another reports; never null, since
// SetErrorHandler turns null into the default.
std::atomic<ErrorHandlerFunc_t> currentHandler{&DefaultErrorHandler};

const char* levelName(Int_t level)
{
    if (level >= kError) {
        return "Error";
    }
    if (level >= kWarning) {
        return "Warning";
    }
    return "Info";
}

} // namespace

ErrorHandlerFunc_t SetErrorHandler(ErrorHandlerFunc_t handler)
{
    return currentHandler.exchange(handler ? handler : &DefaultErrorHandler);
}

ErrorHandlerFunc_t GetErrorHandler()
{
    return currentHandler.load();
}

void DefaultErrorHandler(Int_t level, Bool_t, const char* location, const char* msg)
{
    // Built whole first, so that the line goes out in a single fputs call.
    std::string line = std::string(levelName(level)) + " in <" + (location ? location : "") +
                       ">: " + (msg ? msg : "") + "\n";
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
}

void ErrorHandlerV(Int_t level, const char* location, const char* msgfmt, va_list ap)
{
    if (level < gErrorIgnoreLevel) {
        return;
    }
    // Measuring uses up a va_list, so it works on a copy and ap stays usable for the real
    // formatting.
    va_list copy;
    va_copy(copy, ap);
    const int length = std::vsnprintf(nullptr, 0, msgfmt, copy);
    va_end(copy);
    // The extra byte holds the terminator; a negative length, meaning failure, leaves just that
    // byte and so an empty message.
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), msgfmt, ap);
    currentHandler.load()(level, kFALSE, location, text.data());
}

void Error(const char* location, const char* msgfmt, ...)
{
    va_list ap;
    va_start(ap, msgfmt);
    ErrorHandlerV(kError, location, msgfmt, ap);
    va_end(ap);
}

void Warning(const char* location, const char* msgfmt, ...)
{
    va_list ap;
    va_start(ap, msgfmt);
    ErrorHandlerV(kWarning, location, msgfmt, ap);
    va_end(ap);
}
