#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/hostapi/HostApi.h"

namespace nimbrel::host {

/// What a handle was made for: a block the plug-in asked for, or a descriptor the host made.
enum class HandleKind { Block, Descriptor };

/// The memory behind the handle procedures. Blocks never move, so every lock returns the same
/// pointer; an unlock without a lock is accepted (the lock count stays at 0). A disposed handle stays
/// known as dead, so disposing or locking it again is recorded as a misuse instead of touching freed
/// memory; so is any pointer the table never made.
///
/// Faults for tests: `failNewOnCall(n)` makes the n-th `newProc` call from now on (1 = the next one)
/// return null; `failLockOnCall(n)` likewise for `lockProc`.
///
/// Thread-safe.
class HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable&) = delete;
    HandleTable& operator=(const HandleTable&) = delete;

    /// The four procedures of the interface, as the plug-in calls them (counted, faults applied).
    Handle newProc(std::int32_t size);
    void disposeProc(Handle handle);
    char* lockProc(Handle handle, std::uint8_t moveHigh);
    void unlockProc(Handle handle);

    /// A handle the host makes for itself (a descriptor): not counted as a `newProc` call and never
    /// failed by a fault. Its bytes are `bytes`.
    Handle create(HandleKind kind, const std::vector<char>& bytes);

    void failNewOnCall(int n);
    void failLockOnCall(int n);

    /// The handle's number in creation order (1, 2, ...), for logs; 0 for null or unknown handles.
    int serial(Handle handle) const;
    bool alive(Handle handle) const;
    bool known(Handle handle) const;
    HandleKind kind(Handle handle) const; ///< Precondition: known(handle).
    int lockCount(Handle handle) const;   ///< 0 for an unknown handle.
    /// A copy of the handle's bytes (empty for an unknown or dead handle).
    std::vector<char> bytes(Handle handle) const;
    /// The handle's bytes in place, for the host's own use (null for an unknown or dead handle).
    char* data(Handle handle);

    int newCalls() const;     ///< newProc calls, failed ones included
    int disposeCalls() const; ///< disposeProc calls, misuses included
    int lockCalls() const;
    int unlockCalls() const;
    int aliveCount() const; ///< handles alive now, of either kind
    int aliveCount(HandleKind kind) const;
    int misuses() const; ///< disposals, locks or unlocks of dead or unknown handles

private:
    struct Block {
        std::vector<char> bytes;
        HandleKind kind = HandleKind::Block;
        int locks = 0;
        bool alive = true;
        int serial = 0;
    };
    Block* find(Handle handle) const;

    mutable std::mutex mutex_;
    std::map<Handle, std::unique_ptr<Block>> blocks_;
    int newCalls_ = 0, disposeCalls_ = 0, lockCalls_ = 0, unlockCalls_ = 0, misuses_ = 0;
    int serials_ = 0;
    int failNewAt_ = 0, failLockAt_ = 0; // absolute call numbers; 0: no fault
};

} // namespace nimbrel::host
