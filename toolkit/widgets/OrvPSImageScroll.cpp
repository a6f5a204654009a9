#include "toolkit/widgets/OrvPSImageScroll.h"

#include <FL/fl_draw.H>

#include "toolkit/fltk/fl_draw_ext.h"

OrvPSImageScroll::OrvPSImageScroll(int x, int y, int w, int h, const char* label)
    : OrvCanvasScroll(x, y, w, h, label)
{
    sig_line.connect(sigc::mem_fun(*this, &OrvPSImageScroll::image_cb));
    end();
}

OrvPSImageScroll::~OrvPSImageScroll() = default;

void OrvPSImageScroll::image_cb(int x, int y, int n, uchar* out)
{
    // upperLeft() checks for an empty buffer and throws the precondition violation.
    const auto row = image->upperLeft() + vigra::Diff2D(x, y);
    for (int i = 0; i < n; ++i, out += 3) {
        const vigra::RGBValue<float>& v = row[vigra::Diff2D(i, 0)];
        displayPixel(v.red(), v.green(), v.blue(), out);
    }
}

void OrvPSImageScroll::draw()
{
    fltk::Fl_Group::draw();
    // An empty buffer draws nothing more, like no buffer: its rows cannot be asked for.
    if (image == nullptr || image->width() < 1 || image->height() < 1) {
        return;
    }
    const int iw = image->width();
    const int ih = image->height();
    const OrvCanvas::Area& a = imageArea;
    const int dx = (a.w - iw) / 2;
    const int dy = (a.h - ih) / 2;
    fl_push_clip(a.x, a.y, a.w, a.h);
    fltk::fl_draw_image(sig_line, a.x + dx, a.y + dy, iw, ih, 3);
    fl_pop_clip();
}
