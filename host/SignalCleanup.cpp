/*
 * Deletes registered paths when a signal ends the process, then lets that same signal kill it.
 * Paths sit in a fixed global table shared by the callers and the handler. A slot goes from free
 * through filling to active, and the handler looks only at active slots, so it does not pick up a
 * path that is still being copied in.
 */
#include "host/SignalCleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace nimbrel::host {

namespace {

enum SlotState { kFree = 0, kFilling = 1, kActive = 2 };

struct Slot {
    std::atomic<int> state{kFree};
    bool folder = false;
    char path[PATH_MAX] = {};
};

Slot gSlots[SignalCleanup::kSlots];

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGABRT};

void removeAll(bool folders)
{
    for (Slot& s : gSlots) {
        if (s.state.load() == kActive && s.folder == folders) {
            if (folders) {
                ::rmdir(s.path);
            } else {
                ::unlink(s.path);
            }
        }
    }
}

void onSignal(int signal)
{
    // Files go first because rmdir succeeds only on an empty folder.
    removeAll(false);
    removeAll(true);
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    ::sigaction(signal, &plain, nullptr);
    // The signal is blocked while its handler runs, so without unblocking it the raise below would
    // stay pending.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
}

} // namespace

void SignalCleanup::install()
{
    for (const int signal : kSignals) {
        struct sigaction old {};
        if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) {
            continue;
        }
        struct sigaction action {};
        action.sa_handler = &onSignal;
        sigemptyset(&action.sa_mask);
        // Blocking the other handled signals keeps a second one from interrupting the sweep.
        for (const int other : kSignals) {
            sigaddset(&action.sa_mask, other);
        }
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

int SignalCleanup::add(const std::string& path, bool folder)
{
    // A length equal to the array size is refused too, as the terminating zero needs a byte.
    if (path.size() >= sizeof gSlots[0].path) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        int expected = kFree;
        if (gSlots[i].state.compare_exchange_strong(expected, kFilling)) {
            std::memcpy(gSlots[i].path, path.c_str(), path.size() + 1);
            gSlots[i].folder = folder;
            gSlots[i].state.store(kActive);
            return i;
        }
    }
    return -1;
}

void SignalCleanup::remove(int slot)
{
    if (slot >= 0 && slot < kSlots) {
        gSlots[slot].state.store(kFree);
    }
}

} // namespace nimbrel::host
