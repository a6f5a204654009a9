/*
 * Plays the host's side of descriptor reading and writing without storing any keys: an open call
 * hands out a token, and the matching close call retires it. The descriptors themselves live in
 * the HandleTable, while this class keeps the tokens, the call counts and the key lists it was
 * given. One mutex guards that state, and it is held while the table takes its own lock, so the
 * lock order is store first, table second.
 */
#include "host/DescriptorStore.h"

#include <cstring>

namespace nimbrel::host {

namespace {
constexpr char kMagic[4] = {'N', 'D', 'S', 'C'};
// 4 bytes of magic, 2 of version and 4 of key count.
constexpr std::size_t kHeaderBytes = 10;
constexpr std::uint16_t kVersion = 1;
constexpr std::int16_t kTokenError = -1; // closing a token we never gave out
} // namespace

DescriptorStore::DescriptorStore(HandleTable& handles) : handles_(handles) {}

std::vector<char> DescriptorStore::emptyDescriptor()
{
    std::vector<char> bytes(kMagic, kMagic + 4);
    bytes.push_back(char(kVersion & 0xFF));
    bytes.push_back(char(kVersion >> 8));
    bytes.insert(bytes.end(), 4, '\0');
    return bytes;
}

// The size test must come first, because the comparison and the indexed reads below rely on all
// ten bytes being there.
bool DescriptorStore::valid(const std::vector<char>& bytes)
{
    if (bytes.size() != kHeaderBytes || std::memcmp(bytes.data(), kMagic, 4) != 0) {
        return false;
    }
    const std::uint16_t version =
        std::uint16_t(std::uint8_t(bytes[4]) | (std::uint16_t(std::uint8_t(bytes[5])) << 8));
    std::uint32_t count = 0;
    for (int i = 0; i < 4; ++i) {
        // The cast to uint8_t keeps a byte such as 0x80 from being sign-extended into the higher
        // bits where char is signed.
        count |= std::uint32_t(std::uint8_t(bytes[6 + std::size_t(i)])) << (8 * i);
    }
    return version == kVersion && count == 0;
}

Handle DescriptorStore::makeEmpty()
{
    return handles_.create(HandleKind::Descriptor, emptyDescriptor());
}

// The call and its key list are recorded before anything can be refused, so failed opens show up
// in openReads() and keyLists() too.
ReadDescriptorToken DescriptorStore::openRead(Handle descriptor, const DescriptorKeyID* keys)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++openReads_;
    std::vector<DescriptorKeyID> list;
    // The terminating 0 is stored before the loop ends. A list without one is cut after 1025
    // entries, and null keys record an empty list.
    for (const DescriptorKeyID* k = keys; k != nullptr; ++k) {
        list.push_back(*k);
        if (*k == 0 || list.size() > 1024) {
            break;
        }
    }
    keyLists_.push_back(list);
    if (failOpenRead || !handles_.alive(descriptor) || handles_.kind(descriptor) != HandleKind::Descriptor ||
        !valid(handles_.bytes(descriptor))) {
        return nullptr;
    }
    // A token is the address of its list element. std::list never moves its elements, so earlier
    // tokens stay valid as more are added.
    tokens_.emplace_back();
    return reinterpret_cast<ReadDescriptorToken>(&tokens_.back());
}

// The caller must hold mutex_. Addresses are compared without reading through the pointer, and
// closed tokens stay in the list, so a foreign pointer and a second close both end up as a misuse.
bool DescriptorStore::closeToken(void* token)
{
    for (Token& t : tokens_) {
        if (&t == token && t.open) {
            t.open = false;
            return true;
        }
    }
    ++misuses_;
    return false;
}

std::int16_t DescriptorStore::closeRead(ReadDescriptorToken token)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!closeToken(token)) {
        return kTokenError;
    }
    // The token is already closed here, so a non-zero closeReadResult does not leave it open.
    return closeReadResult;
}

WriteDescriptorToken DescriptorStore::openWrite()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ++openWrites_;
    if (failOpenWrite) {
        return nullptr;
    }
    tokens_.emplace_back();
    return reinterpret_cast<WriteDescriptorToken>(&tokens_.back());
}

std::int16_t DescriptorStore::closeWrite(WriteDescriptorToken token, Handle* newDescriptor)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!closeToken(token)) {
        if (newDescriptor != nullptr) {
            *newDescriptor = nullptr;
        }
        return kTokenError;
    }
    // With a null newDescriptor the token is still closed and no handle is created.
    if (newDescriptor != nullptr) {
        *newDescriptor = handles_.create(HandleKind::Descriptor, emptyDescriptor());
    }
    return 0;
}

int DescriptorStore::openReads() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return openReads_;
}

int DescriptorStore::openWrites() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return openWrites_;
}

int DescriptorStore::misuses() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return misuses_;
}

std::vector<std::vector<DescriptorKeyID>> DescriptorStore::keyLists() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return keyLists_;
}

} // namespace nimbrel::host
