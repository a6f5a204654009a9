// JPEG through libjpeg itself: the decoder warns about scan data that is missing or corrupt ("premature
// end of data segment") and goes on with a made-up picture; those warnings make the file damaged.

#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>

#include <cstring>
#include <memory>

// jpeglib.h needs size_t and FILE declared before it, and jerror.h after it.
#include <jpeglib.h>
// (kept in this order)
#include <jerror.h>

#include "host/ImageFormats.h"

namespace nimbrel::host::formats {

namespace {

struct JpegErrors {
    jpeg_error_mgr manager;
    jmp_buf jump;
    bool damaged = false;
    int stopCode = 0; ///< the message code of the error that stopped the decoder
};

void stop(j_common_ptr info)
{
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    errors->stopCode = info->err->msg_code;
    longjmp(errors->jump, 1);
}

void note(j_common_ptr info, int level)
{
    if (level >= 0) {
        return; // trace messages
    }
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
    switch (info->err->msg_code) {
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_JPEG_EOF:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_TOO_MUCH_DATA:
        errors->damaged = true;
        break;
    default:
        break; // an odd but sound header (a JFIF version, an Adobe transform, a bad ICC chunk)
    }
}

void quiet(j_common_ptr) {}

struct Decoder {
    jpeg_decompress_struct info;
    JpegErrors errors;
    FILE* file = nullptr;
    bool created = false;
};

// Only C calls between setjmp and the jumps into it: no object with a destructor lives in these frames.

bool readHeader(Decoder& d)
{
    if (setjmp(d.errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&d.info);
    d.created = true;
    jpeg_stdio_src(&d.info, d.file);
    jpeg_save_markers(&d.info, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&d.info, TRUE);
    return true;
}

bool readPixels(Decoder& d, unsigned char* const planes[3], JOCTET** icc, unsigned int* iccSize)
{
    if (setjmp(d.errors.jump) != 0) {
        return false;
    }
    jpeg_read_icc_profile(&d.info, icc, iccSize);
    d.info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d.info);
    if (d.info.output_components != 3) {
        return false;
    }
    const JDIMENSION w = d.info.output_width;
    JSAMPARRAY row =
        (*d.info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&d.info), JPOOL_IMAGE, w * 3, 1);
    while (d.info.output_scanline < d.info.output_height) {
        const size_t y = d.info.output_scanline;
        // A damaged stream is given up at once: a header may claim far more rows than the data holds.
        if (jpeg_read_scanlines(&d.info, row, 1) != 1 || d.errors.damaged) {
            return false;
        }
        for (JDIMENSION x = 0; x < w; ++x) {
            for (int c = 0; c < 3; ++c) {
                planes[c][y * w + x] = row[0][x * 3 + JDIMENSION(c)];
            }
        }
    }
    jpeg_finish_decompress(&d.info);
    return true;
}

} // namespace

void readJpeg(const std::string& path, ImageFile& image, std::uint64_t memoryLimit)
{
    std::unique_ptr<Decoder> d = std::make_unique<Decoder>();
    d->info.err = jpeg_std_error(&d->errors.manager);
    d->errors.manager.error_exit = &stop;
    d->errors.manager.emit_message = &note;
    d->errors.manager.output_message = &quiet;
    d->file = ::fopen(path.c_str(), "rb");
    if (d->file == nullptr) {
        failRead(path, std::strerror(errno));
    }
    struct Closer {
        Decoder& d;
        ~Closer()
        {
            if (d.created) {
                jpeg_destroy_decompress(&d.info);
            }
            ::fclose(d.file);
        }
    } closer{*d};
    if (!readHeader(*d)) {
        if (d->errors.stopCode == JERR_BAD_PRECISION) {
            failRead(path,
                     "samples of type " + std::to_string(d->info.data_precision) +
                         "-bit JPEG are not supported (use 8- or 16-bit integer or 32-bit float samples)");
        }
        failRead(path, damaged());
    }
    Layout layout;
    layout.width = d->info.image_width;
    layout.height = d->info.image_height;
    layout.depth = d->info.data_precision == 8 ? 8 : 0;
    layout.sampleType = std::to_string(d->info.data_precision) + "-bit JPEG";
    switch (d->info.jpeg_color_space) {
    case JCS_GRAYSCALE:
        layout.colourBands = 1;
        break;
    case JCS_CMYK:
    case JCS_YCCK:
        layout.colourBands = 4;
        break;
    default:
        layout.colourBands = d->info.num_components == 3 ? 3 : d->info.num_components;
        break;
    }
    startDocument(path, image, layout, memoryLimit);
    unsigned char* const planes[3] = {image.document.plane(0), image.document.plane(1),
                                      image.document.plane(2)};
    JOCTET* icc = nullptr;
    unsigned int iccSize = 0;
    const bool read = readPixels(*d, planes, &icc, &iccSize);
    if (icc != nullptr) {
        image.iccProfile.assign(icc, icc + iccSize);
        ::free(icc);
    }
    if (!read || d->errors.damaged) {
        failRead(path, damaged());
    }
}

} // namespace nimbrel::host::formats
