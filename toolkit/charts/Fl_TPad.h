#pragma once

#include "TPad.h"

#include "toolkit/fltk/Fl_Widget.h"

/// A widget that is at the same time an FLTK widget and a ROOT pad: ROOT paints the pad's primitives
/// through the installed TGFltk, which draws them with FLTK at the widget's place in its window.
///
/// The plotting area (inner area) is the widget less four paddings: left edge x() + left, top edge
/// y() + top, width w() − left − right, height h() − top − bottom. ROOT sees the pad as a canvas of
/// exactly that size, its pixel origin at the inner area's top-left corner; the pad is re-sized to it
/// at every draw(), handle() and resize(), so ROOT's pixel conversions match the inner area after any
/// of them. An inner area with a negative width or height counts as 0 (nothing is painted).
///
/// The pad covers its whole canvas, hangs under the shared canvas of `tapp`, and takes its colour,
/// border size and border mode from ROOT's current style. Like every ROOT object it is allocated and
/// released through TObject's allocator. draw() paints neither box nor label: subclasses do that
/// where they need it, and set the pad's fill style to 0 so that the widget's box shows through.
/// ROOT's requests to update the pad (Update()) become a redraw of the widget.
///
/// Toolkit thread only.
class Fl_TPad : public fltk::Fl_Widget, public TPad {
public:
    /// The widget (x, y, w, h, label) and a pad named and titled with the label, sized to w × h (all
    /// paddings 0). The shared canvas must be ROOT's current pad (it is once `tapp` is built).
    Fl_TPad(int x, int y, int w, int h, const char* label = nullptr);

    const char* ClassName() const override { return "Fl_TPad"; }

    /// Stores the four paddings, in pixels. Nothing is re-laid out or redrawn: the new inner area
    /// takes effect at the next draw(), handle() or resize().
    void padding(int top, int right, int bottom, int left);
    /// The four paddings, in pixels.
    void padding(int& top, int& right, int& bottom, int& left) const;

    /// Left edge of the inner area in the window.
    int innerX() const { return x() + paddingLeft; }
    /// Top edge of the inner area in the window.
    int innerY() const { return y() + paddingTop; }
    /// Width of the inner area, at least 0.
    int innerW() const;
    /// Height of the inner area, at least 0.
    int innerH() const;

    /// Sizes the pad and returns 0: a plain chart pad takes neither mouse nor keyboard.
    int handle(int event) override;
    /// The widget's geometry, then the pad sized to the new inner area.
    void resize(int x, int y, int w, int h) override;
    /// A redraw of the widget at FLTK's next redraw (also reached through TPad::Update).
    void Update() override;

protected:
    /// Nothing while the widget is inactive; else sizes the pad, points the installed TGFltk at this
    /// widget, lets ROOT paint the pad's primitives, and clears the back end's target again. Paints
    /// nothing when the installed back end is not a TGFltk.
    void draw() override;
    /// TPad::SetCanvasSize to the inner area, then TPad::ResizePad.
    void SizePad();

private:
    int paddingTop = 0;
    int paddingRight = 0;
    int paddingBottom = 0;
    int paddingLeft = 0;
};
