/*
 * Maps a pad's world coordinates to pixels, keeps the list of objects drawn in it and passes
 * shapes on to gVirtualX. Range sets the world range, and ResizePad derives the conversion factors
 * from it and the canvas size, so both must be in place before anything is painted. Paint makes
 * the pad current and paints the listed objects in order, and these can call back into the pad's
 * painting methods. All pads share one current pad and one register of live pads, through which a
 * destroyed object that was listed is forgotten everywhere. A pad without a canvas counts as batch
 * and draws nothing.
 */
#include "TPad.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "TCanvas.h"
#include "TColor.h"
#include "TFrame.h"
#include "TStyle.h"
#include "TVirtualX.h"

namespace {

// Every pad alive, so a destroyed object can leave all their lists. Never destroyed: pads may
// outlive static destruction (the chart bridge's canvas goes at unload).
std::vector<TPad*>& livePads()
{
    static std::vector<TPad*>* const pads = new std::vector<TPad*>;
    return *pads;
}

// Added to every conversion before truncation, so that a value a hair below a whole pixel
// (0.9999999 from rounding) still lands on it.
constexpr Double_t kRounding = 0.00005;

// Truncates toward zero. The negated test also catches NaN, which goes to −kMaxPixel; converting
// NaN or a value out of range to an integer would be undefined.
Int_t toPixel(Double_t value)
{
    if (!(value >= -kMaxPixel)) {
        return -kMaxPixel;
    }
    if (value > kMaxPixel) {
        return kMaxPixel;
    }
    return static_cast<Int_t>(value);
}

struct ClipBox {
    Double_t xmin, ymin, xmax, ymax;
};

// One bit per side, so that OR = 0 means both ends are inside and AND ≠ 0 means both lie beyond
// the same side.
enum OutCode : unsigned { kInside = 0, kLeft = 1, kRight = 2, kBelow = 4, kAbove = 8 };

unsigned outCode(Double_t x, Double_t y, const ClipBox& box)
{
    unsigned code = kInside;
    if (x < box.xmin) {
        code |= kLeft;
    } else if (x > box.xmax) {
        code |= kRight;
    }
    if (y < box.ymin) {
        code |= kBelow;
    } else if (y > box.ymax) {
        code |= kAbove;
    }
    return code;
}

// Cohen–Sutherland: cuts the segment to the box in place; false when nothing of it is inside.
bool clipSegment(Double_t& x1, Double_t& y1, Double_t& x2, Double_t& y2, const ClipBox& box)
{
    // With a box of 0 … 10 in x and y, (−5, 0)–(15, 20) is first cut at the left to start at (0,
    // 5), then at the top to end at (5, 10).
    unsigned code1 = outCode(x1, y1, box);
    unsigned code2 = outCode(x2, y2, box);
    while (true) {
        if ((code1 | code2) == kInside) {
            return true;
        }
        if ((code1 & code2) != 0) {
            return false;
        }
        // The other end lacks the bit handled below, or the AND test would have returned, so the
        // divisor is not 0.
        const unsigned out = code1 != kInside ? code1 : code2;
        Double_t x = 0, y = 0;
        if (out & kAbove) {
            x = x1 + (x2 - x1) * (box.ymax - y1) / (y2 - y1);
            // The edge value is stored exactly, so the new code loses this bit and the loop comes
            // to an end.
            y = box.ymax;
        } else if (out & kBelow) {
            x = x1 + (x2 - x1) * (box.ymin - y1) / (y2 - y1);
            y = box.ymin;
        } else if (out & kRight) {
            y = y1 + (y2 - y1) * (box.xmax - x1) / (x2 - x1);
            x = box.xmax;
        } else {
            y = y1 + (y2 - y1) * (box.xmin - x1) / (x2 - x1);
            x = box.xmin;
        }
        if (out == code1) {
            x1 = x;
            y1 = y;
            code1 = outCode(x1, y1, box);
        } else {
            x2 = x;
            y2 = y;
            code2 = outCode(x2, y2, box);
        }
    }
}

struct Vertex {
    Double_t x, y;
};

// Sutherland–Hodgman against one edge: keep is "inside this edge", cut the crossing with it.
template <class Keep, class Cut>
std::vector<Vertex> clipAgainst(const std::vector<Vertex>& in, Keep keep, Cut cut)
{
    std::vector<Vertex> out;
    if (in.empty()) {
        return out;
    }
    // Starting from the last vertex covers the edge that closes the polygon.
    Vertex previous = in.back();
    bool previousIn = keep(previous);
    for (const Vertex& current : in) {
        const bool currentIn = keep(current);
        if (currentIn != previousIn) {
            out.push_back(cut(previous, current));
        }
        if (currentIn) {
            out.push_back(current);
        }
        previous = current;
        previousIn = currentIn;
    }
    return out;
}

// The polygon clipped to the box, edges in the order left, right, bottom, top.
std::vector<Vertex> clipPolygon(std::vector<Vertex> polygon, const ClipBox& box)
{
    // A crossing is asked for only when a and b lie on different sides, so b.x − a.x is not 0; for
    // edge 0, (−5, 0) and (5, 10) give (0, 5).
    const auto atX = [](Double_t edge) {
        return [edge](const Vertex& a, const Vertex& b) {
            return Vertex{edge, a.y + (b.y - a.y) * (edge - a.x) / (b.x - a.x)};
        };
    };
    const auto atY = [](Double_t edge) {
        return [edge](const Vertex& a, const Vertex& b) {
            return Vertex{a.x + (b.x - a.x) * (edge - a.y) / (b.y - a.y), edge};
        };
    };
    polygon = clipAgainst(
        polygon, [&](const Vertex& v) { return v.x >= box.xmin; }, atX(box.xmin));
    polygon = clipAgainst(
        polygon, [&](const Vertex& v) { return v.x <= box.xmax; }, atX(box.xmax));
    polygon = clipAgainst(
        polygon, [&](const Vertex& v) { return v.y >= box.ymin; }, atY(box.ymin));
    polygon = clipAgainst(
        polygon, [&](const Vertex& v) { return v.y <= box.ymax; }, atY(box.ymax));
    return polygon;
}

TPoint pixelPoint(const TPad& pad, Double_t x, Double_t y)
{
    return TPoint(static_cast<SCoord_t>(pad.XtoPixel(x)), static_cast<SCoord_t>(pad.YtoPixel(y)));
}

} // namespace

