#pragma once

#include <cstddef>
#include <new>

#include "Rtypes.h"

/// Base of every object of the layer: status bits, the object allocator, and the hooks a pad
/// calls (Draw appends to the current pad, Paint draws through the graphics back end).
///
/// Allocator: objects created by a single-object `new` of a TObject class are recorded exactly,
/// so IsOnHeap() is true for them and for nothing else: not for stack objects, members,
/// elements of a std::vector, nor elements of a `new[]` array (which cannot be deleted one by
/// one). A pad's Clear deletes only objects that are on the heap and carry kCanDelete. The record
/// is claimed by the first TObject constructed inside the new block, which is the object's own
/// TObject part; a class whose non-ROOT first base holds a TObject member would mislead it, and
/// no class of the program does that.
///
/// An object that has been appended to a pad (kMustCleanup) removes itself from every live pad's
/// list of primitives when it is destroyed, so a pad never lists a deleted object.
///
/// Thread contract: construction, bits and const members are safe on any thread for distinct
/// objects; Draw, AppendPad, Paint and the destruction of a drawn object belong to the host
/// thread.
class TObject {
public:
    enum EStatusBits : UInt_t {
        kCanDelete = BIT(0),   ///< a pad's Clear may delete the object
        kMustCleanup = BIT(3), ///< the object has been listed in a pad
        kIsOnHeap = 0x01000000u,
        kNotDeleted = 0x02000000u,
        kZombie = 0x04000000u,
        kBitMask = 0x00ffffffu
    };

    TObject();
    /// Copies the bits except the object's own allocation bit, kCanDelete and kMustCleanup: a copy
    /// is owned by no pad and listed in none.
    TObject(const TObject& other);
    /// Same rule as the copy constructor; the target keeps its own allocation bit.
    TObject& operator=(const TObject& other);
    virtual ~TObject();

    static void* operator new(std::size_t size);
    static void* operator new[](std::size_t size);
    static void* operator new(std::size_t size, void* place) noexcept { return ::operator new(size, place); }
    static void* operator new[](std::size_t size, void* place) noexcept
    {
        return ::operator new[](size, place);
    }
    static void operator delete(void* block) noexcept;
    static void operator delete[](void* block) noexcept;
    static void operator delete(void*, void*) noexcept {}
    static void operator delete[](void*, void*) noexcept {}

    /// The class name used in message locations ("TPad::Range").
    virtual const char* ClassName() const { return "TObject"; }
    virtual const char* GetName() const { return ClassName(); }
    virtual const char* GetTitle() const { return ""; }

    /// Appends the object to the current pad with option (AppendPad). Host thread only.
    virtual void Draw(Option_t* option = "");
    /// Lists the object in gPad's primitives with option and sets kMustCleanup; does nothing when
    /// there is no current pad. Host thread only.
    virtual void AppendPad(Option_t* option = "");
    /// Draws the object into gPad through gVirtualX; the base draws nothing.
    virtual void Paint(Option_t* option = "");

    /// True only for objects made by TObject's single-object new.
    Bool_t IsOnHeap() const { return TestBit(kIsOnHeap); }
    Bool_t IsZombie() const { return TestBit(kZombie); }
    void SetBit(UInt_t f, Bool_t set);
    void SetBit(UInt_t f) { fBits |= f & kBitMask; }
    void ResetBit(UInt_t f) { fBits &= ~(f & kBitMask); }
    Bool_t TestBit(UInt_t f) const { return (fBits & f) != 0; }

    /// Reports through ::Error with the location "ClassName::method".
    void Error(const char* method, const char* msgfmt, ...) const __attribute__((format(printf, 3, 4)));
    /// Reports through ::Warning with the location "ClassName::method".
    void Warning(const char* method, const char* msgfmt, ...) const __attribute__((format(printf, 3, 4)));

protected:
    void MakeZombie() { fBits |= kZombie; }

private:
    UInt_t fBits;
};
