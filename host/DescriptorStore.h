#pragma once

#include <cstdint>
#include <list>
#include <mutex>
#include <vector>

#include "host/HandleTable.h"
#include "platform/hostapi/HostApi.h"

namespace nimbrel::host {

/// The descriptor procedures over descriptors of our own tiny format: the 4 bytes "NDSC", a
/// little-endian 16-bit version (1) and a little-endian 32-bit key count, followed by nothing (this
/// plug-in records no keys, so every descriptor we make has count 0). Descriptors are handles of kind
/// Descriptor in the session's HandleTable.
///
/// openRead accepts a live descriptor handle of that format and returns a token, else null. Tokens are
/// checked on close: closing an unknown or already closed token is recorded as a misuse.
///
/// Faults for tests: `failOpenRead`, `failOpenWrite` (the open call returns null), `closeReadResult`
/// (the code closeRead returns).
///
/// Thread-safe.
class DescriptorStore {
public:
    explicit DescriptorStore(HandleTable& handles);

    /// The bytes of an empty descriptor.
    static std::vector<char> emptyDescriptor();
    /// True when `bytes` is a descriptor of our format.
    static bool valid(const std::vector<char>& bytes);

    /// A new empty descriptor handle, as the host records one for a replay.
    Handle makeEmpty();

    ReadDescriptorToken openRead(Handle descriptor, const DescriptorKeyID* keys);
    std::int16_t closeRead(ReadDescriptorToken token);
    WriteDescriptorToken openWrite();
    std::int16_t closeWrite(WriteDescriptorToken token, Handle* newDescriptor);

    bool failOpenRead = false;
    bool failOpenWrite = false;
    std::int16_t closeReadResult = 0;

    int openReads() const;
    int openWrites() const;
    int misuses() const;
    /// The key lists passed to openRead, each up to its terminating 0 (included).
    std::vector<std::vector<DescriptorKeyID>> keyLists() const;

private:
    struct Token {
        bool open = true;
    };
    bool closeToken(void* token);

    HandleTable& handles_;
    mutable std::mutex mutex_;
    std::list<Token> tokens_;
    int openReads_ = 0, openWrites_ = 0, misuses_ = 0;
    std::vector<std::vector<DescriptorKeyID>> keyLists_;
};

} // namespace nimbrel::host
