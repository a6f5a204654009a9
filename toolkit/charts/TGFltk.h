#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <vector>

#include "TVirtualX.h"

class Fl_TPad;
class TFreeType;

/// ROOT's graphics interface drawn with FLTK: while an Fl_TPad paints (its target pad), the lines,
/// polylines, fills, boxes, markers and text that ROOT hands over in the pad's pixel coordinates are
/// drawn into the FLTK window at the pad widget's inner area, shifted by (ox, oy) = the widget's
/// x() + left padding, y() + top padding. Requests that arrive without a target pad are ignored.
///
/// Only drawing is implemented: windows, pixmaps, clipping, cursors, double buffering and events keep
/// the base class's empty behaviour, because the widgets own the windows and the events. Text is laid
/// out by the instance's own TFreeType and drawn glyph by glyph as RGBA images whose alpha is the
/// glyph coverage, blended by XRender (X11 lines have no alpha).
///
/// Attribute setters store into the inherited fields: the line style as FLTK's style code, line width
/// 1 as 0 (FLTK's thinnest line), the text alignment as a code 1 to 9 (rows top, middle, bottom;
/// columns left, centre, right), the marker style as its absolute value. Negative colours, widths and
/// sizes are ignored where noted. A colour index missing from ROOT's table keeps the previous FLTK
/// colour for lines, fills and markers; text in such a colour is not drawn.
///
/// Toolkit thread only: the target pad and all attributes are state of the single installed instance.
class TGFltk : public TVirtualX {
public:
    /// A marker shape.
    struct Marker {
        /// 0 hollow circle, 1 filled circle, 2 open polyline, 3 filled polygon, 4 separate segments
        /// (points taken in pairs).
        Int_t kind = 0;
        /// Kinds 0 and 1: the circle's diameter in pixels; kinds 2 to 4: the number of shape points
        /// used (at most kMaxPoints). 0 draws single dots.
        Int_t count = 0;
        /// Shape points as offsets from the marked position (y grows downwards), zeroed at first.
        std::vector<TPoint> points = std::vector<TPoint>(kMaxPoints);

        static constexpr Int_t kMaxPoints = 100;
    };

    TGFltk();
    TGFltk(const char* name, const char* title);
    /// Releases the text engine and the marker; when this is the installed back end, the batch back
    /// end is installed again and ROOT switched into batch mode, so nothing draws after it is gone.
    ~TGFltk() override;

    const char* ClassName() const override { return "TGFltk"; }

    void DrawBox(Int_t x1, Int_t y1, Int_t x2, Int_t y2, EBoxMode mode) override;
    void DrawFillArea(Int_t n, TPoint* xy) override;
    void DrawLine(Int_t x1, Int_t y1, Int_t x2, Int_t y2) override;
    void DrawPolyLine(Int_t n, TPoint* xy) override;
    /// Shifts the points of xy in place (the caller's scratch buffer) and draws the marker at each.
    void DrawPolyMarker(Int_t n, TPoint* xy) override;
    /// text with (x, y) at its alignment point, rotated by angle degrees; mgn and mode are not used.
    void DrawText(Int_t x, Int_t y, Float_t angle, Float_t mgn, const char* text, ETextMode mode) override;
    void GetCharacterUp(Float_t& chupx, Float_t& chupy) override;
    /// Does nothing: the outputs keep the caller's values.
    void GetGeometry(Int_t wid, Int_t& x, Int_t& y, UInt_t& w, UInt_t& h) override;
    /// The extent the text engine measures at the current text size.
    void GetTextExtent(UInt_t& w, UInt_t& h, char* mess) override;
    Float_t GetTextMagnitude() override;
    /// Sets the text angle from the character-up vector: (0, 1) 0, (−1, 0) 90, (0, −1) 180,
    /// (1, 0) 270 degrees, other vectors through acos.
    void SetCharacterUp(Float_t chupx, Float_t chupy) override;
    void SetFillColor(Color_t cindex) override;
    /// Stores the style; styles 1xxx (solid) and 3xxx (hatches, drawn solid) fill, all others outline.
    void SetFillStyle(Style_t style) override;
    void SetLineColor(Color_t cindex) override;
    /// ROOT 2 dash, 3 dot, 4 dash-dot, everything else solid.
    void SetLineStyle(Style_t linestyle) override;
    void SetLineWidth(Width_t width) override;
    void SetMarkerColor(Color_t cindex) override;
    /// Stores the size; the shape keeps the size of the last style change.
    void SetMarkerSize(Float_t markersize) override;
    /// Builds the marker shape of style |s| at the stored size; the same style again and styles
    /// above 30 change nothing.
    void SetMarkerStyle(Style_t markerstyle) override;
    void SetTextAlign(Short_t talign = 11) override;
    void SetTextColor(Color_t cindex) override;
    /// The text engine's SetTextFont(fontname): 0 when a font is selected, 1 when none.
    Int_t SetTextFont(char* fontname, ETextSetMode mode) override;
    /// Stores the font number; the engine gets it at the next DrawText.
    void SetTextFont(Font_t fontnumber) override;
    void SetTextMagnitude(Float_t mgn) override;
    void SetTextSize(Float_t textsize) override;

    /// The pad widget being painted, or null.
    Fl_TPad* GetTargetPad() const { return fTargetPad; }
    /// Set by Fl_TPad::draw around its painting, and cleared afterwards.
    void SetTargetPad(Fl_TPad* pad) { fTargetPad = pad; }
    /// The text engine (owned).
    TFreeType* GetTextEngine() const { return fTextEngine.get(); }
    /// The current marker shape.
    const Marker& GetMarker() const { return *fMarker; }
    /// 1 while fills are drawn as outlines.
    Int_t GetHollowFill() const { return fHollowFill; }

    /// The pad's address as a window number.
    Long64_t iwid(Fl_TPad* pad) const;
    /// wid itself.
    Int_t iwid(Int_t wid) const { return wid; }
    /// Stores the fill style 1000·style + fasi and sets the hollow-fill flag from style.
    void SetFillStyleIndex(Int_t style, Int_t fasi);
    /// Sets the marker's kind and count min(n, 100); for kind ≥ 2 and n ≥ 1 copies the first
    /// min(n, 100) points.
    void SetMarkerType(Int_t kind, Int_t n, TPoint* xy);
    /// The alignment offset of the laid-out text (pixels, rotated with the text), as DrawText uses it.
    void AlignText();
    /// The alignment offset AlignText() computed last, in pixels.
    const FT_Vector& GetAlignOffset() const { return *fAlign; }

private:
    void Init();
    /// Makes ROOT colour cindex FLTK's current colour (channels rounded); false when the colour is
    /// not defined.
    bool SetFltkColor(Color_t cindex) const;
    /// The stored line style and width for FLTK.
    void ApplyLineStyle() const;
    Int_t OffsetX() const;
    Int_t OffsetY() const;

    std::unique_ptr<TFreeType> fTextEngine;
    Fl_TPad* fTargetPad = nullptr;
    Int_t fHollowFill = 0;
    std::unique_ptr<Marker> fMarker;
    std::unique_ptr<FT_Vector> fAlign;
    Float_t fCharacterUpX = 1.0f;
    Float_t fCharacterUpY = 1.0f;
    Float_t fTextMagnitude = 1.0f;
};
