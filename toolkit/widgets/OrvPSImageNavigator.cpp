/*
 * Paints a high-range picture as a thumbnail, row by row. The constructor links the row signal to
 * the row callback, draw() hands that signal to the image routine, and the callback samples,
 * decodes and converts each pixel. The callback relies on draw() to have checked that there is a
 * picture with pixels. The selection box is taken away first and put back last, so that it lies
 * over the fresh thumbnail.
 */
#include "toolkit/widgets/OrvPSImageNavigator.h"

#include <cmath>

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include "image/OrvBasicImage.h"
#include "toolkit/fltk/fl_draw_ext.h"

OrvPSImageNavigator::OrvPSImageNavigator(int x, int y, int w, int h, const char* label)
    : OrvCanvasNavigator(x, y, w, h, label)
{
    sig_line.connect(sigc::mem_fun(*this, &OrvPSImageNavigator::image_cb));
}

OrvPSImageNavigator::~OrvPSImageNavigator() = default;

void OrvPSImageNavigator::decode(const RGBEValue& pixel, float out[3])
{
    if (pixel.e == 0) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // The 136 is the exponent bias 128 plus the 8 bits of a byte mantissa: r = 128 with e = 129
    // gives 128 × 2^-7 = 1.0.
    const float scale = static_cast<float>(std::ldexp(1.0, pixel.e - 136));
    out[0] = static_cast<float>(pixel.r) * scale;
    out[1] = static_cast<float>(pixel.g) * scale;
    out[2] = static_cast<float>(pixel.b) * scale;
}

void OrvPSImageNavigator::image_cb(int x, int y, int n, uchar* out)
{
    const int w = contentArea.w;
    const int h = contentArea.h;
    // The range spans the whole thumbnail, so one iterator step is one thumbnail pixel and the
    // iterator picks the source sample.
    const OrvBasicImage::range r = image->image()->horizontalRange(w, h, 0, 0, w, h);
    OrvBasicImage::Iterator it = r.first + vigra::Diff2D(x, y);
    for (int i = 0; i < n; ++i, out += 3) {
        float v[3];
        decode(*it, v);
        displayPixel(v[0], v[1], v[2], out);
        it += vigra::Diff2D(1, 0);
    }
}

void OrvPSImageNavigator::draw()
{
    erase_selection_box();
    draw_box();
    draw_label();
    // No picture, a handle without an image, or an image without pixels: only the box, even with a
    // selection (the thumbnail range of an empty image cannot be made).
    const OrvBasicImage* picture = image != nullptr ? image->image() : nullptr;
    if (picture == nullptr || picture->width() < 1 || picture->height() < 1) {
        return;
    }
    // Clipped to the inside of the frame, which the thumbnail must not paint over.
    fl_push_clip(x() + Fl::box_dx(box()), y() + Fl::box_dy(box()), w() - Fl::box_dw(box()),
                 h() - Fl::box_dh(box()));
    fltk::fl_draw_image(sig_line, contentArea.x, contentArea.y, contentArea.w, contentArea.h, 3);
    fl_pop_clip();
    if (boxShown) {
        draw_selection_box();
    }
}
