#pragma once

#include <list>
#include <string>

#include "TAttFill.h"
#include "TAttLine.h"
#include "TAttPad.h"
#include "TNamed.h"

class TCanvas;
class TFrame;
class TPad;

/// Code written against ROOT names the current pad's type this way.
typedef TPad TVirtualPad;

/// One entry of a pad's list of primitives: the object and the option it was drawn with.
struct TPadPrimitive {
    TObject* object;
    std::string option;
};

/// A drawing area of the canvas: a world coordinate range mapped onto the pad's pixels, the list
/// of primitives drawn into it, and the painting calls that turn world coordinates into clipped
/// back-end calls.
///
/// Pixel size: every pad takes its pixel size from its canvas (SetCanvasSize forwards there), and
/// its conversion coefficients are recomputed only by ResizePad and by a Range that changes the
/// range. So a pad sized, then another pad sized differently, keeps its own coefficients until
/// it is resized or its range changes, and then uses the canvas's current size: size a pad right
/// before converting with it.
///
/// Ownership: the pad owns its frame and the listed objects that are on the heap and carry
/// kCanDelete; Clear and the destructor delete those and nothing else. A listed object that is
/// destroyed elsewhere leaves every pad's list by itself.
///
/// Host thread only.
class TPad : public TNamed, public TAttLine, public TAttFill, public TAttPad {
public:
    /// A pad of the current pad's canvas covering [xlow, xup] × [ylow, yup] of it (fractions).
    /// color −1, bordersize −1 and bordermode −2 (or lower) take gStyle's pad colour, border size
    /// and mode. Fill style 1001, world and user range (0, 0) to (1, 1), kCanDelete and
    /// kMustCleanup set; the current pad stays what it was and the new pad is not listed
    /// anywhere. Without a current pad it is reported and the pad is a zombie: it paints and
    /// converts nothing.
    TPad(const char* name, const char* title, Double_t xlow, Double_t ylow, Double_t xup, Double_t yup,
         Color_t color = -1, Short_t bordersize = -1, Short_t bordermode = -2);
    /// Deletes what the pad owns (as Clear does); when the pad is the current one, its mother
    /// becomes current.
    ~TPad() override;
    TPad(const TPad&) = delete;
    TPad& operator=(const TPad&) = delete;

    const char* ClassName() const override { return "TPad"; }

    /// Makes this pad the current pad (gPad) and returns it.
    virtual TPad* cd(Int_t subpadnumber = 0);
    /// Unless the pad is painting: deletes the owned primitives (heap objects with kCanDelete),
    /// empties the list and deletes the frame. Then the pad becomes current, the back end's window
    /// is cleared and the pad's border is painted.
    virtual void Clear(Option_t* option = "");
    /// Paints the pad: greyscale mode from the canvas, the border (fill, then the bevels unless
    /// the border mode is 0 or the fill transparent), then every primitive in list order with its
    /// option; the current pad is restored afterwards. A batch pad sends nothing.
    void Paint(Option_t* option = "") override;
    /// Sets the user and world ranges and recomputes the conversions (skipped when the range is
    /// unchanged). x1 ≥ x2 or y1 ≥ y2 (or NaN) is reported as an illegal range and changes nothing.
    virtual void Range(Double_t x1, Double_t y1, Double_t x2, Double_t y2);
    /// Sets only the user range; a reversed or empty range is reported and changes nothing.
    virtual void RangeAxis(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax);
    /// Recomputes the pixel conversions from the canvas's current pixel size and tells a drawing
    /// back end to forget its line width and text size.
    virtual void ResizePad(Option_t* option = "");
    /// Sets the canvas's pixel size (all pads share it).
    virtual void SetCanvasSize(UInt_t ww, UInt_t wh);
    /// A drawing back end's request to show the pad again; the canvas decides.
    virtual void Update();
    virtual void Modified(Bool_t flag = kTRUE) { fModified = flag; }
    Bool_t IsModified() const { return fModified; }

    virtual UInt_t GetWw() const;
    virtual UInt_t GetWh() const;
    TCanvas* GetCanvas() const { return fCanvas; }
    TPad* GetMother() const { return fMother; }
    /// True when the pad has no canvas or its canvas is batch.
    virtual Bool_t IsBatch() const;

    /// World to pixel: int(0.00005 − w·x1/(x2 − x1) + x·w/(x2 − x1)) with w the pad's width in
    /// pixels, truncated toward zero after clamping to ±kMaxPixel (NaN gives −kMaxPixel).
    Int_t XtoPixel(Double_t x) const;
    /// int(0.00005 + h + h·y1/(y2 − y1) − y·h/(y2 − y1)), clamped likewise; y1 maps to h, one
    /// row below the last.
    Int_t YtoPixel(Double_t y) const;
    /// x1 + px·(x2 − x1)/w.
    Double_t PixeltoX(Int_t px) const;
    /// y1 − py·(y2 − y1)/h: py counts upwards from the bottom, so a row r from the top is
    /// PixeltoY(r − h).
    Double_t PixeltoY(Int_t py) const;
    /// Pad fraction to pixel, clamped likewise.
    Int_t UtoPixel(Double_t u) const;
    Int_t VtoPixel(Double_t v) const;
    /// Pad coordinate to user value: 10^x on a logarithmic axis (for x < 50), else x.
    Double_t PadtoX(Double_t x) const;
    Double_t PadtoY(Double_t y) const;
    /// User value to pad coordinate: log10 on a logarithmic axis (the user minimum for x ≤ 0).
    Double_t XtoPad(Double_t x) const;
    Double_t YtoPad(Double_t y) const;

