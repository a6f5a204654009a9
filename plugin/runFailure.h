#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "image/utilities/OrvException.h"

/// A host transfer that failed: the host's code travels with the message, so the run can end with it.
class HostRefusal : public OrvException {
public:
    HostRefusal(const std::string& message, std::int32_t code) : OrvException(message), hostCode(code) {}
    std::int32_t hostCode;
};

/// The result code a run that broke off with `failure` leaves in the result cell: out of memory as such,
/// a refusal of the host with the host's own code when it is a non-zero 16-bit value, anything else as
/// bad parameters. Never 0: the host would take the untouched document for the result. Any thread.
std::int16_t failureCode(const std::exception_ptr& failure);
