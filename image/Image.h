#pragma once

#include <string>

#include "image/OrvSharedImage.h"

class OrvBasicImage;

namespace orv {

/// A reference-counting handle on a shared `OrvBasicImage` in the `OrvSharedImage` cache.
///
/// Every handle holds one reference on its record: copying a handle shares the image, and
/// destroying the last handle on a record removes it from the cache and deletes its image. Holders
/// reach the pixels through image() and may write them or resize the grid in place; every handle on
/// the record sees the change. Assigning a new handle (`handle = orv::Image();`) lets go of the old
/// image.
///
/// Thread contract: host thread only, like the cache it counts in; handles are not to be copied,
/// assigned or destroyed on two threads at once, even for different records.
class Image {
public:
    /// A new anonymous image of 0 × 0 (an image without pixels).
    Image();
    /// A new anonymous w × h image of black pixels (no pixels when w or h is below 1).
    Image(int w, int h);
    /// The cached image loaded from the file name, loaded now when it is not cached.
    /// Throws OrvException with the translation of "Error opening image file." when it cannot be
    /// loaded.
    explicit Image(const std::string& name);
    /// Shares other's image.
    Image(const Image& other);
    /// Lets go of the held image and shares other's; assigning a handle to itself does nothing.
    Image& operator=(const Image& other);
    /// Lets go of the held image; the last handle on it deletes it.
    virtual ~Image();

    /// A handle on a w × h version of this image (OrvSharedImage::copy): this very image when it is
    /// already w × h, else a nearest-sample resized copy with this image's orientation, or no image
    /// when w or h is below 1. Throws vigra::PreconditionViolation when this image has no pixels and
    /// w and h are at least 1.
    Image copy(int w, int h) const;

    /// The shared image, or null for a record without one; valid while a handle on it lives.
    OrvBasicImage* image() const { return record->image(); }
    /// The cache record this handle counts on.
    OrvSharedImage* sharedImage() const { return record; }

private:
    /// Takes over a reference already counted for this handle.
    explicit Image(OrvSharedImage* counted) : record(counted) {}

    OrvSharedImage* record;
};

} // namespace orv