// Returned by reference so that assigning to the result changes the current pad; null until a pad
// is made current.
TPad*& TPad::Pad()
{
    static TPad* current = nullptr;
    return current;
}

// Called from ~TObject, so the object is compared by address and not used. Forgetting fFrame keeps
// DeleteOwned from deleting the frame a second time.
void TPad::RemoveFromAllPads(const TObject* object)
{
    for (TPad* pad : livePads()) {
        pad->RemovePrimitive(object);
        if (pad->fFrame == object) {
            pad->fFrame = nullptr;
        }
    }
}

// Leaves the remaining pads without a canvas, hence batch, instead of with a dangling pointer.
void TPad::DetachCanvas(const TCanvas* canvas)
{
    for (TPad* pad : livePads()) {
        if (pad == canvas) {
            continue;
        }
        if (pad->fCanvas == canvas) {
            pad->fCanvas = nullptr;
        }
        if (pad->fMother == canvas) {
            pad->fMother = nullptr;
        }
    }
}

TPad::TPad()
{
    livePads().push_back(this);
}

TPad::TPad(const char* name, const char* title, Double_t xlow, Double_t ylow, Double_t xup, Double_t yup,
           Color_t color, Short_t bordersize, Short_t bordermode)
    : TNamed(name, title)
{
    livePads().push_back(this);
    TPad* const current = gPad;
    // Canvas and mother come from the current pad; without one the new pad is marked a zombie and
    // is given neither.
    if (!current) {
        Error("TPad", "You must create a TCanvas before creating a TPad");
        MakeZombie();
        return;
    }
    fCanvas = current->GetCanvas();
    fMother = current;
    fXlowNDC = xlow;
    fYlowNDC = ylow;
    fWNDC = xup - xlow;
    fHNDC = yup - ylow;
    SetFillColor(color == -1 ? gStyle->GetPadColor() : color);
    SetFillStyle(1001);
    fBorderSize = bordersize < 0 ? gStyle->GetPadBorderSize() : bordersize;
    // −1 is a mode of its own (light and dark sides swapped, see PaintBevel), so only values below
    // it ask for the style's.
    fBorderMode = static_cast<Short_t>(bordermode < -1 ? gStyle->GetPadBorderMode() : bordermode);
    cd();
    Range(0, 0, 1, 1);
    // The pad is not listed in its mother here, but is ready for it: its destructor will unlist
    // it, and the mother's Clear may delete it if it is on the heap.
    SetBit(kMustCleanup);
    SetBit(kCanDelete);
    current->cd();
}

