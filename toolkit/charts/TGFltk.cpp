/*
 * Turns ROOT's drawing calls into FLTK primitives: a call looks up its colour by the stored index,
 * adds the target pad's inner offset and draws at once. The attribute setters fill the inherited
 * fields and the marker shape that those calls read, so an attribute has to be set before the call
 * it is meant for. Text takes a longer path through the instance's text engine: font, rotation,
 * glyph lookup and layout, then the alignment offset, then one blended image per glyph. Measuring
 * text uses the same engine and shares its rotation with drawing.
 */
#include "toolkit/charts/TGFltk.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <FL/Fl_Image.H>
#include <FL/fl_draw.H>

#include "TColor.h"
#include "TROOT.h"

#include "toolkit/charts/Fl_TPad.h"
#include "toolkit/charts/TFreeType.h"
#include "toolkit/fltk/fl_draw_ext.h"

namespace {

/// Glyph coverage as the alpha of an RGBA image in one colour, one pixel per coverage value.
std::vector<uchar> coverageImage(const FT_Bitmap& bitmap, uchar r, uchar g, uchar b)
{
    const int w = int(bitmap.width);
    const int h = int(bitmap.rows);
    std::vector<uchar> rgba(std::size_t(w) * std::size_t(h) * 4);
    for (int row = 0; row < h; ++row) {
        // Rows are stepped by pitch and not by width, because FreeType may pad a row; the cast
        // keeps the product in pointer width.
        const unsigned char* line = bitmap.buffer + std::ptrdiff_t(row) * bitmap.pitch;
        for (int col = 0; col < w; ++col) {
            uchar coverage = 0;
            if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) {
                // Monochrome bitmaps pack eight pixels into a byte, leftmost pixel in the highest
                // bit: column 10 is byte 1, mask 0x80 >> 2 = 0x20.
                coverage = (line[col >> 3] & (0x80 >> (col & 7))) ? 255 : 0;
            } else {
                coverage = line[col];
            }
            uchar* p = rgba.data() + (std::size_t(row) * std::size_t(w) + std::size_t(col)) * 4;
            p[0] = r;
            p[1] = g;
            p[2] = b;
            p[3] = coverage;
        }
    }
    return rgba;
}

} // namespace

TGFltk::TGFltk() : TVirtualX()
{
    Init();
}

TGFltk::TGFltk(const char* name, const char* title) : TVirtualX(name, title)
{
    Init();
}

void TGFltk::Init()
{
    fTextEngine.reset(new TFreeType());
    // A new Marker has count 0, so markers are single dots until SetMarkerStyle or SetMarkerType
    // builds a shape.
    fMarker.reset(new Marker());
    fAlign.reset(new FT_Vector{0, 0});
    fTargetPad = nullptr;
    fCharacterUpX = 1.0f;
    fCharacterUpY = 1.0f;
    fTextMagnitude = 1.0f;
}

TGFltk::~TGFltk()
{
    fTextEngine.reset();
    fMarker.reset();
    fAlign.reset();
    // A second instance going away must not uninstall the one in use.
    if (gVirtualX == this) {
        gVirtualX = gGXBatch;
        gROOT->SetBatch(kTRUE);
    }
}

// Dereferences the target pad, as OffsetY does, so callers check fTargetPad first.
Int_t TGFltk::OffsetX() const
{
    return fTargetPad->innerX();
}

Int_t TGFltk::OffsetY() const
{
    return fTargetPad->innerY();
}

bool TGFltk::SetFltkColor(Color_t cindex) const
{
    const TColor* color = gROOT->GetColor(cindex);
    if (!color) {
        return false;
    }
    Float_t r = color->GetRed();
    Float_t g = color->GetGreen();
    Float_t b = color->GetBlue();
    if (TColor::IsGrayscale()) {
        r = g = b = color->GetGrayscale();
    }
    // The product in single precision, rounded by adding a half in double.
    fltk::fl_color(uchar(int(double(r * 255.0f) + 0.5)), uchar(int(double(g * 255.0f) + 0.5)),
                   uchar(int(double(b * 255.0f) + 0.5)), 255);
    return true;
}

// Called after SetFltkColor, because on Windows FLTK loses the line style when the colour is set
// later. The stored style is passed on untranslated, since SetLineStyle has already turned it into
// an FLTK code.
void TGFltk::ApplyLineStyle() const
{
    fl_line_style(fLineStyle, fLineWidth, nullptr);
}

