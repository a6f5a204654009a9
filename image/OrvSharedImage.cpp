/*
 * Keeps reference-counted image records in one static list, so that requests for the same name,
 * and where given the same size, share a record. Lookups are binary searches, so the list has to
 * be in `sort_func` order before each one; adding a record or renaming a cached one sorts it
 * again. A lookup that misses loads the file through the registered handlers or resamples a record
 * already found, then caches the result. Each `get` hands out a reference that is given back with
 * `release`, which unlists and deletes the record when the count runs out.
 */
#include "image/OrvSharedImage.h"

#include <libintl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "image/OrvBasicImage.h"
#include "image/utilities/OrvException.h"

OrvSharedImage** OrvSharedImage::images_ = nullptr;
int OrvSharedImage::num_images_ = 0;
int OrvSharedImage::alloc_images_ = 0;
OrvSharedImage::Handler* OrvSharedImage::handlers_ = nullptr;
int OrvSharedImage::num_handlers_ = 0;
int OrvSharedImage::alloc_handlers_ = 0;

namespace {

// Both lists grow by this many entries at a time.
constexpr int kGrowth = 32;

// Returns a `new[]` copy that the caller must free with `delete[]`; null stays null, so a record
// may have no name.
char* copyText(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    const std::size_t length = std::strlen(text);
    char* result = new char[length + 1];
    std::memcpy(result, text, length + 1);
    return result;
}

// Sign of a − b without the overflow of the difference itself.
int compareNumbers(std::int32_t a, std::int32_t b)
{
    return (a > b) - (a < b);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Appends value to a list that grows by kGrowth entries: a new array, the old entries copied and
// the old array freed.
template <class T>
void append(T*& list, int& count, int& capacity, T value)
{
    // The first append arrives with a null list and both numbers 0: nothing is copied, deleting
    // null does nothing, and the capacity becomes 32. The 33rd entry then moves the list to an
    // array of 64.
    if (count == capacity) {
        T* grown = new T[static_cast<std::size_t>(capacity + kGrowth)];
        std::copy(list, list + count, grown);
        delete[] list;
        list = grown;
        capacity += kGrowth;
    }
    list[count++] = value;
}

} // namespace

// Uses the record's own address as its name, which keeps anonymous records apart while they live.
OrvSharedImage::OrvSharedImage()
{
    std::ostringstream address;
    address << static_cast<const void*>(this);
    nameText = copyText(address.str().c_str());
}

// Takes ownership of `image` when one is passed; otherwise tries to load the file called `name`. A
// failed load leaves the record without an image, which `get(name)` tests for.
OrvSharedImage::OrvSharedImage(const char* name, OrvBasicImage* image) : nameText(copyText(name))
{
    if (image != nullptr) {
        imagePointer = image;
        ownsImage = 1;
        recordedWidth = image->width();
        recordedHeight = image->height();
    } else {
        reload();
    }
}

// Does not touch the list: a cached record has to go through `release`, or its entry would dangle.
OrvSharedImage::~OrvSharedImage()
{
    delete[] nameText;
    if (ownsImage != 0) {
        delete imagePointer;
    }
}

OrvSharedImage* OrvSharedImage::get(int w, int h)
{
    std::unique_ptr<OrvSharedImage, Deleter> record(new OrvSharedImage());
    record->imagePointer = new OrvBasicImage(w, h);
    record->ownsImage = 1;
    record->recordedWidth = w;
    record->recordedHeight = h;
    // Listed only once size and image are set, because the sort reads them as keys.
    record->add();
    return record.release();
}

OrvSharedImage* OrvSharedImage::get()
{
    return get(0, 0);
}

OrvSharedImage* OrvSharedImage::get(const char* name)
{
    if (OrvSharedImage* cached = find(name, 1)) {
        return get(cached);
    }
    std::unique_ptr<OrvSharedImage, Deleter> record(new OrvSharedImage(name, nullptr));
    if (record->imagePointer == nullptr) {
        throw OrvException(gettext("Error opening image file."));
    }
    record->add();
    return record.release();
}

// Tries the cheapest source first: a cached copy of exactly this size, then a cached original to
// resample, and the file last.
OrvSharedImage* OrvSharedImage::get(const char* name, int w, int h)
{
    if (OrvSharedImage* cached = find(name, 0, w, h)) {
        return get(cached);
    }
    if (OrvSharedImage* source = find(name, 1)) {
        return source->copy(w, h);
    }
    // The reference of this load is only needed while the copy is made.
    OrvSharedImage* loaded = get(name);
    struct Release {
        OrvSharedImage* record;
        ~Release() { record->release(); }
    } const releaseLoaded{loaded};
    // `copy` takes its reference before `releaseLoaded` drops the one from loading. This matters
    // when the file already has the size w × h: `copy` then returns `loaded` itself, which must
    // survive the release.
    return loaded->copy(w, h);
}

OrvSharedImage* OrvSharedImage::get(OrvSharedImage* image)
{
    if (image != nullptr) {
        ++image->referenceCount;
    }
    return image;
}

// Orders by name, source flag, width and height; a null name counts as an empty one. With
// `keyCount` 2 the size is ignored, so "a", 1, 100 × 50 equals "a", 1, 0 × 0.
int OrvSharedImage::compare(const Key& a, const Key& b, int keyCount)
{
    const int byName = std::strcmp(a.name != nullptr ? a.name : "", b.name != nullptr ? b.name : "");
    if (byName != 0) {
        return byName;
    }
    if (const int bySource = compareNumbers(a.source, b.source); bySource != 0 || keyCount == 2) {
        return bySource;
    }
    if (const int byWidth = compareNumbers(a.width, b.width); byWidth != 0) {
        return byWidth;
    }
    return compareNumbers(a.height, b.height);
}

int OrvSharedImage::sort_func(const OrvSharedImage* a, const OrvSharedImage* b)
{
    return compare(a->key(), b->key(), 4);
}

int OrvSharedImage::orig_func(const OrvSharedImage* a, const OrvSharedImage* b)
{
    return compare(a->key(), b->key(), 2);
}

// Works with 2 keys as well as 4: a list sorted by all four is also sorted by the first two. If
// several records match, whichever the halving meets first is returned.
OrvSharedImage* OrvSharedImage::search(const Key& key, int keyCount)
{
    int low = 0;
    int high = num_images_ - 1;
    while (low <= high) {
        const int middle = low + (high - low) / 2;
        const int order = compare(key, images_[middle]->key(), keyCount);
        if (order == 0) {
            return images_[middle];
        }
        if (order < 0) {
            high = middle - 1;
        } else {
            low = middle + 1;
        }
    }
    return nullptr;
}

OrvSharedImage* OrvSharedImage::find(const char* name, int source)
{
    if (name == nullptr || num_images_ == 0) {
        return nullptr;
    }
    // The zero sizes are placeholders that a two-key comparison never reads.
    return search({name, source, 0, 0}, 2);
}

OrvSharedImage* OrvSharedImage::find(const char* name, int source, int w, int h)
{
    if (name == nullptr || num_images_ == 0) {
        return nullptr;
    }
    return search({name, source, w, h}, 4);
}

OrvSharedImage* OrvSharedImage::copy(int w, int h)
{
    // A matching size shares this record with one more reference instead of duplicating the
    // pixels.
    if (imagePointer != nullptr && imagePointer->width() == w && imagePointer->height() == h) {
        return get(this);
    }
    std::unique_ptr<OrvBasicImage> resized;
    if (imagePointer != nullptr) {
        resized = imagePointer->copy(w, h); // null for w or h below 1
    }
    // Built as an anonymous record and renamed: the named constructor would load the file.
    std::unique_ptr<OrvSharedImage, Deleter> record(new OrvSharedImage());
    char* sameName = copyText(nameText);
    delete[] record->nameText;
    record->nameText = sameName;
    // Marks the record as resampled, so that two-key searches for an original with source 1 pass
    // over it.
    record->sourceFlag = 0;
    record->imagePointer = resized.release();
    record->ownsImage = 1;
    record->recordedWidth = w;
    record->recordedHeight = h;
    record->add();
    return record.release();
}

void OrvSharedImage::sortCache()
{
    std::sort(images_, images_ + num_images_,
              [](const OrvSharedImage* a, const OrvSharedImage* b) { return sort_func(a, b) < 0; });
}

// Compares pointers one by one, since a binary search by key could land on another record with
// equal keys.
int OrvSharedImage::indexInCache() const
{
    for (int i = 0; i < num_images_; ++i) {
        if (images_[i] == this) {
            return i;
        }
    }
    return -1;
}

void OrvSharedImage::add()
{
    append(images_, num_images_, alloc_images_, this);
    if (num_images_ > 1) {
        sortCache();
    }
}

void OrvSharedImage::release()
{
    if (--referenceCount > 0) {
        return;
    }
    if (const int index = indexInCache(); index >= 0) {
        // Closing the gap keeps the remaining records in order, so no sort is needed.
        std::copy(images_ + index + 1, images_ + num_images_, images_ + index);
        --num_images_;
        if (num_images_ == 0) {
            delete[] images_;
            images_ = nullptr;
            alloc_images_ = 0;
        }
    }
    delete this;
}

void OrvSharedImage::name(const char* name)
{
    // Copied before the old text is freed, so `name` may point into the record's current name.
    char* replaced = copyText(name);
    delete[] nameText;
    nameText = replaced;
    // The name is the first key: a cached record would otherwise sit out of order and be missed
    // by the binary searches.
    if (num_images_ > 1 && indexInCache() >= 0) {
        sortCache();
    }
}

// Reads the image from the file again, at the recorded size if there is one. With no name, no
// readable file or no handler that accepts it, the record keeps its present image and size.
void OrvSharedImage::reload()
{
    if (nameText == nullptr) {
        return;
    }
    // Zero-filled, so a file shorter than the header still gives the handlers defined bytes.
    unsigned char header[kHeaderLength] = {};
    {
        const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(nameText, "rb"));
        if (!file) {
            return;
        }
        (void)std::fread(header, 1, sizeof header, file.get());
    }
    std::unique_ptr<OrvBasicImage> loaded;
    // Handlers are asked in order of registration, and the first to return an image ends the loop.
    for (int i = 0; i < num_handlers_ && !loaded; ++i) {
        loaded.reset(handlers_[i](nameText, header, kHeaderLength));
    }
    if (!loaded) {
        return;
    }
    // A recorded 0 sets no demand. A record of 50 × 40 whose file now holds 100 × 80 is resampled
    // to 50 × 40.
    if ((recordedWidth != 0 && recordedWidth != loaded->width()) ||
        (recordedHeight != 0 && recordedHeight != loaded->height())) {
        loaded = loaded->copy(recordedWidth, recordedHeight);
    }
    // The old image goes only after its replacement is ready; pointers to an owned one are invalid
    // from here on.
    if (ownsImage != 0) {
        delete imagePointer;
    }
    imagePointer = loaded.release();
    ownsImage = imagePointer != nullptr ? 1 : 0;
    recordedWidth = imagePointer != nullptr ? imagePointer->width() : 0;
    recordedHeight = imagePointer != nullptr ? imagePointer->height() : 0;
}

// Null and already registered handlers are ignored, so a single removal is enough to unregister
// one.
void OrvSharedImage::add_handler(Handler handler)
{
    if (handler == nullptr ||
        std::find(handlers_, handlers_ + num_handlers_, handler) != handlers_ + num_handlers_) {
        return;
    }
    append(handlers_, num_handlers_, alloc_handlers_, handler);
}

void OrvSharedImage::remove_handler(Handler handler)
{
    Handler* const end = handlers_ + num_handlers_;
    Handler* const found = std::find(handlers_, end, handler);
    if (found == end) {
        return;
    }
    // Shifts the later handlers down, preserving the order in which `reload` asks them.
    std::copy(found + 1, end, found);
    --num_handlers_;
}

void OrvSharedImage::remove_all_handlers()
{
    // The array and its capacity stay for later registrations to reuse.
    num_handlers_ = 0;
}

OrvSharedImage::Handler OrvSharedImage::first_handler()
{
    return num_handlers_ > 0 ? handlers_[0] : nullptr;
}