    Double_t GetX1() const { return fX1; }
    Double_t GetY1() const { return fY1; }
    Double_t GetX2() const { return fX2; }
    Double_t GetY2() const { return fY2; }
    Double_t GetUxmin() const { return fUxmin; }
    Double_t GetUxmax() const { return fUxmax; }
    Double_t GetUymin() const { return fUymin; }
    Double_t GetUymax() const { return fUymax; }
    Int_t GetLogx() const { return fLogx; }
    Int_t GetLogy() const { return fLogy; }
    virtual void SetLogx(Int_t value = 1);
    virtual void SetLogy(Int_t value = 1);
    Short_t GetBorderSize() const { return fBorderSize; }
    Short_t GetBorderMode() const { return fBorderMode; }
    virtual void SetBorderSize(Short_t size) { fBorderSize = size; }
    virtual void SetBorderMode(Short_t mode) { fBorderMode = mode; }

    const std::list<TPadPrimitive>& GetListOfPrimitives() const { return fPrimitives; }
    /// Lists object at the end with option (what TObject::AppendPad does).
    void AppendPrimitive(TObject* object, Option_t* option);
    /// Takes every entry of object out of the list; the object is not deleted.
    void RemovePrimitive(const TObject* object);
    /// The pad's frame, created on first request with the pad's frame attributes (a frame fill
    /// colour 0 takes the pad's fill colour).
    TFrame* GetFrame();

    /// Places the frame on [xmin, xmax] × [ymin, ymax], lists it first if it is not listed, and
    /// paints it. Listed first, a frame is painted by the list and again by its histogram at
    /// every later paint.
    void PaintPadFrame(Double_t xmin, Double_t ymin, Double_t xmax, Double_t ymax);
    /// The pad's fill, then its bevels (see Paint). A negative color paints only the bevels.
    void PaintBorder(Color_t color, Bool_t tops);
    /// Two 7-point polygons around the pixel box from (pxl, pyl) (lower left) to (pxt, pyt): the
    /// top-left one in the bright companion of color and the bottom-right one in the dark one
    /// (swapped for mode −1), bordersize pixels wide; then the back end's fill colour is reset
    /// with SetFillColor(−1).
    void PaintBevel(Int_t pxl, Int_t pyl, Int_t pxt, Int_t pyt, Int_t bordersize, Int_t bordermode,
                    Color_t color);
    /// A box with the back end's fill style: hollow for style 0 (or option "s", which sends
    /// SetFillStyle(0) and restores the style afterwards), nothing for transparent styles, filled
    /// otherwise.
    void PaintBox(Double_t x1, Double_t y1, Double_t x2, Double_t y2, Option_t* option = "");
    /// A polygon clipped to the world range; DrawFillArea gets n points, or n + 1 with the first
    /// repeated when the back end's fill style is 0. Fewer than 3 points draw nothing.
    void PaintFillArea(Int_t n, const Double_t* x, const Double_t* y);
    /// A line clipped to the world range; nothing when it lies outside.
    void PaintLine(Double_t x1, Double_t y1, Double_t x2, Double_t y2);
    /// A line in pad fractions, not clipped.
    void PaintLineNDC(Double_t u1, Double_t v1, Double_t u2, Double_t v2);
    /// A polyline clipped to the world range: each run of visible segments is one DrawPolyLine,
    /// cut where it crosses the edge.
    void PaintPolyLine(Int_t n, const Double_t* x, const Double_t* y);
    /// Markers at the points inside the clip box, borders included: the user range for n > 0,
    /// the world range for n < 0 (|n| points); consecutive visible points go in one call.
    void PaintPolyMarker(Int_t n, const Double_t* x, const Double_t* y);
    /// Text at a world position with the back end's angle and magnitude.
    void PaintText(Double_t x, Double_t y, const char* text);

    /// The current pad, or null (assignable).
    static TPad*& Pad();
    /// Takes object out of every live pad's list (and frame slot). Called by ~TObject.
    static void RemoveFromAllPads(const TObject* object);

protected:
    /// The canvas's own pad part: no current pad needed.
    TPad();

    void DeleteOwned();
    /// Pads under canvas lose it (and it as their mother): they keep their objects but no longer
    /// paint or convert.
    static void DetachCanvas(const TCanvas* canvas);
    friend class TCanvas;

    Double_t fX1 = 0, fY1 = 0, fX2 = 0, fY2 = 0;
    Double_t fUxmin = 0, fUymin = 0, fUxmax = 0, fUymax = 0;
    Double_t fXlowNDC = 0, fYlowNDC = 0, fWNDC = 1, fHNDC = 1;
    Double_t fXtoPixelk = 0, fXtoPixel = 0, fYtoPixelk = 0, fYtoPixel = 0;
    Double_t fPixeltoXk = 0, fPixeltoX = 0, fPixeltoYk = 0, fPixeltoY = 0;
    Double_t fUtoPixelk = 0, fUtoPixel = 0, fVtoPixelk = 0, fVtoPixel = 0;
    Int_t fLogx = 0;
    Int_t fLogy = 0;
    Short_t fBorderSize = 0;
    Short_t fBorderMode = 0;
    Bool_t fModified = kTRUE;
    Bool_t fPadPaint = kFALSE;
    TCanvas* fCanvas = nullptr;
    TPad* fMother = nullptr;
    TFrame* fFrame = nullptr;
    std::list<TPadPrimitive> fPrimitives;
};

/// The current pad (assignable); null until a canvas exists.
#define gPad (TPad::Pad())