void TGFltk::DrawBox(Int_t x1, Int_t y1, Int_t x2, Int_t y2, EBoxMode mode)
{
    if (!fTargetPad) {
        return;
    }
    // The mode argument alone chooses between outline and fill here; fHollowFill is not consulted.
    SetFltkColor(mode == kHollow ? fLineColor : fFillColor);
    ApplyLineStyle();
    // The pads pass the lower-left corner first, so y1 is the bottom.
    const int x = x1 + OffsetX();
    // Before the offset, corners (10, 90) and (60, 20) give the top left (10, 20), a width of 50
    // and a height of 70.
    const int y = y2 + OffsetY();
    if (mode == kHollow) {
        fl_rect(x, y, x2 - x1, y1 - y2);
    } else {
        fl_rectf(x, y, x2 - x1, y1 - y2);
    }
}

void TGFltk::DrawFillArea(Int_t n, TPoint* xy)
{
    if (!fTargetPad) {
        return;
    }
    SetFltkColor(fHollowFill ? fLineColor : fFillColor);
    ApplyLineStyle();
    const int ox = OffsetX();
    const int oy = OffsetY();
    if (fHollowFill) {
        // The pads close hollow areas by repeating the first point.
        fl_begin_line();
    } else {
        // Histogram fills are not convex, and FLTK's plain polygon is filled as a convex one on X11.
        fl_begin_complex_polygon();
    }
    // The offset is added in int and xy stays unchanged, unlike in DrawPolyMarker.
    for (Int_t i = 0; i < n; ++i) {
        fl_vertex(xy[i].fX + ox, xy[i].fY + oy);
    }
    if (fHollowFill) {
        fl_end_line();
    } else {
        fl_end_complex_polygon();
    }
}

void TGFltk::DrawLine(Int_t x1, Int_t y1, Int_t x2, Int_t y2)
{
    if (!fTargetPad) {
        return;
    }
    SetFltkColor(fLineColor);
    ApplyLineStyle();
    const int ox = OffsetX();
    const int oy = OffsetY();
    fl_line(x1 + ox, y1 + oy, x2 + ox, y2 + oy);
}

void TGFltk::DrawPolyLine(Int_t n, TPoint* xy)
{
    if (!fTargetPad) {
        return;
    }
    SetFltkColor(fLineColor);
    ApplyLineStyle();
    const int ox = OffsetX();
    const int oy = OffsetY();
    fl_begin_line();
    for (Int_t i = 0; i < n; ++i) {
        fl_vertex(xy[i].fX + ox, xy[i].fY + oy);
    }
    fl_end_line();
}

void TGFltk::DrawPolyMarker(Int_t n, TPoint* xy)
{
    if (!fTargetPad) {
        return;
    }
    SetFltkColor(fMarkerColor);
    const int ox = OffsetX();
    const int oy = OffsetY();
    // After this loop xy holds window coordinates, which the drawing loops below rely on. Passing
    // the same buffer again would shift it a second time.
    for (Int_t i = 0; i < n; ++i) {
        // 16-bit arithmetic, as the points are stored.
        xy[i].fX = SCoord_t(xy[i].fX + ox);
        xy[i].fY = SCoord_t(xy[i].fY + oy);
    }
    const Marker& m = *fMarker;
    if (m.count <= 0) {
        for (Int_t i = 0; i < n; ++i) {
            fl_point(xy[i].fX, xy[i].fY);
        }
        return;
    }
    // FLTK takes the top left of the circle's bounding box: a diameter of 16 starts 8 pixels left
    // of and above the marked point.
    const int r = m.count / 2;
    for (Int_t i = 0; i < n; ++i) {
        const int px = xy[i].fX;
        const int py = xy[i].fY;
        switch (m.kind) {
        case 0:
            fl_arc(px - r, py - r, m.count, m.count, 0.0, 360.0);
            break;
        case 1:
            fl_pie(px - r, py - r, m.count, m.count, 0.0, 360.0);
            break;
        case 2:
        case 3:
            // Both kinds walk the same points, and the begin and end calls must stay matched. An
            // open polyline is not closed by FLTK, so its shape has to repeat the first point.
            if (m.kind == 2) {
                fl_begin_line();
            } else {
                fl_begin_complex_polygon(); // the full star is not convex
            }
            for (Int_t j = 0; j < m.count; ++j) {
                fl_vertex(px + m.points[std::size_t(j)].fX, py + m.points[std::size_t(j)].fY);
            }
            if (m.kind == 2) {
                fl_end_line();
            } else {
                fl_end_complex_polygon();
            }
            break;
        case 4:
            // The test on j + 1 leaves out a last point that has no partner.
            for (Int_t j = 0; j + 1 < m.count; j += 2) {
                const TPoint& a = m.points[std::size_t(j)];
                const TPoint& b = m.points[std::size_t(j + 1)];
                fl_line(px + a.fX, py + a.fY, px + b.fX, py + b.fY);
            }
            break;
        default:
            break;
        }
    }
}

