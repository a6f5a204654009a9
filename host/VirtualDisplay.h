#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace nimbrel::host {

/// A failure to reach or start an X display, with a message in the user's words.
class DisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A private virtual X server (Debian's Xvfb) for runs without a usable display.
///
/// `start()` runs `Xvfb -displayfd FD -nolisten tcp -noreset -auth FILE -screen 0 1280x1024x24`
/// (found along PATH, started with vfork and exec and an argument vector): the server picks a free display
/// number itself and reports it on the pipe once it accepts clients. FILE is a fresh authority file with a
/// random cookie in a private temporary folder. The process's DISPLAY and XAUTHORITY then name the
/// server; the destructor stops the server, removes the folder and restores both variables. The server
/// also gets SIGTERM when this process dies without the destructor (a crash, abort, exit or kill). The
/// folder, $TMPDIR/nimbrel-host-PID-XXXXXX, is removed on the signals SignalCleanup handles; one left by
/// a process that is gone (SIGKILL) is removed by the next start().
///
/// Not thread-safe: start and stop it on the main thread, before and after loading the plug-in.
class VirtualDisplay {
public:
    /// True when DISPLAY is set and an X connection to it can be opened. The first such connection is
    /// kept open until the process ends, so that the server does not reset before the plug-in connects.
    static bool displayUsable();

    /// Starts the server and points this process at it. Throws DisplayError when Xvfb is missing,
    /// exits or does not come up within 20 seconds.
    static std::unique_ptr<VirtualDisplay> start();

    /// start() in two halves, so that the server can come up while the program does other work:
    /// launch() starts it (throwing DisplayError when Xvfb is missing or cannot be started), and
    /// waitReady() waits for it and points this process at it (throwing DisplayError, the server
    /// stopped, when it exits or does not come up). A display that is never waited for is only
    /// stopped by its destructor.
    static std::unique_ptr<VirtualDisplay> launch();
    void waitReady();

    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    /// Tells the server to stop without waiting for it, so that it winds down while the program does its
    /// last work; the destructor then waits for it. Nothing may use the display afterwards.
    void requestStop();

    /// The display name, such as ":3".
    const std::string& name() const { return name_; }

private:
    VirtualDisplay() = default;
    void stop();

    pid_t pid_ = -1;
    bool stopRequested_ = false;
    int readyPipe_ = -1; ///< the pipe the server reports its display number on, until waitReady()
    std::string folder_;
    int cleanupSlots_[3] = {-1, -1, -1}; // the folder, its authority file and its log
    std::string name_;
    std::optional<std::string> oldDisplay_;
    std::optional<std::string> oldAuthority_;
};

} // namespace nimbrel::host
