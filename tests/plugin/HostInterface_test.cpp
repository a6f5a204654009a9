#include "platform/hostapi/HostInterface.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string text(const Rect32& r)
{
    return std::to_string(r.top) + "," + std::to_string(r.left) + "," + std::to_string(r.bottom) + "," +
           std::to_string(r.right);
}

std::string text(const Rect16& r)
{
    return text(Rect32{r.top, r.left, r.bottom, r.right});
}

// A filter record whose 16-bit and 32-bit rectangles all differ, so reading the wrong kind shows.
struct Records {
    FilterRecord record{};
    BigDocumentRecord big{};

    explicit Records(int mode) // 0: no big-document record, 1: record with flag 0, 2: flag 1
    {
        record.filterRect = Rect16{-1, -32768, 32767, 0};
        record.inRect = Rect16{1, 2, 3, 4};
        big.filterRect32 = Rect32{-70000, 5, 100000, 2000000};
        big.inRect32 = Rect32{10, 20, 30, 40};
        big.PluginUsing32BitCoordinates = mode == 2 ? 1 : 0;
        record.bigDocumentData = mode == 0 ? nullptr : &big;
        gFilterRecord = &record;
    }
};

struct ReadCase {
    const char* what;
    int mode;
    const char* filterRect;
    const char* inRect;
};

// Faults caught: 16-bit coordinates widened without their sign (-1 read as 65535), the 32-bit rectangles
// used while the flag is 0, or the 16-bit ones while it is 1.
const ReadCase kReadCases[] = {
    {"no big-document record: 16-bit, sign widened", 0, "-1,-32768,32767,0", "1,2,3,4"},
    {"big-document record with flag 0: 16-bit", 1, "-1,-32768,32767,0", "1,2,3,4"},
    {"big-document record with flag 1: 32-bit", 2, "-70000,5,100000,2000000", "10,20,30,40"},
};

TEST(HostInterfaceTest, ReadsTheRectanglesTheFlagSelects)
{
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.what);
        Records records(c.mode);
        EXPECT_EQ(text(GetFilterRect()), c.filterRect);
        EXPECT_EQ(text(GetInRect()), c.inRect);
    }
}

struct SetterCase {
    const char* what;
    void (*set)(Rect32);
    Rect16 FilterRecord::*field16;
    Rect32 BigDocumentRecord::*field32;
};

const SetterCase kSetters[] = {
    {"SetInRect", &SetInRect, &FilterRecord::inRect, &BigDocumentRecord::inRect32},
    {"SetOutRect", &SetOutRect, &FilterRecord::outRect, &BigDocumentRecord::outRect32},
    {"SetMaskRect", &SetMaskRect, &FilterRecord::maskRect, &BigDocumentRecord::maskRect32},
};

TEST(HostInterfaceTest, WritesKeepTheLow16Bits)
{
    // Faults caught: saturating instead of keeping the low bits (70000 -> 32767), losing the sign of
    // small negatives, writing a coordinate into the wrong field.
    const Rect32 wide{70000, -1, 32768, -70000};
    for (const SetterCase& s : kSetters) {
        SCOPED_TRACE(s.what);
        Records records(1); // a big-document record whose flag is 0 must be left alone
        const Rect32 before = records.big.*s.field32;
        s.set(wide);
        EXPECT_EQ(text(records.record.*s.field16), "4464,-1,-32768,-4464");
        EXPECT_EQ(text(records.big.*s.field32), text(before));
    }
}

TEST(HostInterfaceTest, WritesGoToThe32BitRectanglesUnderTheFlag)
{
    // Fault caught: a write that also lands in (or only in) the 16-bit fields while 32-bit coordinates
    // are in use.
    const Rect32 wide{70000, 1, 2000000, 3};
    for (const SetterCase& s : kSetters) {
        SCOPED_TRACE(s.what);
        Records records(2);
        const Rect16 before = records.record.*s.field16;
        s.set(wide);
        EXPECT_EQ(text(records.big.*s.field32), "70000,1,2000000,3");
        EXPECT_EQ(text(records.record.*s.field16), text(before));
    }
}

} // namespace
