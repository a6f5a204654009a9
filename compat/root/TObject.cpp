/*
 * Keeps the status bits of an object true to how it was created and where it is listed. The
 * single-object operator new notes each block, and the constructor that runs inside it claims the
 * note and sets kIsOnHeap. AppendPad sets kMustCleanup before listing the object, which tells the
 * destructor to take it out of the pads' lists. Messages go to ErrorHandlerV with the class name
 * in front.
 */
#include "TObject.h"

#include <cstdarg>
#include <new>
#include <string>
#include <vector>

#include "TError.h"
#include "TPad.h"

namespace {

// Blocks handed out by TObject's single-object new whose TObject part has not been built yet,
// newest last. Construction runs on the allocating thread, so the list is per thread; nested
// allocations (a constructor that creates another object) stack up and are claimed newest first.
struct PendingBlock {
    const char* begin;
    std::size_t size;
};
thread_local std::vector<PendingBlock> pendingBlocks;

// Tests a range, not equality, because the TObject part need not start the block. A claimed block
// is popped, so a TObject member built later in the same block is not marked as on the heap.
bool claimPendingBlock(const void* object)
{
    if (pendingBlocks.empty()) {
        return false;
    }
    const PendingBlock& top = pendingBlocks.back();
    const char* at = static_cast<const char*>(object);
    if (at < top.begin || at >= top.begin + top.size) {
        return false;
    }
    pendingBlocks.pop_back();
    return true;
}

void dropPendingBlock(const void* block)
{
    for (std::size_t i = pendingBlocks.size(); i-- > 0;) {
        if (pendingBlocks[i].begin == block) {
            pendingBlocks.erase(pendingBlocks.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

} // namespace

TObject::TObject() : fBits(kNotDeleted)
{
    if (claimPendingBlock(this)) {
        fBits |= kIsOnHeap;
    }
}

TObject::TObject(const TObject& other) : fBits(kNotDeleted)
{
    if (claimPendingBlock(this)) {
        fBits |= kIsOnHeap;
    }
    // kBitMask leaves out the status bits above it, so a copy of a zombie is not a zombie.
    fBits |= other.fBits & kBitMask & ~(kCanDelete | kMustCleanup);
}

TObject& TObject::operator=(const TObject& other)
{
    if (this != &other) {
        // The target's kCanDelete is not among the kept bits, so assignment clears it.
        const UInt_t own = fBits & (kIsOnHeap | kNotDeleted | kZombie | kMustCleanup);
        fBits = own | (other.fBits & kBitMask & ~(kCanDelete | kMustCleanup));
    }
    return *this;
}

TObject::~TObject()
{
    // Only the address is used there, as the derived parts are already gone.
    if (TestBit(kMustCleanup)) {
        TPad::RemoveFromAllPads(this);
    }
    fBits &= ~kNotDeleted;
}

void* TObject::operator new(std::size_t size)
{
    void* block = ::operator new(size);
    pendingBlocks.push_back({static_cast<const char*>(block), size});
    return block;
}

void* TObject::operator new[](std::size_t size)
{
    return ::operator new[](size);
}

void TObject::operator delete(void* block) noexcept
{
    // A constructor that threw before the TObject part was built leaves its block pending.
    if (!pendingBlocks.empty()) {
        dropPendingBlock(block);
    }
    ::operator delete(block);
}

void TObject::operator delete[](void* block) noexcept
{
    ::operator delete[](block);
}

void TObject::Draw(Option_t* option)
{
    AppendPad(option);
}

void TObject::AppendPad(Option_t* option)
{
    TPad* pad = gPad;
    if (!pad) {
        return;
    }
    SetBit(kMustCleanup);
    pad->AppendPrimitive(this, option);
}

void TObject::Paint(Option_t*) {}

void TObject::SetBit(UInt_t f, Bool_t set)
{
    if (set) {
        SetBit(f);
    } else {
        ResetBit(f);
    }
}

void TObject::Error(const char* method, const char* msgfmt, ...) const
{
    // ClassName is virtual: called from a constructor, it gives the class being built, not the
    // final one.
    const std::string location = std::string(ClassName()) + "::" + (method ? method : "");
    va_list ap;
    va_start(ap, msgfmt);
    ErrorHandlerV(kError, location.c_str(), msgfmt, ap);
    va_end(ap);
}

void TObject::Warning(const char* method, const char* msgfmt, ...) const
{
    const std::string location = std::string(ClassName()) + "::" + (method ? method : "");
    va_list ap;
    va_start(ap, msgfmt);
    ErrorHandlerV(kWarning, location.c_str(), msgfmt, ap);
    va_end(ap);
}