TPad::~TPad()
{
    // Must run while this pad is still registered, since deleted objects leave its list through
    // RemoveFromAllPads.
    DeleteOwned();
    if (gPad == this) {
        gPad = fMother;
    }
    std::vector<TPad*>& pads = livePads();
    pads.erase(std::remove(pads.begin(), pads.end(), this), pads.end());
}

void TPad::DeleteOwned()
{
    // One entry at a time: a deleted object takes its other entries out of the list itself.
    while (!fPrimitives.empty()) {
        TObject* const object = fPrimitives.front().object;
        fPrimitives.pop_front();
        // Objects on the stack or without kCanDelete are only unlisted; the frame is deleted once,
        // after the loop.
        if (object != fFrame && object->IsOnHeap() && object->TestBit(kCanDelete)) {
            delete object;
        }
    }
    TFrame* const frame = fFrame;
    fFrame = nullptr;
    delete frame;
}

TPad* TPad::cd(Int_t)
{
    gPad = this;
    return this;
}

void TPad::Clear(Option_t*)
{
    // During Paint the list is being walked, so a Clear called from a primitive must leave the
    // entries alone.
    if (!fPadPaint) {
        DeleteOwned();
    }
    cd();
    if (!IsBatch()) {
        gVirtualX->ClearWindow();
    }
    PaintBorder(GetFillColor(), kTRUE);
}

void TPad::Paint(Option_t*)
{
    if (!fCanvas) {
        return;
    }
    TColor::SetGrayscale(fCanvas->IsGrayscale());
    // Saved and restored so that a pad painted inside another gives the current pad back to it.
    TPad* const saved = gPad;
    fPadPaint = kTRUE;
    cd();
    PaintBorder(GetFillColor(), kTRUE);
    // A primitive may list the frame first while painting; list iterators survive that.
    for (auto entry = fPrimitives.begin(); entry != fPrimitives.end(); ++entry) {
        entry->object->Paint(entry->option.c_str());
    }
    fPadPaint = kFALSE;
    gPad = saved;
    Modified(kFALSE);
}

void TPad::Range(Double_t x1, Double_t y1, Double_t x2, Double_t y2)
{
    if (!(x1 < x2) || !(y1 < y2)) {
        Error("Range", "illegal world coordinates range: x1=%f, y1=%f, x2=%f, y2=%f", x1, y1, x2, y2);
        return;
    }
    // Done even when the world range is unchanged, because RangeAxis may have narrowed these.
    fUxmin = x1;
    fUxmax = x2;
    fUymin = y1;
    fUymax = y2;
    // Unchanged values skip ResizePad; after a change of canvas size it has to be called directly.
    if (fX1 == x1 && fY1 == y1 && fX2 == x2 && fY2 == y2) {
        return;
    }
    fX1 = x1;
    fY1 = y1;
    fX2 = x2;
    fY2 = y2;
    ResizePad();
}

void TPad::RangeAxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax)
{
    if (!(xmin < xmax) || !(ymin < ymax)) {
        Error("RangeAxis", "illegal axis coordinates range: xmin=%f, ymin=%f, xmax=%f, ymax=%f", xmin, ymin,
              xmax, ymax);
        return;
    }
    fUxmin = xmin;
    fUxmax = xmax;
    fUymin = ymin;
    fUymax = ymax;
}

void TPad::ResizePad(Option_t*)
{
    if (!fCanvas) {
        return;
    }
    const Double_t ww = static_cast<Double_t>(fCanvas->GetWw());
    const Double_t wh = static_cast<Double_t>(fCanvas->GetWh());
    // Pixels count from the pad's own top left corner, downwards in y, hence the negative pyrange.
    // A pad 500 pixels wide over 0 … 10 has fXtoPixel = 50, and x = 3 gives 150; one 400 pixels
    // high over −1 … 1 puts y = 1 at 0 and y = −1 at 400.
    const Double_t pxrange = fWNDC * ww;
    const Double_t pyrange = -fHNDC * wh;
    const Double_t xrange = fX2 - fX1;
    const Double_t yrange = fY2 - fY1;
    fXtoPixelk = kRounding + -pxrange * fX1 / xrange;
    fXtoPixel = pxrange / xrange;
    fYtoPixelk = kRounding + -pyrange - pyrange * fY1 / yrange;
    fYtoPixel = pyrange / yrange;
    fPixeltoXk = fX1;
    fPixeltoX = xrange / pxrange;
    fPixeltoYk = fY1;
    fPixeltoY = yrange / pyrange;
    fUtoPixelk = kRounding;
    fUtoPixel = pxrange;
    fVtoPixelk = kRounding + -pyrange;
    fVtoPixel = pyrange;
    if (!IsBatch()) {
        gVirtualX->SetLineWidth(-1);
        gVirtualX->SetTextSize(-1);
    }
}