// Needs a finished LayoutGlyphs(), whose ascent and width it reads in 26.6 units. With code 5, an
// ascent of 640 and a width of 6400, the offset is (3200, 320), which is (50, 5) pixels when
// unrotated.
void TGFltk::AlignText()
{
    const Int_t code = fTextAlign;
    FT_Vector& offset = *fAlign;
    const Int_t ascent = fTextEngine->fAscent;
    const Int_t width = fTextEngine->fWidth;
    if (code >= 1 && code <= 3) {
        offset.y = ascent;
    } else if (code >= 4 && code <= 6) {
        offset.y = ascent / 2;
    } else {
        offset.y = 0;
    }
    if (code == 3 || code == 6 || code == 9) {
        offset.x = width;
    } else if (code == 2 || code == 5 || code == 8) {
        offset.x = width / 2;
    } else {
        offset.x = 0;
    }
    // Rotation comes before the conversion to pixels, so that the fractions still count. The shift
    // then rounds down, so −32 becomes −1 and not 0.
    if (fTextEngine->fRotMatrix) {
        FT_Vector_Transform(&offset, fTextEngine->fRotMatrix.get());
    }
    offset.x = offset.x >> 6;
    offset.y = offset.y >> 6;
}

void TGFltk::DrawText(Int_t x, Int_t y, Float_t angle, Float_t, const char* text, ETextMode)
{
    if (!fTargetPad || !text) {
        return;
    }
    TFreeType& engine = *fTextEngine;
    // SetTextFont(Font_t) only stores the number, so the engine gets it here. The order matters
    // from here on: layout uses the rotation and the prepared glyphs, and AlignText reads the
    // layout's result.
    engine.SetTextFont(fTextFont);
    engine.SetRotationMatrix(angle);
    engine.PrepareString(text);
    engine.LayoutGlyphs();
    if (engine.fNumGlyphs == 0) {
        return;
    }
    AlignText();
    const FT_BBox& box = engine.fCBox;
    // Parts of the string left of or below its origin give a positive margin: yMin −3 and yMax 12
    // make yOff 3 and h 15.
    const Int_t xOff = box.xMin < 0 ? Int_t(-box.xMin) : 0;
    const Int_t yOff = box.yMin < 0 ? Int_t(-box.yMin) : 0;
    const Int_t h = Int_t(box.yMax) + yOff;
    const Int_t x1 = x + OffsetX() - Int_t(fAlign->x) - xOff;
    // FreeType's y grows upwards and the window's downwards, so the vertical alignment is added:
    // top alignment moves the baseline down by the ascent. The margins and h cancel against those
    // in bx and by, which leaves a glyph at x + OffsetX() − fAlign->x + left and y + OffsetY() +
    // fAlign->y − top.
    const Int_t y1 = y + OffsetY() + Int_t(fAlign->y) + yOff - h;

    const TColor* color = gROOT->GetColor(fTextColor);
    if (!color) {
        return;
    }
    Float_t r = color->GetRed();
    Float_t g = color->GetGreen();
    Float_t b = color->GetBlue();
    if (TColor::IsGrayscale()) {
        r = g = b = color->GetGrayscale();
    }
    // Truncated, not rounded, for text.
    const uchar R = uchar(int(r * 255.0f));
    const uchar G = uchar(int(g * 255.0f));
    const uchar B = uchar(int(b * 255.0f));
    fltk::fl_color(R, G, B, 255);

    // The normal mode yields one coverage byte per pixel, the mono mode packed bits; coverageImage
    // reads both.
    const FT_Render_Mode renderMode = engine.fSmoothing ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO;
    for (Int_t n = 0; n < engine.fNumGlyphs; ++n) {
        TFreeType::TTGlyph& glyph = engine.fGlyphs[n];
        if (!glyph.fImage) {
            continue;
        }
        // The bitmap replaces the outline image in the glyph buffer.
        if (FT_Glyph_To_Bitmap(&glyph.fImage, renderMode, nullptr, 1) != 0) {
            // A failed conversion leaves the outline in fImage, still owned by the glyph buffer.
            continue;
        }
        // The cast holds only after a successful conversion, when fImage points to a bitmap glyph.
        const FT_BitmapGlyph bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph.fImage);
        const FT_Bitmap& bitmap = bitmapGlyph->bitmap;
        // Blanks have an advance but no pixels.
        if (bitmap.width == 0 || bitmap.rows == 0) {
            continue;
        }
        const Int_t bx = bitmapGlyph->left + xOff;
        const Int_t by = h - bitmapGlyph->top - yOff;
        // X11 lines are opaque, so the coverage reaches the window as the alpha of an image that
        // XRender blends over what is drawn there.
        const std::vector<uchar> rgba = coverageImage(bitmap, R, G, B);
        // The image refers to the pixel data without copying it, so rgba must outlive it.
        Fl_RGB_Image image(rgba.data(), int(bitmap.width), int(bitmap.rows), 4);
        image.draw(x1 + bx, y1 + by);
    }
}

