#pragma once

#include <string>

namespace nimbrel::host {

/// Files and folders that must not outlive an interrupted run: the temporary output, the private
/// display's folder. Once `install()` has run, SIGINT, SIGTERM, SIGHUP and SIGABRT (a plug-in that
/// aborts) remove every registered path (files first, then folders), and the process then ends by the
/// same signal with its default action. A signal the process ignored when it started (`nohup`) stays
/// ignored.
///
/// Paths are kept in a fixed table of kSlots entries so that the handler needs no allocation. `add` and
/// `remove` may be called from any thread; they are async-signal-safe with respect to the handler.
class SignalCleanup {
public:
    static constexpr int kSlots = 16;

    static void install();

    /// Registers `path` (a folder when `folder`); returns its slot, or -1 when the table is full or the
    /// path too long (the path is then simply not cleaned up on a signal).
    static int add(const std::string& path, bool folder);
    /// Forgets a slot from `add` (after the path was renamed or removed); -1 is ignored.
    static void remove(int slot);
};

/// Removes a registered path's slot when it goes out of scope.
class CleanupSlot {
public:
    CleanupSlot(const std::string& path, bool folder) : slot_(SignalCleanup::add(path, folder)) {}
    ~CleanupSlot() { release(); }
    CleanupSlot(const CleanupSlot&) = delete;
    CleanupSlot& operator=(const CleanupSlot&) = delete;
    void release()
    {
        SignalCleanup::remove(slot_);
        slot_ = -1;
    }

private:
    int slot_;
};

} // namespace nimbrel::host
