#include "image/utilities/OrvException.h"

#include <utility>

OrvException::OrvException(std::string message) : message(std::move(message)) {}

// Defined here so that the class's virtual table has one home.
OrvException::~OrvException() = default;

const char* OrvException::what() const noexcept
{
    return message.c_str();
}
