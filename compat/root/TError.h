#pragma once

#include <cstdarg>

#include "Rtypes.h"

/// Message levels: a message is passed on when its level is at least gErrorIgnoreLevel.
constexpr Int_t kUnset = -1;
constexpr Int_t kPrint = 0;
constexpr Int_t kInfo = 1000;
constexpr Int_t kWarning = 2000;
constexpr Int_t kError = 3000;

/// Receives every message that passes the ignore level: the level, whether the caller asks to abort
/// (never, in this layer), where it comes from ("TPad::Range") and the formatted text.
typedef void (*ErrorHandlerFunc_t)(Int_t level, Bool_t abort, const char* location, const char* msg);

/// Messages below this level are dropped before they reach the handler. kUnset passes everything.
/// Written on the host thread only.
extern Int_t gErrorIgnoreLevel;

/// Installs handler (null restores the default) and returns the previous one. Host thread only.
ErrorHandlerFunc_t SetErrorHandler(ErrorHandlerFunc_t handler);
/// The handler in use.
ErrorHandlerFunc_t GetErrorHandler();
/// Writes "Error in <location>: msg" (or "Warning in", "Info in") and a newline to stderr in one
/// write, so lines from different threads do not interleave.
void DefaultErrorHandler(Int_t level, Bool_t abort, const char* location, const char* msg);

/// Formats the message printf-style and hands it to the handler. Safe on any thread; a custom
/// handler must be safe where it is reached.
void Error(const char* location, const char* msgfmt, ...) __attribute__((format(printf, 2, 3)));
/// Like Error, at level kWarning.
void Warning(const char* location, const char* msgfmt, ...) __attribute__((format(printf, 2, 3)));

/// The common form behind Error and Warning (and TObject's members of the same names).
void ErrorHandlerV(Int_t level, const char* location, const char* msgfmt, va_list ap);
