/*
 * Balances the reference count of a cache record over a handle's life: the constructors store a
 * record already counted for them, and assignment and destruction give that count back with
 * release().
 */
#include "image/Image.h"

#include "image/OrvBasicImage.h"

namespace orv {

Image::Image() : record(OrvSharedImage::get()) {}

Image::Image(int w, int h) : record(OrvSharedImage::get(w, h)) {}

Image::Image(const std::string& name) : record(OrvSharedImage::get(name.c_str())) {}

Image::Image(const Image& other) : record(OrvSharedImage::get(other.record)) {}

Image& Image::operator=(const Image& other)
{
    if (this != &other) {
        // Counted before the release, so the release can never free the record that other holds.
        OrvSharedImage* const shared = OrvSharedImage::get(other.record);
        record->release();
        record = shared;
    }
    return *this;
}

Image::~Image()
{
    record->release();
}

Image Image::copy(int w, int h) const
{
    Image result(record->copy(w, h));
    if (OrvBasicImage* const resized = result.image(); resized != nullptr && image() != nullptr) {
        // The pixels are resized in stored order, so the copy needs the same orientation code to
        // be shown upright.
        resized->orientation(image()->orientation());
    }
    return result;
}

} // namespace orv
