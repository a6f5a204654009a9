#pragma once

#include <cstdint>

class OrvBasicImage;

/// A reference-counted record that lets several owners share one `OrvBasicImage`, kept in a
/// process-wide cache sorted by name, source flag, width and height.
///
/// A record is found again by its file name (and size), or made anonymously with a given size; an
/// anonymous record is named by its own address, so its name is unique among the living records.
/// Named images are loaded through a list of format handlers; with no handler registered every
/// named load fails.
///
/// Counting: every `get` and every `copy` hands out one reference, `release()` gives one back, and
/// the record leaves the cache and is deleted when the last one is given back. `find` hands out no
/// reference. Code normally reaches the cache through `orv::Image`, which does the counting.
///
/// Thread contract: the cache has no lock. Records, the cache and the handler list are used on the
/// host thread only.
class OrvSharedImage {
public:
    /// A format handler: returns a new image, owned by the caller, when it recognises the file name
    /// from its first headerLength bytes in header (unread bytes are 0), else null.
    using Handler = OrvBasicImage* (*)(const char* name, unsigned char* header, int headerLength);

    /// Number of header bytes read from a file and handed to the handlers.
    static constexpr int kHeaderLength = 64;

    /// An anonymous record: named by its own address, source flag 1, count 1, no image, 0 × 0, not
    /// owning. Not yet in the cache (see add()).
    OrvSharedImage();
    /// A record of the given name (copied; null is kept as no name), source flag 1, count 1. With an
    /// image it takes ownership of it and its size; without one it is 0 × 0 and loads the file name
    /// through the handlers (reload()). Not yet in the cache (see add()).
    OrvSharedImage(const char* name, OrvBasicImage* image);
    OrvSharedImage(const OrvSharedImage&) = delete;
    OrvSharedImage& operator=(const OrvSharedImage&) = delete;

    /// A new anonymous record in the cache holding a new w × h black `OrvBasicImage`, owned, count 1,
    /// recorded size w × h. A width or height below 1 gives an image without pixels.
    static OrvSharedImage* get(int w, int h);
    /// get(0, 0).
    static OrvSharedImage* get();
    /// The cached source image of that name with one more reference, else a new record loaded from
    /// the file, added to the cache with count 1.
    ///
    /// Throws OrvException with the translation of "Error opening image file." when the file cannot
    /// be opened, no handler recognises it, or name is null; the cache is then unchanged.
    static OrvSharedImage* get(const char* name);
    /// The cached copy of that name resized to w × h (source flag 0) with one more reference, else a
    /// resized copy of the cached source image of that name (loaded first when it is not cached),
    /// see copy(). A source image loaded only for this copy is released again once the copy is made,
    /// so it stays cached only while someone else holds it.
    ///
    /// Throws like get(name), and vigra::PreconditionViolation when the source has no pixels.
    static OrvSharedImage* get(const char* name, int w, int h);
    /// One more reference on image, which is returned (null for null).
    static OrvSharedImage* get(OrvSharedImage* image);

    /// The cached record of that name and source flag (1 source, 0 resized copy), or null; the
    /// count is not changed. Null for a null name and when the cache is empty.
    static OrvSharedImage* find(const char* name, int source);
    /// The cached record with all four keys equal, or null; the count is not changed.
    static OrvSharedImage* find(const char* name, int source, int w, int h);

    /// Cache order: names by strcmp (no name sorts as the empty text), then source flag, width and
    /// height, each ascending. Negative, zero or positive like strcmp.
    static int sort_func(const OrvSharedImage* a, const OrvSharedImage* b);
    /// The cache order on the name and the source flag only: the order of lookups by name.
    static int orig_func(const OrvSharedImage* a, const OrvSharedImage* b);

    /// A w × h version of this record with one reference handed to the caller. When the image is
    /// exactly w × h this record itself, with its count raised. Otherwise a new record in the cache
    /// with the same name, source flag 0, count 1, recorded size w × h, owning the nearest-sample
    /// `OrvBasicImage::copy(w, h)` of the image (null when there is no image or w or h is below 1).
    ///
    /// Throws vigra::PreconditionViolation, before anything is added, when the image has no pixels
    /// and w and h are at least 1.
    OrvSharedImage* copy(int w, int h);

