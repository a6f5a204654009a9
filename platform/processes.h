#pragma once

#include <string>
#include <vector>

namespace orv::platform {

/// Exit status reported when a program cannot be started (as a POSIX shell reports it).
constexpr int kCannotStart = 127;

/// Runs a program with the given argument vector and waits for it to end.
///
/// argv[0] names the program: a name with a "/" is used as a path, a bare name is searched in PATH.
/// Each element reaches the program as one argument, unchanged; no shell is involved, so no
/// character has a meaning of its own. The program inherits the environment and the standard
/// streams.
///
/// @returns the program's exit status (0 to 255); kCannotStart when it could not be started;
///          128 + the signal number when a signal ended it; -1 when argv is empty or the wait failed
///          (for example when the process ignores SIGCHLD).
///
/// Safe on any thread; blocks the caller until the program ends.
int runProgram(const std::vector<std::string>& argv);

/// Runs a program like runProgram() with its standard output and error going to /dev/null: for helper
/// programs whose chatter means nothing to the user (the caller reports the outcome itself).
///
/// @returns as runProgram().
int runProgramQuietly(const std::vector<std::string>& argv);

/// Runs a program like runProgram() with its standard output connected to a pipe, and appends
/// everything it writes there to output, read in chunks of at most chunkSize bytes until end of
/// file, before waiting for it to end. Standard input and error are inherited.
///
/// @returns as runProgram(); -1 also when the pipe cannot be made or chunkSize is 0. Output read
///          before a failure stays appended.
int runProgramReadingOutput(const std::vector<std::string>& argv, std::string& output, std::size_t chunkSize);

/// Starts a program like runProgram() without waiting for it; a detached thread collects its exit
/// so that no zombie process remains.
///
/// @returns 0 when the program started, else the error number of the failed start (-1 for an
///          empty argv).
///
/// Safe on any thread.
int startProgram(const std::vector<std::string>& argv);

} // namespace orv::platform
