/*
 * Exercises a process-wide cache of reference-counted images through its static calls: records go
 * in through get() and copy(), are looked up with find(), and leave when release() drops their
 * last reference. A lookup key is name, source flag, width and height; the flag is 1 for an image
 * held as loaded or created and 0 for a resized copy. Files are decoded by a list of handlers,
 * also static, that are tried in order. Because the tests compare absolute record and handler
 * counts, each one gives back every reference it takes; a leftover record would change the counts
 * seen later.
 */
#include "image/OrvSharedImage.h"

#include <libintl.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "image/OrvBasicImage.h"
#include "image/utilities/OrvException.h"
#include "tests/image/sharedImageTestSupport.h"

namespace {

using sharedtest::readTestFormat;
using OrvSharedImageTest = sharedtest::SharedImageTest;

// Streams the pointer just as a caller would print it, so the expected name follows the standard
// library's own pointer format instead of a fixed spelling.
std::string addressText(const void* p)
{
    std::ostringstream text;
    text << p;
    return text.str();
}

// Returns null for any input, which means "not recognised". It shows that the search goes on to
// the next handler, and serves as a second, distinct entry in the handler list test.
OrvBasicImage* rejectAll(const char*, unsigned char*, int)
{
    return nullptr;
}

// A second format that recognises everything the test format does, as a 1 × 1 image.
OrvBasicImage* readAsOnePixel(const char* name, unsigned char* header, int headerLength)
{
    // The test format's reader decides recognition and its image is thrown away; deleting null
    // does nothing, so the unrecognised case needs no branch. The 1 × 1 result tells this
    // handler's answer apart from the real 4 × 3 image.
    OrvBasicImage* image = readTestFormat(name, header, headerLength);
    delete image;
    return image != nullptr ? new OrvBasicImage(1, 1) : nullptr;
}

TEST_F(OrvSharedImageTest, AnonymousRecordsAreDistinctCountedAndNamedByAddress)
{
    EXPECT_EQ(OrvSharedImage::find("anything", 1), nullptr); // empty cache
    OrvSharedImage* a = OrvSharedImage::get();
    OrvSharedImage* b = OrvSharedImage::get(3, 2);
    ASSERT_NE(a, b);
    EXPECT_EQ(OrvSharedImage::num_images(), 2);
    for (OrvSharedImage* record : {a, b}) {
        EXPECT_EQ(record->name(), addressText(record));
        EXPECT_EQ(record->refcount(), 1);
        EXPECT_EQ(record->source(), 1);
        EXPECT_EQ(record->owner(), 1);
        ASSERT_NE(record->image(), nullptr);
    }
    EXPECT_EQ(a->image()->width(), 0);
    EXPECT_EQ(b->image()->width(), 3);
    EXPECT_EQ(b->image()->height(), 2);
    EXPECT_EQ(OrvSharedImage::find(b->name(), 1, 3, 2), b);

    // Passing an existing record to get() takes one more reference and returns the same record.
    // The count is then 2, so the first release below must leave it cached and only the second
    // removes it.
    EXPECT_EQ(OrvSharedImage::get(a), a);
    EXPECT_EQ(a->refcount(), 2);
    a->release();
    EXPECT_EQ(OrvSharedImage::find(a->name(), 1), a) << "released while still counted";
    a->release();
    b->release();
}

// Faults: entries not moved down on removal, the array not kept sorted across growth (lookups miss),
// growth by other than 32, the array kept after the last record leaves.
TEST_F(OrvSharedImageTest, ArrayGrowsBy32StaysSortedAndIsFreedWhenEmpty)
{
    std::vector<OrvSharedImage*> records;
    // 33 is one more than a block of 32, so the last insertion forces a second block and the
    // capacity becomes 64. Widths cycle through 0 to 3 so that the size keys differ between
    // neighbours.
    for (int i = 0; i < 33; ++i) {
        records.push_back(OrvSharedImage::get(i % 4, 1));
    }
    EXPECT_EQ(OrvSharedImage::num_images(), 33);
    EXPECT_EQ(OrvSharedImage::alloc_images(), 64);
    // The names are copied into strings because the loop below also looks up records that have
    // been released, whose own name can no longer be read.
    std::vector<std::string> names;
    for (OrvSharedImage* record : records) {
        names.push_back(record->name());
    }
    // Every other record leaves; the rest stay findable by name and by all four keys.
    for (std::size_t i = 0; i < records.size(); i += 2) {
        // Indices 0, 2, ..., 32 leave, which is 17 records; the 16 with odd indices stay.
        records[i]->release();
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        const bool kept = i % 2 == 1;
        EXPECT_EQ(OrvSharedImage::find(names[i].c_str(), 1), kept ? records[i] : nullptr);
        if (kept) {
            EXPECT_EQ(OrvSharedImage::find(names[i].c_str(), 1, int(i % 4), 1), records[i]);
            // Names are unique here, so a width one too large must miss: record 5 has width 1 and
            // is not found when asked for as width 2.
            EXPECT_EQ(OrvSharedImage::find(names[i].c_str(), 1, int(i % 4) + 1, 1), nullptr);
            EXPECT_EQ(OrvSharedImage::find(names[i].c_str(), 0), nullptr);
        }
    }
    EXPECT_EQ(OrvSharedImage::num_images(), 16);
    for (std::size_t i = 1; i < records.size(); i += 2) {
        records[i]->release();
    }
}

TEST_F(OrvSharedImageTest, CacheOrderIsNameThenSourceThenWidthThenHeight)
{
    OrvSharedImage* a = OrvSharedImage::get(2, 2);
    // No size here is 2 × 2, since a copy at the record's own size would return the record itself.
    // All three share its name and have source flag 0, so only their sizes set them apart.
    OrvSharedImage* copies[] = {a->copy(1, 1), a->copy(1, 2), a->copy(2, 1)};
    EXPECT_LT(OrvSharedImage::sort_func(copies[0], copies[1]), 0) << "height";
    // 1 × 2 against 2 × 1: comparing heights first would give 2 > 1 and a positive result, so a
    // negative one proves that width is compared first.
    EXPECT_LT(OrvSharedImage::sort_func(copies[1], copies[2]), 0) << "width before height";
    EXPECT_LT(OrvSharedImage::sort_func(copies[2], a), 0) << "source flag before size";
    EXPECT_EQ(OrvSharedImage::orig_func(copies[0], copies[2]), 0) << "name and source only";
    a->name("b");
    EXPECT_GT(OrvSharedImage::sort_func(a, copies[0]), 0) << "name first";
    a->release();
    for (OrvSharedImage* copy : copies) {
        copy->release();
    }
}

// Fault: renaming a cached record leaves the array out of order, and the binary search misses it.
TEST_F(OrvSharedImageTest, RenamedRecordIsFoundByItsNewName)
{
    OrvSharedImage* records[] = {OrvSharedImage::get(), OrvSharedImage::get(), OrvSharedImage::get()};
    // Allocation order says nothing about address order, so the records are sorted by the cache's
    // own comparison. The first one is then renamed to sort last: if it stayed at the front of
    // three, a search for the new name would start in the middle, go right and miss it.
    std::sort(std::begin(records), std::end(records),
              [](OrvSharedImage* x, OrvSharedImage* y) { return OrvSharedImage::sort_func(x, y) < 0; });
    records[0]->name("~ renamed"); // sorts after every address text
    EXPECT_EQ(OrvSharedImage::find("~ renamed", 1), records[0]);
    EXPECT_EQ(OrvSharedImage::find(records[1]->name(), 1), records[1]);
    EXPECT_EQ(OrvSharedImage::find(records[2]->name(), 1), records[2]);
    for (OrvSharedImage* record : records) {
        record->release();
    }
}

TEST_F(OrvSharedImageTest, CopyAtOwnSizeIsTheSameRecordOtherSizesAreNewCopies)
{
    OrvSharedImage* source = OrvSharedImage::get(5, 3);
    // Marks one pixel so that it can be recognised in the resized copy. The expected positions
    // agree with index * stored size / new size, rounded down: pixel 1 of 2 over 5 columns reads
    // column 1 * 5 / 2 = 2.
    source->image()->pixels()(2, 0) = RGBEValue{9, 8, 7, 136};

    EXPECT_EQ(source->copy(5, 3), source);
    // A copy at the record's own size counts a reference for the caller, so it must be released
    // like any other copy.
    EXPECT_EQ(source->refcount(), 2);
    source->release();

    OrvSharedImage* resized = source->copy(2, 1);
    ASSERT_NE(resized, source);
    EXPECT_STREQ(resized->name(), source->name());
    EXPECT_EQ(resized->source(), 0);
    EXPECT_EQ(resized->refcount(), 1);
    // The copy starts with its own count and holds no reference to its source, which is why either
    // may be released first.
    EXPECT_EQ(source->refcount(), 1);
    EXPECT_EQ(resized->width(), 2);
    EXPECT_EQ(resized->height(), 1);
    ASSERT_NE(resized->image(), nullptr);
    EXPECT_NE(resized->image(), source->image()) << "the copy must own its own pixels";
    EXPECT_EQ(resized->image()->pixels()(1, 0).r, 9) << "stored column 2 is pixel 1 of 2";
    EXPECT_EQ(OrvSharedImage::find(source->name(), 0, 2, 1), resized);
    EXPECT_EQ(OrvSharedImage::find(source->name(), 1), source);

    // A size below 1 gives a record without an image, still keyed by the asked size.
    OrvSharedImage* none = source->copy(0, 3);
    EXPECT_EQ(none->image(), nullptr);
    EXPECT_EQ(none->width(), 0);
    EXPECT_EQ(none->height(), 3);
    EXPECT_EQ(OrvSharedImage::find(source->name(), 0, 0, 3), none);

    // The source goes first; the copies keep their own images.
    source->release();
    EXPECT_EQ(resized->image()->pixels()(1, 0).r, 9);
    resized->release();
    none->release();
}

// Fault: a record added (or an image leaked) before the copy of an image without pixels fails.
TEST_F(OrvSharedImageTest, CopyOfAnImageWithoutPixelsThrowsAndAddsNothing)
{
    OrvSharedImage* empty = OrvSharedImage::get();
    // The record is 0 × 0, so asking for 2 × 2 cannot return the record itself and has to resample
    // an image that has no pixels.
    EXPECT_THROW(empty->copy(2, 2), vigra::PreconditionViolation);
    EXPECT_EQ(OrvSharedImage::num_images(), 1);
    EXPECT_EQ(empty->refcount(), 1);
    empty->release();
}

TEST_F(OrvSharedImageTest, NamedImageIsLoadedOnceAndShared)
{
    // The order matters: the first handler turns the file down, and the last would accept it as 1
    // × 1. A width of 4 therefore shows both that the search passes a null result and that it
    // stops at the first image.
    OrvSharedImage::add_handler(rejectAll);
    OrvSharedImage::add_handler(readTestFormat);
    OrvSharedImage::add_handler(readAsOnePixel);
    const std::string file = writeImageFile("named", 4, 3);

    OrvSharedImage* first = OrvSharedImage::get(file.c_str());
    ASSERT_NE(first->image(), nullptr);
    EXPECT_EQ(first->image()->width(), 4) << "the first recognising handler wins";
    EXPECT_EQ(first->width(), 4);
    EXPECT_EQ(first->height(), 3);
    EXPECT_EQ(first->source(), 1);
    EXPECT_EQ(first->owner(), 1);
    EXPECT_EQ(OrvSharedImage::get(file.c_str()), first);
    EXPECT_EQ(first->refcount(), 2);
    EXPECT_EQ(OrvSharedImage::num_images(), 1);
    first->release();
    first->release();
}

TEST_F(OrvSharedImageTest, ResizedNamedImageIsCachedBySize)
{
    OrvSharedImage::add_handler(readTestFormat);
    const std::string file = writeImageFile("resized", 4, 3);

    OrvSharedImage* resized = OrvSharedImage::get(file.c_str(), 2, 2);
    EXPECT_EQ(resized->source(), 0);
    EXPECT_EQ(resized->image()->pixels()(1, 1).r, 2) << "stored column 2";
    EXPECT_EQ(resized->image()->pixels()(1, 1).g, 1) << "stored row 1";
    EXPECT_EQ(OrvSharedImage::get(file.c_str(), 2, 2), resized);
    EXPECT_EQ(resized->refcount(), 2);
    // Fault: the reference taken to load the source for the copy is never given back, so the
    // source outlives every holder.
    EXPECT_EQ(OrvSharedImage::find(file.c_str(), 1), nullptr);
    EXPECT_EQ(OrvSharedImage::num_images(), 1);
    resized->release();
    resized->release();

    // At the file's own size the copy is the source itself, counted once for the caller.
    OrvSharedImage* natural = OrvSharedImage::get(file.c_str(), 4, 3);
    EXPECT_EQ(natural->source(), 1);
    // Loading takes one reference and the copy at the same size a second on the same record; once
    // the loading reference is given back, 1 remains.
    EXPECT_EQ(natural->refcount(), 1);
    natural->release();

    // A cached source is copied without a new load and keeps its own count.
    OrvSharedImage* source = OrvSharedImage::get(file.c_str());
    OrvSharedImage* fromCached = OrvSharedImage::get(file.c_str(), 1, 1);
    EXPECT_EQ(OrvSharedImage::find(file.c_str(), 1), source);
    // The lookup just above took no reference either: find() returns a record without counting it,
    // so its result must not be released.
    EXPECT_EQ(source->refcount(), 1);
    fromCached->release();
    source->release();
}

TEST_F(OrvSharedImageTest, ReloadResizesToTheRecordedSize)
{
    OrvSharedImage::add_handler(readTestFormat);
    const std::string file = writeImageFile("reload", 4, 3);
    OrvSharedImage* source = OrvSharedImage::get(file.c_str());
    OrvSharedImage* resized = source->copy(2, 1);
    // Changes a value that the file does not hold, so that finding 0 here after the reload proves
    // the pixels were read again. The record is 2 × 1 while the file is 4 × 3, so the reload must
    // also resize.
    resized->image()->pixels()(0, 0).b = 99;

    resized->reload();
    ASSERT_NE(resized->image(), nullptr);
    EXPECT_EQ(resized->image()->width(), 2);
    EXPECT_EQ(resized->image()->height(), 1);
    EXPECT_EQ(resized->image()->pixels()(0, 0).b, 0) << "not read again from the file";
    EXPECT_EQ(resized->image()->pixels()(1, 0).r, 2);
    resized->release();
    source->release();
}

struct FailedLoadCase {
    const char* what;
    const char* leaf;     // file written for the case, or null
    const char* contents; // its bytes
    bool withHandler;
};

// Faults: a failed load leaves its record in the cache, reports success, or crashes on no name.
const FailedLoadCase kFailedLoads[] = {
    {"missing file", nullptr, nullptr, true},
    {"no handler recognises the file", "unknown", "P6 1 1 255\n", true},
    {"no handler registered", "unregistered", "ORVTEST\x01\x01", false},
    {"empty file", "empty", "", true},
};

TEST_F(OrvSharedImageTest, FailedLoadThrowsTheTranslatedMessageAndCachesNothing)
{
    for (const FailedLoadCase& c : kFailedLoads) {
        SCOPED_TRACE(c.what);
        // The handler list is static and outlasts each case; without clearing it, the case with no
        // handler would still find the one registered by the cases before it.
        OrvSharedImage::remove_all_handlers();
        if (c.withHandler) {
            OrvSharedImage::add_handler(readTestFormat);
        }
        const std::string file = c.leaf != nullptr ? writeFile(c.leaf, c.contents) : "/nonexistent/orv.img";
        try {
            OrvSharedImage::get(file.c_str());
            ADD_FAILURE() << "no exception";
        } catch (const OrvException& e) {
            // Comparing with the gettext result keeps the check valid in whatever language is
            // active. An exception of another type is not caught here and fails the test.
            EXPECT_STREQ(e.what(), gettext("Error opening image file."));
        }
        // A sized request has to load the source first, so it must fail the same way and leave
        // neither the source nor a copy behind.
        EXPECT_THROW(OrvSharedImage::get(file.c_str(), 2, 2), OrvException);
        EXPECT_EQ(OrvSharedImage::num_images(), 0);
    }
    // The cast picks the overload that takes a name; get() also accepts a record pointer, so a
    // bare nullptr would be ambiguous.
    EXPECT_THROW(OrvSharedImage::get(static_cast<const char*>(nullptr)), OrvException);
    EXPECT_EQ(OrvSharedImage::find(nullptr, 1), nullptr);
}

TEST_F(OrvSharedImageTest, HandlerListIgnoresRepeatsNullsAndUnlistedRemovals)
{
    EXPECT_EQ(OrvSharedImage::first_handler(), nullptr);
    OrvSharedImage::add_handler(readTestFormat);
    OrvSharedImage::add_handler(readTestFormat);
    OrvSharedImage::add_handler(nullptr);
    EXPECT_EQ(OrvSharedImage::num_handlers(), 1);
    OrvSharedImage::remove_handler(rejectAll);
    EXPECT_EQ(OrvSharedImage::num_handlers(), 1);
    EXPECT_EQ(OrvSharedImage::first_handler(), &readTestFormat);

    OrvSharedImage::add_handler(rejectAll);
    OrvSharedImage::add_handler(readAsOnePixel);
    // Removes the front of a list of three, so the remaining two must close the gap and keep their
    // order.
    OrvSharedImage::remove_handler(readTestFormat);
    EXPECT_EQ(OrvSharedImage::num_handlers(), 2);
    EXPECT_EQ(OrvSharedImage::first_handler(), &rejectAll) << "later entries move down";
    OrvSharedImage::remove_all_handlers();
    EXPECT_EQ(OrvSharedImage::first_handler(), nullptr);
}

} // namespace
