#pragma once

#include <exception>
#include <string>

/// The program's exception: a message text and nothing else.
///
/// Thrown by value and caught, like every std::exception, at the top of the dialog run and of the
/// render. Messages shown to the user are translated by the thrower (gettext) before construction;
/// precondition messages name the function first ("orv::meanOf(): empty range").
///
/// Thread contract: an instance is immutable after construction, so a copy may be read on any thread.
class OrvException : public std::exception {
    std::string message;

public:
    /// Builds the exception from its message; the text is copied.
    explicit OrvException(std::string message);

    ~OrvException() override;

    /// The message given to the constructor, NUL-terminated. The pointer stays valid as long as
    /// this object lives; a copy holds its own text.
    const char* what() const noexcept override;
};