void TPad::SetCanvasSize(UInt_t ww, UInt_t wh)
{
    if (fCanvas) {
        fCanvas->SetCanvasSize(ww, wh);
    }
}

void TPad::Update()
{
    // The second test keeps the call from being forwarded to this same object.
    if (fCanvas && fCanvas != this) {
        fCanvas->Update();
    }
}

UInt_t TPad::GetWw() const
{
    return fCanvas ? fCanvas->GetWw() : 0;
}

UInt_t TPad::GetWh() const
{
    return fCanvas ? fCanvas->GetWh() : 0;
}

Bool_t TPad::IsBatch() const
{
    // Lets the painting methods return before they use gVirtualX or conversion factors that
    // ResizePad has not set.
    return !fCanvas || fCanvas->IsBatch();
}

Int_t TPad::XtoPixel(Double_t x) const
{
    return toPixel(fXtoPixelk + x * fXtoPixel);
}

Int_t TPad::YtoPixel(Double_t y) const
{
    return toPixel(fYtoPixelk + y * fYtoPixel);
}

Double_t TPad::PixeltoX(Int_t px) const
{
    return fPixeltoXk + px * fPixeltoX;
}

Double_t TPad::PixeltoY(Int_t py) const
{
    return fPixeltoYk + py * fPixeltoY;
}

Int_t TPad::UtoPixel(Double_t u) const
{
    return toPixel(fUtoPixelk + u * fUtoPixel);
}

Int_t TPad::VtoPixel(Double_t v) const
{
    return toPixel(fVtoPixelk + v * fVtoPixel);
}

Double_t TPad::PadtoX(Double_t x) const
{
    // 2.302585092994 is ln 10 to the precision the conversion has always used.
    if (fLogx && x < 50) {
        // Undoes log10: 3 gives about 1000. From 50 up the value is passed through unchanged.
        return std::exp(2.302585092994 * x);
    }
    return x;
}

Double_t TPad::PadtoY(Double_t y) const
{
    if (fLogy && y < 50) {
        return std::exp(2.302585092994 * y);
    }
    return y;
}

Double_t TPad::XtoPad(Double_t x) const
{
    if (fLogx) {
        // Values without a logarithm go to the low end of the axis range, which a log drawing
        // holds in log10 units.
        return x > 0 ? std::log10(x) : fUxmin;
    }
    return x;
}

Double_t TPad::YtoPad(Double_t y) const
{
    if (fLogy) {
        return y > 0 ? std::log10(y) : fUymin;
    }
    return y;
}

void TPad::SetLogx(Int_t value)
{
    // The ranges in force are not converted; they fit the new scale only once they are set again.
    fLogx = value;
    Modified();
}

void TPad::SetLogy(Int_t value)
{
    fLogy = value;
    Modified();
}

void TPad::AppendPrimitive(TObject* object, Option_t* option)
{
    // Duplicates are allowed, each with its own option. Setting kMustCleanup is left to the
    // caller, as in AppendPad; without it a destroyed object would stay listed.
    fPrimitives.push_back({object, option ? option : ""});
    Modified();
}

void TPad::RemovePrimitive(const TObject* object)
{
    fPrimitives.remove_if([object](const TPadPrimitive& entry) { return entry.object == object; });
}

TFrame* TPad::GetFrame()
{
    if (!fFrame) {
        // Made on first use. The attributes are taken only now, so later changes to the pad's
        // frame attributes reach only a new frame, for example after Clear.
        fFrame = new TFrame(0, 0, 1, 1);
        const Color_t fill = GetFrameFillColor();
        fFrame->SetFillColor(fill ? fill : GetFillColor());
        fFrame->SetFillStyle(GetFrameFillStyle());
        fFrame->SetLineColor(GetFrameLineColor());
        fFrame->SetLineStyle(GetFrameLineStyle());
        fFrame->SetLineWidth(GetFrameLineWidth());
        fFrame->SetBorderSize(GetFrameBorderSize());
        fFrame->SetBorderMode(static_cast<Short_t>(GetFrameBorderMode()));
    }
    return fFrame;
}