    /// Puts this record into the cache (the array grows by 32 entries when full) and sorts it.
    /// A record is added once; release() takes it out again.
    void add();
    /// Gives back one reference. At 0 the record leaves the cache and is deleted; the cache's array
    /// is freed when no record is left. The caller must not use the record afterwards.
    void release();

    /// The record's name, or null when it has none.
    const char* name() const { return nameText; }
    /// Replaces the name with a copy of name (null: no name). A record in the cache is sorted into
    /// its new place, so lookups by the new name find it.
    void name(const char* name);

    /// Loads the file of the record's name through the handlers, the first recognising one winning.
    /// The new image replaces (and deletes, when owned) the old one and is owned; when the record
    /// has a recorded width or height that is not 0 and differs, the new image is first resized to
    /// the recorded size. The record's size becomes the image's (0 × 0 when that resize gives none).
    /// Nothing changes when the record has no name, the file cannot be opened or no handler
    /// recognises it. Handles taken on the record read its new image; pointers kept to the old one
    /// are no longer valid.
    void reload();

    /// The image, or null; owned by the record when owner() is 1. Holders may write its pixels and
    /// resize its grid in place; the recorded size stays what it was.
    OrvBasicImage* image() const { return imagePointer; }
    /// 1 for a loaded or created image, 0 for a resized copy of another record.
    std::int32_t source() const { return sourceFlag; }
    /// Number of references handed out and not yet given back.
    std::int32_t refcount() const { return referenceCount; }
    /// The recorded size (the cache keys), taken when the record was loaded, created or copied.
    std::int32_t width() const { return recordedWidth; }
    std::int32_t height() const { return recordedHeight; }
    /// 1 when the record deletes its image on destruction.
    std::int32_t owner() const { return ownsImage; }

    /// Appends handler to the list; a null handler or one already listed is ignored.
    static void add_handler(Handler handler);
    /// Removes the first entry equal to handler; nothing happens when it is not listed.
    static void remove_handler(Handler handler);
    /// Empties the list.
    static void remove_all_handlers();
    /// The first handler, or null when there is none.
    static Handler first_handler();
    /// Number of listed handlers.
    static int num_handlers() { return num_handlers_; }

    /// Number of records in the cache, and the capacity of its array (0 once the array is freed).
    static int num_images() { return num_images_; }
    static int alloc_images() { return alloc_images_; }

protected:
    /// Frees the name and, when owning, the image. Records are deleted by release().
    virtual ~OrvSharedImage();

private:
    struct Deleter {
        void operator()(OrvSharedImage* record) const { delete record; }
    };

    /// The four cache keys of a record or of a lookup.
    struct Key {
        const char* name;
        std::int32_t source;
        std::int32_t width;
        std::int32_t height;
    };
    Key key() const { return {nameText, sourceFlag, recordedWidth, recordedHeight}; }
    /// The cache order on the first keyCount keys (2 or 4).
    static int compare(const Key& a, const Key& b, int keyCount);
    /// Binary search of the cache on the first keyCount keys.
    static OrvSharedImage* search(const Key& key, int keyCount);
    static void sortCache();
    /// Index of this record in the cache, or -1.
    int indexInCache() const;

    char* nameText = nullptr;
    std::int32_t sourceFlag = 1;
    std::int32_t referenceCount = 1;
    OrvBasicImage* imagePointer = nullptr;
    std::int32_t recordedWidth = 0;
    std::int32_t recordedHeight = 0;
    std::int32_t ownsImage = 0;

    // Plain pointers and counts, constant-initialised and never destroyed: handles in static
    // storage may release their records during the program's exit, after other statics are gone.
    static OrvSharedImage** images_;
    static int num_images_;
    static int alloc_images_;
    static Handler* handlers_;
    static int num_handlers_;
    static int alloc_handlers_;
};