void TGFltk::GetCharacterUp(Float_t& chupx, Float_t& chupy)
{
    chupx = fCharacterUpX;
    chupy = fCharacterUpY;
}

void TGFltk::GetGeometry(Int_t, Int_t&, Int_t&, UInt_t&, UInt_t&) {}

void TGFltk::GetTextExtent(UInt_t& w, UInt_t& h, char* mess)
{
    // This leaves the engine's rotation at the identity; DrawText sets its own angle on each call
    // and is not affected.
    fTextEngine->GetTextExtent(w, h, mess);
}

Float_t TGFltk::GetTextMagnitude()
{
    return fTextMagnitude;
}

void TGFltk::SetCharacterUp(Float_t chupx, Float_t chupy)
{
    if (chupx == fCharacterUpX && chupy == fCharacterUpY) {
        return;
    }
    Float_t angle = 0;
    // The axis directions are compared exactly and give exact angles, free of the rounded pi
    // below. The zero vector is caught here too, before it could lead to a division by zero.
    if ((chupx == 0 && chupy == 0) || (chupx == 0 && chupy == 1)) {
        angle = 0;
    } else if (chupx == -1 && chupy == 0) {
        angle = 90;
    } else if (chupx == 0 && chupy == -1) {
        angle = 180;
    } else if (chupx == 1 && chupy == 0) {
        angle = 270;
    } else {
        // Squares summed in single precision; 3.14159 as the angle has always been converted.
        const Float_t squares = chupx * chupx + chupy * chupy;
        double r = double(chupx) / std::sqrt(double(squares));
        // Rounding can push the cosine just past ±1, where acos would return NaN.
        if (r < -1) {
            r = -1;
        } else if (r > 1) {
            r = 1;
        }
        // The angle from the x axis, less 90, is the tilt from upright: (−1, 1) gives 135 − 90 =
        // 45, (1, 1) gives −45.
        double a = std::acos(r) * 180.0 / 3.14159 - 90.0;
        if (chupy < 0) {
            // acos cannot tell up from down, so vectors pointing down are mirrored: (−1, −1) first
            // gives 45 and becomes 135, (1, −1) goes from −45 to 225.
            a = 180.0 - a;
        }
        // Removes what the short pi leaves over: (0, 2) comes out near 0.00008 degrees and not at
        // 0.
        if (std::fabs(a) < 0.01) {
            a = 0;
        }
        angle = Float_t(a);
    }
    TAttText::SetTextAngle(angle);
    fCharacterUpX = chupx;
    fCharacterUpY = chupy;
}

void TGFltk::SetFillColor(Color_t cindex)
{
    if (cindex >= 0) {
        // The base class is named because an unqualified call would reach this override again and
        // recurse without end. The same holds for the other setters.
        TAttFill::SetFillColor(cindex);
    }
}

void TGFltk::SetFillStyle(Style_t style)
{
    TAttFill::SetFillStyle(style);
    // The thousands digit decides: 1001 and 3004 fill, 0 and 4050 outline.
    const Int_t k = style / 1000;
    fHollowFill = (k == 1 || k == 3) ? 0 : 1;
}

