#pragma once

#include "TAttFill.h"
#include "TAttLine.h"
#include "TAttMarker.h"
#include "TAttText.h"
#include "TNamed.h"
#include "TPoint.h"

/// The graphics back end every pad paints through, in pixel coordinates of the pad (origin top
/// left). This base draws nothing: it is the batch back end gGXBatch, and a drawing back end
/// overrides the drawing calls. Its attribute setters store into the inherited attribute fields,
/// where the painting code reads them back (GetFillStyle decides hollow or filled boxes), so an
/// override must store too.
///
/// Host thread only.
class TVirtualX : public TNamed, public TAttLine, public TAttFill, public TAttText, public TAttMarker {
public:
    enum EBoxMode { kHollow, kFilled };
    enum ETextMode { kClear, kOpaque };
    enum ETextSetMode { kCheck, kLoad };

    TVirtualX();
    TVirtualX(const char* name, const char* title);
    ~TVirtualX() override = default;

    const char* ClassName() const override { return "TVirtualX"; }

    /// The installed back end: gPtr2VirtualX's result when that hook is set, else the stored one
    /// (gGXBatch until a back end is installed by assigning to gVirtualX).
    static TVirtualX*& Instance();
    /// The batch back end, built on first use and never destroyed.
    static TVirtualX* BatchInstance();

    /// A box from the corner (x1, y1) to (x2, y2); the pads pass the lower-left corner first.
    virtual void DrawBox(Int_t x1, Int_t y1, Int_t x2, Int_t y2, EBoxMode mode);
    virtual void DrawFillArea(Int_t n, TPoint* xy);
    virtual void DrawLine(Int_t x1, Int_t y1, Int_t x2, Int_t y2);
    virtual void DrawPolyLine(Int_t n, TPoint* xy);
    virtual void DrawPolyMarker(Int_t n, TPoint* xy);
    /// text at (x, y), its bottom-left corner for alignment 11; a null text draws nothing.
    virtual void DrawText(Int_t x, Int_t y, Float_t angle, Float_t mgn, const char* text, ETextMode mode);
    virtual void GetCharacterUp(Float_t& chupx, Float_t& chupy);
    /// The base reports a window of nothing: x, y, w and h become 0.
    virtual void GetGeometry(Int_t wid, Int_t& x, Int_t& y, UInt_t& w, UInt_t& h);
    /// Width and height in pixels of mess at the current text attributes; the base gives 0 × 0.
    virtual void GetTextExtent(UInt_t& w, UInt_t& h, char* mess);
    virtual Float_t GetTextMagnitude();
    virtual void SetCharacterUp(Float_t chupx, Float_t chupy);
    void SetFillColor(Color_t cindex) override;
    void SetFillStyle(Style_t style) override;
    void SetLineColor(Color_t cindex) override;
    void SetLineStyle(Style_t linestyle) override;
    void SetLineWidth(Width_t width) override;
    void SetMarkerColor(Color_t cindex) override;
    void SetMarkerSize(Float_t markersize) override;
    void SetMarkerStyle(Style_t markerstyle) override;
    void SetTextAlign(Short_t talign = 11) override;
    void SetTextColor(Color_t cindex) override;
    /// Selects a font by name; 0 when one is selected, 1 when none. The base selects nothing and
    /// returns 0.
    virtual Int_t SetTextFont(char* fontname, ETextSetMode mode);
    void SetTextFont(Font_t fontnumber) override;
    virtual void SetTextMagnitude(Float_t mgn);
    void SetTextSize(Float_t textsize) override;

    /// Window calls the pads make; a back end that owns no windows leaves them empty.
    virtual void ClearWindow() {}
    virtual void SetClipOFF(Int_t) {}

private:
    Float_t fTextMagnitude = 1.0f;
};

/// Per-thread back-end hook; when set, Instance() takes its result. Null unless a program sets it.
extern TVirtualX* (*gPtr2VirtualX)();

/// The installed back end (assignable).
#define gVirtualX (TVirtualX::Instance())
/// The batch back end, which draws nothing.
#define gGXBatch (TVirtualX::BatchInstance())
