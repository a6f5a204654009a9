#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace hosttest {

/// Whether these tests run under AddressSanitizer: they then render smaller or fewer pictures.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

/// A private home folder for programs started by a test: its preferences file says what to render.
/// Removed with everything in it.
class PrivateHome {
public:
    /// A fresh folder under the temporary folder, named after this process and `name`.
    explicit PrivateHome(const std::string& name);
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

    /// Replaces the preferences file by `json`.
    void preferences(const std::string& json) const;
    /// HOME and XDG_CACHE_HOME for a program that is to use this folder.
    std::vector<std::string> environment() const;

    std::filesystem::path root;
};

/// A preferences file that loads its settings, with `active` the active operator and `options` (pairs
/// of the document options, or empty) before it.
std::string operatorPreferences(const std::string& active, const std::string& options = "");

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