void TGFltk::SetFillStyleIndex(Int_t style, Int_t fasi)
{
    TAttFill::SetFillStyle(Style_t(1000 * style + fasi));
    fHollowFill = (style == 1 || style == 3) ? 0 : 1;
}

void TGFltk::SetLineColor(Color_t cindex)
{
    if (cindex >= 0) {
        TAttLine::SetLineColor(cindex);
    }
}

void TGFltk::SetLineStyle(Style_t linestyle)
{
    Style_t style = FL_SOLID;
    switch (linestyle) {
    case 2:
        style = FL_DASH;
        break;
    case 3:
        style = FL_DOT;
        break;
    case 4:
        style = FL_DASHDOT;
        break;
    default:
        break;
    }
    // The inherited field now holds FLTK's code, so reading the style back does not return ROOT's
    // number.
    TAttLine::SetLineStyle(style);
}

void TGFltk::SetLineWidth(Width_t width)
{
    if (width < 0) {
        return;
    }
    TAttLine::SetLineWidth(width == 1 ? Width_t(0) : width);
}

void TGFltk::SetMarkerColor(Color_t cindex)
{
    if (cindex >= 0) {
        TAttMarker::SetMarkerColor(cindex);
    }
}

void TGFltk::SetMarkerSize(Float_t markersize)
{
    if (markersize >= 0) {
        TAttMarker::SetMarkerSize(markersize);
    }
}

void TGFltk::SetMarkerStyle(Style_t markerstyle)
{
    // The argument is compared before its sign is dropped, so −20 rebuilds the shape even when 20
    // is stored, and then picks up a changed marker size.
    if (markerstyle == fMarkerStyle || markerstyle > 30) {
        return;
    }
    const Style_t s = Style_t(std::abs(markerstyle));
    TAttMarker::SetMarkerStyle(s);
    const Float_t size = fMarkerSize;
    // Marker size 1 is 8 pixels across; the factors are double, the size single precision.
    const Int_t im = Int_t(double(4.0f * size) + 0.5);
    // 0.707 is about 1/√2, so diagonal strokes reach as far from the centre as straight ones. Size
    // 2 gives im 8, d 6, a1 1, a2 4, a3 5 and a4 3.
    const Int_t d = Int_t(0.707 * double(im) + 0.5);
    const Int_t a1 = Int_t(0.66 * double(size) + 0.5);
    const Int_t a2 = Int_t(2.0 * double(size) + 0.5);
    const Int_t a3 = Int_t(2.66 * double(size) + 0.5);
    const Int_t a4 = Int_t(1.33 * double(size) + 0.5);

    struct Shape {
        Int_t kind;
        std::vector<TPoint> points;
    };
    auto p = [](Int_t x, Int_t y) { return TPoint(SCoord_t(x), SCoord_t(y)); };
    // Outlines end on their first point so that they close when drawn as a polyline. As y grows
    // downwards, the upward triangle has its tip at −im.
    const std::vector<TPoint> square = {p(-im, -im), p(im, -im), p(im, im), p(-im, im), p(-im, -im)};
    const std::vector<TPoint> triangleUp = {p(-im, im), p(im, im), p(0, -im), p(-im, im)};
    const std::vector<TPoint> star = {p(-im, a4), p(-a2, -a1), p(-a3, -im), p(0, -a2),
                                      p(a3, -im), p(a2, -a1),  p(im, a4),   p(a4, a4),
                                      p(0, im),   p(-a4, a4),  p(-im, a4)};
    Shape shape{0, {}};
    Int_t circle = 0; // diameter of kinds 0 and 1
    switch (s) {
    case 2:
        // Kind 4 reads the points in pairs: here a horizontal stroke, then a vertical one.
        shape = {4, {p(-im, 0), p(im, 0), p(0, -im), p(0, im)}};
        break;
    case 3:
        shape = {4, {p(-im, 0), p(im, 0), p(0, -im), p(0, im), p(-d, -d), p(d, d), p(-d, d), p(d, -d)}};
        break;
    case 4:
    case 24:
        shape.kind = 0;
        // The point limit also caps the diameter: size 20 gives im 80 and a diameter of 160, cut
        // to 100.
        circle = std::min(2 * im, Marker::kMaxPoints);
        break;
    case 5:
        shape = {4, {p(-d, -d), p(d, d), p(-d, d), p(d, -d)}};
        break;
    case 6:
        // Styles 6 and 7 have fixed offsets and ignore the marker size.
        shape = {4, {p(-1, 0), p(1, 0), p(0, -1), p(0, 1)}};
        break;
    case 7:
        shape = {4, {p(-1, 1), p(1, 1), p(-1, 0), p(1, 0), p(-1, -1), p(1, -1)}};
        break;
    case 8:
    case 20:
    // Only −31 gets here, since the check above turns away 31 itself.
    case 31:
        shape.kind = 1;
        circle = std::min(2 * im, Marker::kMaxPoints);
        break;
    case 21:
        shape = {3, square};
        break;
    case 22:
        shape = {3, triangleUp};
        break;
    case 23:
        shape = {3, {p(0, im), p(im, -im), p(-im, -im), p(0, im)}};
        break;
    case 25:
        shape = {2, square};
        break;
    case 26:
        shape = {2, triangleUp};
        break;
    case 27:
        shape = {2, {p(-a3, 0), p(0, -im), p(a3, 0), p(0, im), p(-a3, 0)}};
        break;
    case 28:
        shape = {2,
                 {p(-im, -a4), p(-a4, -a4), p(-a4, -im), p(a4, -im), p(a4, -a4), p(im, -a4), p(im, a4),
                  p(a4, a4), p(a4, im), p(-a4, im), p(-a4, a4), p(-im, a4), p(-im, -a4)}};
        break;
    case 29:
        shape = {3, star};
        break;
    case 30:
        shape = {2, star};
        break;
    default:
        break; // single dots
    }
    // Circles carry their diameter in place of a point count. The default case also comes this way
    // with 0, which DrawPolyMarker draws as dots.
    if (shape.kind <= 1 && shape.points.empty()) {
        SetMarkerType(shape.kind, circle, nullptr);
    } else {
        SetMarkerType(shape.kind, Int_t(shape.points.size()), shape.points.data());
    }
}

