/*
 * Checks how orv::Image handles share, replace and free the record and image behind them. Sharing
 * is read from the record's refcount() and from equal pointers, deletion from DeletionWatch. The
 * expected num_images() values are absolute, so a record left over from an earlier test in the
 * same process would break them.
 */
#include "image/Image.h"

#include <libintl.h>

#include <string>

#include <gtest/gtest.h>
#include <vigra/error.hxx>

#include "image/OrvBasicImage.h"
#include "image/utilities/OrvException.h"
#include "tests/image/sharedImageTestSupport.h"

namespace {

using ImageTest = sharedtest::SharedImageTest;

// Watches an image's deletion through its trackable base.
struct DeletionWatch {
    bool deleted = false;
    // The watch registers its own address, which notify casts back to set the flag; a copy of the
    // watch would not be told.
    explicit DeletionWatch(const OrvBasicImage* image) { image->add_destroy_notify_callback(this, notify); }
    static void* notify(void* data)
    {
        static_cast<DeletionWatch*>(data)->deleted = true;
        return nullptr;
    }
};

TEST_F(ImageTest, CopiesShareAndTheLastHandleFreesTheImage)
{
    orv::Image a;
    orv::Image b;
    EXPECT_NE(a.sharedImage(), b.sharedImage());
    EXPECT_EQ(a.sharedImage()->refcount(), 1);
    EXPECT_EQ(b.sharedImage()->refcount(), 1);
    DeletionWatch watch(a.image());
    {
        const orv::Image copy(a);
        EXPECT_EQ(copy.sharedImage(), a.sharedImage());
        EXPECT_EQ(copy.image(), a.image());
        EXPECT_EQ(a.sharedImage()->refcount(), 2);
    }
    EXPECT_EQ(a.sharedImage()->refcount(), 1);
    EXPECT_FALSE(watch.deleted);
    {
        const orv::Image last(a);
        // The first record goes from two references to one here, and to none when last leaves the
        // block, so the flag must change between the two checks.
        a = b; // a lets go; the copy is the last handle on the first image
        EXPECT_FALSE(watch.deleted);
    }
    EXPECT_TRUE(watch.deleted);
    EXPECT_EQ(OrvSharedImage::num_images(), 1);
    EXPECT_EQ(a.sharedImage(), b.sharedImage());
    EXPECT_EQ(b.sharedImage()->refcount(), 2);
}

// Fault: releasing before counting the new reference frees the image on self-assignment.
TEST_F(ImageTest, SelfAssignmentKeepsTheImage)
{
    orv::Image a(2, 2);
    orv::Image& alias = a;
    DeletionWatch watch(a.image());
    a = alias;
    EXPECT_FALSE(watch.deleted);
    EXPECT_EQ(a.sharedImage()->refcount(), 1);
    EXPECT_EQ(a.image()->width(), 2);

    // Assigning a handle on the same record keeps the count balanced.
    orv::Image same(a);
    // One reference is gained and one released on the same record, so the count stays at 2 for a
    // and same.
    a = same;
    EXPECT_EQ(a.sharedImage()->refcount(), 2);
}

TEST_F(ImageTest, AssigningAFreshHandleResetsTheImage)
{
    orv::Image navigator;
    DeletionWatch watch(navigator.image());
    navigator = orv::Image();
    EXPECT_TRUE(watch.deleted);
    EXPECT_EQ(navigator.image()->width(), 0);
    // The temporary has died by the end of the assignment, which leaves navigator as the sole
    // owner of the new record.
    EXPECT_EQ(navigator.sharedImage()->refcount(), 1);
    EXPECT_EQ(OrvSharedImage::num_images(), 1);
}

// The navigator's use: a default handle whose grid is resized in place, seen by every handle.
TEST_F(ImageTest, GridResizedInPlaceIsSeenThroughEveryHandle)
{
    orv::Image navigator;
    const orv::Image view(navigator);
    navigator.image()->pixels().resize(4, 3, RGBEValue{1, 2, 3, 136});
    EXPECT_EQ(view.image()->width(), 4);
    EXPECT_EQ(view.image()->pixels()(3, 2).b, 3);
    EXPECT_EQ(navigator.sharedImage()->width(), 0) << "the recorded size is the cache key";
    // A copy at the grid's size is the image itself.
    const orv::Image same = navigator.copy(4, 3);
    EXPECT_EQ(same.sharedImage(), navigator.sharedImage());
    // navigator, view and same each hold one reference.
    EXPECT_EQ(navigator.sharedImage()->refcount(), 3);
}

TEST_F(ImageTest, CopyKeepsTheOrientation)
{
    orv::Image turned(3, 2);
    turned.image()->orientation(6);
    const orv::Image copy = turned.copy(6, 4);
    ASSERT_NE(copy.image(), nullptr);
    EXPECT_NE(copy.sharedImage(), turned.sharedImage());
    // OrvBasicImage::copy yields orientation 1, so the 6 has to be carried over above it. The
    // sizes are in stored axes: 6 × 4 is not swapped although orientation 6 transposes the
    // display.
    EXPECT_EQ(copy.image()->orientation(), 6);
    EXPECT_EQ(copy.image()->width(), 6);
    EXPECT_EQ(copy.image()->height(), 4);
    EXPECT_EQ(copy.sharedImage()->refcount(), 1) << "the handle adopts the copy's reference";

    const orv::Image none = turned.copy(0, 4);
    EXPECT_EQ(none.image(), nullptr);
    // A target size of zero gives a handle without an image, while a source without pixels throws.
    EXPECT_THROW(orv::Image().copy(2, 2), vigra::PreconditionViolation);
}

TEST_F(ImageTest, NamedHandlesShareTheLoadedImage)
{
    OrvSharedImage::add_handler(sharedtest::readTestFormat);
    const std::string file = writeImageFile("handle", 3, 2);
    orv::Image first(file);
    const orv::Image second(file);
    // Opening the same name again must find the loaded image; a second load would give another
    // pointer and a count of 1.
    EXPECT_EQ(first.image(), second.image());
    EXPECT_EQ(first.image()->pixels()(2, 1).r, 2);
    EXPECT_EQ(first.sharedImage()->refcount(), 2);
}

TEST_F(ImageTest, MissingFileThrowsTheTranslatedMessage)
{
    try {
        const orv::Image missing(std::string("/nonexistent/orv.img"));
        ADD_FAILURE() << "no exception";
    } catch (const OrvException& e) {
        // Both sides go through gettext, so the comparison holds in any locale.
        EXPECT_STREQ(e.what(), gettext("Error opening image file."));
    }
    // A failed load must not leave a record behind.
    EXPECT_EQ(OrvSharedImage::num_images(), 0);
}

} // namespace