void TPad::PaintPadFrame(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax)
{
    TFrame* const frame = GetFrame();
    frame->SetX1(xmin);
    frame->SetY1(ymin);
    frame->SetX2(xmax);
    frame->SetY2(ymax);
    const bool listed = std::any_of(fPrimitives.begin(), fPrimitives.end(),
                                    [frame](const TPadPrimitive& entry) { return entry.object == frame; });
    if (!listed) {
        // At the front, so that a repaint draws the frame below everything else.
        fPrimitives.push_front({frame, ""});
        frame->SetBit(kMustCleanup);
    }
    frame->Paint();
}

void TPad::PaintBorder(Color_t color, Bool_t)
{
    // A colour of 0 or more only switches the background on; the fill itself uses the pad's own
    // attributes. A negative one draws just the bevel, in the positive colour.
    if (color >= 0) {
        TAttLine::Modify();
        TAttFill::Modify();
        PaintBox(fX1, fY1, fX2, fY2);
    }
    if (color < 0) {
        color = static_cast<Color_t>(-color);
    }
    if (IsTransparent() || fBorderMode == 0 || IsBatch()) {
        return;
    }
    PaintBevel(XtoPixel(fX1), YtoPixel(fY1), XtoPixel(fX2), YtoPixel(fY2), fBorderSize, fBorderMode, color);
}

void TPad::PaintBevel(Int_t px1, Int_t py1, Int_t px2, Int_t py2, Int_t bordersize, Int_t bordermode,
                      Color_t color)
{
    if (IsBatch()) {
        return;
    }
    const Int_t pxl = std::min(px1, px2), pxt = std::max(px1, px2);
    // Pixel y grows downwards, so the lower edge has the larger value.
    const Int_t pyl = std::max(py1, py2), pyt = std::min(py1, py2);
    const Int_t b = bordersize;
    const Color_t light = static_cast<Color_t>(color ? TColor::GetColorBright(color) : 0);
    const Color_t dark = static_cast<Color_t>(color ? TColor::GetColorDark(color) : 0);
    const auto point = [](Int_t x, Int_t y) {
        return TPoint(static_cast<SCoord_t>(x), static_cast<SCoord_t>(y));
    };
    // Each polygon is an L of width b: for corners (0, 100) and (100, 0) with b = 2 this one runs
    // (0, 100), (2, 98), (2, 2), (98, 2), (100, 0), (0, 0) and back.
    TPoint topLeft[7] = {point(pxl, pyl),         point(pxl + b, pyl - b), point(pxl + b, pyt + b),
                         point(pxt - b, pyt + b), point(pxt, pyt),         point(pxl, pyt),
                         point(pxl, pyl)};
    gVirtualX->SetFillColor(bordermode == -1 ? dark : light);
    gVirtualX->DrawFillArea(7, topLeft);
    TPoint bottomRight[7] = {point(pxl, pyl),         point(pxl + b, pyl - b), point(pxt - b, pyl - b),
                             point(pxt - b, pyt + b), point(pxt, pyt),         point(pxt, pyl),
                             point(pxl, pyl)};
    gVirtualX->SetFillColor(bordermode == -1 ? light : dark);
    gVirtualX->DrawFillArea(7, bottomRight);
    gVirtualX->SetFillColor(-1);
}

void TPad::PaintBox(Double_t x1, Double_t y1, Double_t x2, Double_t y2, Option_t* option)
{
    if (IsBatch()) {
        return;
    }
    const Int_t px1 = XtoPixel(x1), py1 = YtoPixel(y1), px2 = XtoPixel(x2), py2 = YtoPixel(y2);
    TVirtualX* const x = gVirtualX;
    const bool outline = option && option[0] == 's';
    const Style_t saved = x->GetFillStyle();
    Style_t style = saved;
    if (outline) {
        x->SetFillStyle(0);
        style = 0;
    }
    // Styles 4000 … 4100 draw nothing, so what lies below shows through.
    if (style == 0) {
        x->DrawBox(px1, py1, px2, py2, TVirtualX::kHollow);
    } else if (style < 4000 || style > 4100) {
        x->DrawBox(px1, py1, px2, py2, TVirtualX::kFilled);
    }
    if (outline) {
        x->SetFillStyle(saved);
    }
}