void TGFltk::SetMarkerType(Int_t kind, Int_t n, TPoint* xy)
{
    Marker& m = *fMarker;
    m.kind = kind;
    // Keeps count within the kMaxPoints elements of points, which DrawPolyMarker indexes without a
    // check. A negative n stays negative and gives dots.
    m.count = std::min(n, Marker::kMaxPoints);
    if (kind >= 2 && n >= 1 && xy) {
        for (Int_t i = 0; i < m.count; ++i) {
            m.points[std::size_t(i)] = xy[i];
        }
    }
}

void TGFltk::SetTextAlign(Short_t talign)
{
    // Tens are the horizontal part, units the vertical: 22 becomes 4 + 1 = 5 (middle, centre), 13
    // becomes 1 (top, left).
    const Int_t h = talign / 10;
    const Int_t v = talign % 10;
    // Rows of codes: 1-3 top, 4-6 middle, 7-9 bottom; columns left, centre, right.
    Int_t row = 0;
    switch (v) {
    case 1:
        row = 7;
        break;
    case 2:
        row = 4;
        break;
    case 3:
        row = 1;
        break;
    default:
        // An unknown digit in either place leaves the previous alignment in force.
        return;
    }
    Int_t column = 0;
    switch (h) {
    // A missing tens digit counts as left, so 2 is taken like 12.
    case 0:
    case 1:
        column = 0;
        break;
    case 2:
        column = 1;
        break;
    case 3:
        column = 2;
        break;
    default:
        return;
    }
    TAttText::SetTextAlign(Short_t(row + column));
}

void TGFltk::SetTextColor(Color_t cindex)
{
    TAttText::SetTextColor(cindex);
}

Int_t TGFltk::SetTextFont(char* fontname, ETextSetMode)
{
    // Goes straight to the engine; the stored font number does not change.
    return fTextEngine->SetTextFont(fontname);
}

void TGFltk::SetTextFont(Font_t fontnumber)
{
    TAttText::SetTextFont(fontnumber);
}

void TGFltk::SetTextMagnitude(Float_t mgn)
{
    fTextMagnitude = mgn;
}

void TGFltk::SetTextSize(Float_t textsize)
{
    TAttText::SetTextSize(textsize);
    // The engine needs the size now, because DrawText passes on the font and angle but not the
    // size.
    fTextEngine->SetTextSize(textsize);
}

Long64_t TGFltk::iwid(Fl_TPad* pad) const
{
    // The 64-bit result holds a whole pointer, which an Int_t window number could not on 64-bit
    // systems.
    return Long64_t(reinterpret_cast<std::intptr_t>(pad));
}
