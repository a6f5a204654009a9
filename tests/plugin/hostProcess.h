#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace hosttest {

/// What a program run ended with.
struct ProcessResult {
    int exitStatus = -1; ///< the exit status, or -1 when it was killed by a signal
    bool timedOut = false;
    std::string out; ///< everything it wrote to standard output
    std::string err; ///< and to standard error
};

/// Runs `argv` (argv[0] searched in PATH) with the environment of this process plus `environment`
/// ("NAME=value", replacing a variable of the same name), standard input from /dev/null. While it
/// runs, `whileRunning` (when given) is called about every 50 ms with its process id. A program still
/// running after `timeoutSeconds` is killed and reported as timed out.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         double timeoutSeconds, const std::function<void(pid_t)>& whileRunning = {});

} // namespace hosttest