void TPad::PaintFillArea(Int_t n, const Double_t* x, const Double_t* y)
{
    if (n < 3 || IsBatch()) {
        return;
    }
    std::vector<Vertex> polygon(static_cast<std::size_t>(n));
    for (Int_t i = 0; i < n; ++i) {
        polygon[static_cast<std::size_t>(i)] = {x[i], y[i]};
    }
    polygon = clipPolygon(polygon, {fX1, fY1, fX2, fY2});
    if (polygon.size() < 3) {
        return;
    }
    std::vector<TPoint> points;
    points.reserve(polygon.size() + 1);
    for (const Vertex& v : polygon) {
        points.push_back(pixelPoint(*this, v.x, v.y));
    }
    // A hollow outline is drawn as a closed polyline, so it repeats its first point.
    if (gVirtualX->GetFillStyle() == 0) {
        points.push_back(points.front());
    }
    gVirtualX->DrawFillArea(static_cast<Int_t>(points.size()), points.data());
}

void TPad::PaintLine(Double_t x1, Double_t y1, Double_t x2, Double_t y2)
{
    // The arguments are copies, so clipping them in place does not reach the caller.
    if (IsBatch() || !clipSegment(x1, y1, x2, y2, {fX1, fY1, fX2, fY2})) {
        return;
    }
    gVirtualX->DrawLine(XtoPixel(x1), YtoPixel(y1), XtoPixel(x2), YtoPixel(y2));
}

void TPad::PaintLineNDC(Double_t u1, Double_t v1, Double_t u2, Double_t v2)
{
    if (IsBatch()) {
        return;
    }
    gVirtualX->DrawLine(UtoPixel(u1), VtoPixel(v1), UtoPixel(u2), VtoPixel(v2));
}

void TPad::PaintPolyLine(Int_t n, const Double_t* x, const Double_t* y)
{
    if (n < 2 || IsBatch()) {
        return;
    }
    const ClipBox box{fX1, fY1, fX2, fY2};
    std::vector<TPoint> run;
    const auto flush = [&run]() {
        if (run.size() >= 2) {
            gVirtualX->DrawPolyLine(static_cast<Int_t>(run.size()), run.data());
        }
        run.clear();
    };
    for (Int_t i = 0; i + 1 < n; ++i) {
        Double_t x1 = x[i], y1 = y[i], x2 = x[i + 1], y2 = y[i + 1];
        if (!clipSegment(x1, y1, x2, y2, box)) {
            flush();
            continue;
        }
        // clipSegment leaves an end inside the box untouched, so exact comparison tells whether it
        // was cut. In a box of 0 … 10, the points (−5, 5), (5, 5), (15, 5) become one run (0, 5),
        // (5, 5), (10, 5).
        const bool startCut = x1 != x[i] || y1 != y[i];
        const bool endCut = x2 != x[i + 1] || y2 != y[i + 1];
        if (startCut) {
            flush();
        }
        if (run.empty()) {
            run.push_back(pixelPoint(*this, x1, y1));
        }
        run.push_back(pixelPoint(*this, x2, y2));
        if (endCut) {
            flush();
        }
    }
    flush();
}

void TPad::PaintPolyMarker(Int_t n, const Double_t* x, const Double_t* y)
{
    if (n == 0 || IsBatch()) {
        return;
    }
    // The sign of n picks the clip box: positive the axis range, negative the whole pad, with −n
    // points.
    const ClipBox box = n > 0 ? ClipBox{fUxmin, fUymin, fUxmax, fUymax} : ClipBox{fX1, fY1, fX2, fY2};
    const Int_t count = n > 0 ? n : -n;
    std::vector<TPoint> run;
    // The extra step at i = count is never inside, so it sends out the last run without reading
    // past the arrays.
    for (Int_t i = 0; i <= count; ++i) {
        const bool inside =
            i < count && x[i] >= box.xmin && x[i] <= box.xmax && y[i] >= box.ymin && y[i] <= box.ymax;
        if (inside) {
            run.push_back(pixelPoint(*this, x[i], y[i]));
            continue;
        }
        if (!run.empty()) {
            gVirtualX->DrawPolyMarker(static_cast<Int_t>(run.size()), run.data());
            run.clear();
        }
    }
}

void TPad::PaintText(Double_t x, Double_t y, const char* text)
{
    if (IsBatch()) {
        return;
    }
    TVirtualX* const back = gVirtualX;
    // Only the position is converted, with no clipping; angle and magnitude come from the back
    // end, so the text attributes must be set before the call.
    back->DrawText(XtoPixel(x), YtoPixel(y), back->GetTextAngle(), back->GetTextMagnitude(), text,
                   TVirtualX::kClear);
}
