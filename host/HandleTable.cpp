/*
 * Keeps the memory blocks behind opaque handles, where a handle is the address of its Block and is
 * looked up in a map before anything is read through it. Disposing a block frees its bytes but
 * keeps its entry, which is how later use of the dead handle is recognised and counted. Call
 * counters double as the clock for injected failures. Every public method takes the one mutex,
 * which is not recursive, so none of them may call another while holding it.
 */
#include "host/HandleTable.h"

namespace nimbrel::host {

// Takes no lock, so the caller must hold mutex_. The handle serves only as a map key, which lets
// any pointer value be looked up.
HandleTable::Block* HandleTable::find(Handle handle) const
{
    const auto found = blocks_.find(handle);
    return found == blocks_.end() ? nullptr : found->second.get();
}

Handle HandleTable::newProc(std::int32_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++newCalls_;
    // The counter is at least 1 here, so a failNewAt_ of 0 never matches. A refused call has been
    // counted but uses up no serial number.
    if (newCalls_ == failNewAt_ || size < 0) {
        return nullptr;
    }
    std::unique_ptr<Block> block = std::make_unique<Block>();
    block->bytes.assign(std::size_t(size), 0);
    block->serial = ++serials_;
    // The address must be taken before the move empties the pointer. The Block itself stays where
    // it is on the heap, and since entries are never erased, its address is not reused for a later
    // handle.
    Handle handle = reinterpret_cast<Handle>(block.get());
    blocks_.emplace(handle, std::move(block));
    return handle;
}

Handle HandleTable::create(HandleKind kind, const std::vector<char>& bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::unique_ptr<Block> block = std::make_unique<Block>();
    block->bytes = bytes;
    block->kind = kind;
    block->serial = ++serials_;
    Handle handle = reinterpret_cast<Handle>(block.get());
    blocks_.emplace(handle, std::move(block));
    return handle;
}

void HandleTable::disposeProc(Handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++disposeCalls_;
    Block* block = find(handle);
    if (block == nullptr || !block->alive) {
        ++misuses_;
        return;
    }
    // The lock count is not consulted, so disposing a block that is still locked succeeds, and
    // pointers obtained from lockProc then dangle.
    block->alive = false;
    block->bytes.clear();
    block->bytes.shrink_to_fit();
}

char* HandleTable::lockProc(Handle handle, std::uint8_t)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++lockCalls_;
    Block* block = find(handle);
    if (block == nullptr || !block->alive) {
        ++misuses_;
        return nullptr;
    }
    // Checked after the misuse test, so an injected failure that falls on a dead handle is
    // recorded as a misuse. The failed call leaves the lock count alone.
    if (lockCalls_ == failLockAt_) {
        return nullptr;
    }
    ++block->locks;
    // A block of 0 bytes still locks to a valid, unique pointer.
    if (block->bytes.empty()) {
        // An empty vector may return null from data(), which would look like a failed lock.
        // Reserving one byte gives it storage while its size stays 0, and later locks find that
        // storage again.
        block->bytes.reserve(1);
    }
    return block->bytes.data();
}

void HandleTable::unlockProc(Handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++unlockCalls_;
    Block* block = find(handle);
    if (block == nullptr || !block->alive) {
        ++misuses_;
        return;
    }
    if (block->locks > 0) {
        --block->locks;
    }
}

void HandleTable::failNewOnCall(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Stored as an absolute call number: after 3 calls, n = 2 gives 5, so the fifth call fails and
    // later ones succeed again. An n of 0 or less cancels a pending fault.
    failNewAt_ = n > 0 ? newCalls_ + n : 0;
}

void HandleTable::failLockOnCall(int n)
{
    std::lock_guard<std::mutex> lock(mutex_);
    failLockAt_ = n > 0 ? lockCalls_ + n : 0;
}

int HandleTable::serial(Handle handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* block = find(handle);
    return block ? block->serial : 0;
}

bool HandleTable::alive(Handle handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* block = find(handle);
    return block != nullptr && block->alive;
}

bool HandleTable::known(Handle handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return find(handle) != nullptr;
}

HandleKind HandleTable::kind(Handle handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* block = find(handle);
    // An unknown handle also reports Block, so only known() can tell the two apart. A dead handle
    // keeps its kind.
    return block ? block->kind : HandleKind::Block;
}

int HandleTable::lockCount(Handle handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* block = find(handle);
    return block ? block->locks : 0;
}

std::vector<char> HandleTable::bytes(Handle handle) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    const Block* block = find(handle);
    return block && block->alive ? block->bytes : std::vector<char>();
}

// The pointer is used after the mutex is released and holds only until the handle is disposed. It
// may also be null for a live block of 0 bytes that has not been locked yet.
char* HandleTable::data(Handle handle)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Block* block = find(handle);
    return block && block->alive ? block->bytes.data() : nullptr;
}

int HandleTable::newCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return newCalls_;
}

int HandleTable::disposeCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return disposeCalls_;
}

int HandleTable::lockCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return lockCalls_;
}

int HandleTable::unlockCalls() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return unlockCalls_;
}

int HandleTable::aliveCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    // Dead blocks are still in the map, so its size would count too many.
    for (const auto& entry : blocks_) {
        n += entry.second->alive ? 1 : 0;
    }
    return n;
}

int HandleTable::aliveCount(HandleKind kind) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& entry : blocks_) {
        n += entry.second->alive && entry.second->kind == kind ? 1 : 0;
    }
    return n;
}

int HandleTable::misuses() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return misuses_;
}

} // namespace nimbrel::host
