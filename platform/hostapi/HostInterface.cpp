/*
 * Defines the host pointers shared across the plug-in and gives rectangle access one 32-bit form
 * over two storages. Each accessor asks bigDocumentIn32Bits() afresh, so changing the flag between
 * two calls switches the storage, and a rectangle written earlier is not carried across.
 */
#include "platform/hostapi/HostInterface.h"

FilterRecord* gFilterRecord = nullptr;
intptr_t* gDataHandle = nullptr;
int16_t* gResult = nullptr;
BasicSuite* sSPBasic = nullptr;
char* gData = nullptr;
const ChannelPortsSuite3* sPSChannelPortsSuite = nullptr;

namespace {

// Null means the 16-bit rectangles apply, which is the branch the accessors take. gFilterRecord is
// dereferenced without a check, so it must be set first.
BigDocumentRecord* bigDocumentIn32Bits()
{
    BigDocumentRecord* big = gFilterRecord->bigDocumentData;
    return big != nullptr && big->PluginUsing32BitCoordinates != 0 ? big : nullptr;
}

Rect32 widened(const Rect16& r)
{
    return Rect32{r.top, r.left, r.bottom, r.right};
}

// Keeps the low 16 bits of each coordinate: 70000 becomes 4464, -1 stays -1.
int16_t low16(int32_t v)
{
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFFu));
}

// Values beyond 16 bits do not survive a round trip: a bottom of 40000 is stored as -25536, and
// widened() returns that negative number.
Rect16 narrowed(const Rect32& r)
{
    return Rect16{low16(r.top), low16(r.left), low16(r.bottom), low16(r.right)};
}

} // namespace

Rect32 GetFilterRect()
{
    if (const BigDocumentRecord* big = bigDocumentIn32Bits()) {
        return big->filterRect32;
    }
    return widened(gFilterRecord->filterRect);
}

Rect32 GetInRect()
{
    if (const BigDocumentRecord* big = bigDocumentIn32Bits()) {
        return big->inRect32;
    }
    return widened(gFilterRecord->inRect);
}

void SetInRect(Rect32 rect)
{
    if (BigDocumentRecord* big = bigDocumentIn32Bits()) {
        big->inRect32 = rect;
    } else {
        gFilterRecord->inRect = narrowed(rect);
    }
}

void SetOutRect(Rect32 rect)
{
    if (BigDocumentRecord* big = bigDocumentIn32Bits()) {
        big->outRect32 = rect;
    } else {
        gFilterRecord->outRect = narrowed(rect);
    }
}

void SetMaskRect(Rect32 rect)
{
    if (BigDocumentRecord* big = bigDocumentIn32Bits()) {
        big->maskRect32 = rect;
    } else {
        gFilterRecord->maskRect = narrowed(rect);
    }
}
