#include "toolkit/charts/Fl_TPad.h"

#include <algorithm>

#include <FL/fl_draw.H>

#include "TVirtualX.h"

#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/charts/TGFltk.h"

Fl_TPad::Fl_TPad(int x, int y, int w, int h, const char* label)
    : fltk::Fl_Widget(x, y, w, h, label), TPad(label, label, 0, 0, 1, 1, -1, -1, -2)
{
    // Chart pads hang under the shared canvas, so the application object must be linked in.
    (void)&tapp;
    SizePad();
}

void Fl_TPad::padding(int top, int right, int bottom, int left)
{
    paddingTop = top;
    paddingRight = right;
    paddingBottom = bottom;
    paddingLeft = left;
}

void Fl_TPad::padding(int& top, int& right, int& bottom, int& left) const
{
    top = paddingTop;
    right = paddingRight;
    bottom = paddingBottom;
    left = paddingLeft;
}

int Fl_TPad::innerW() const
{
    return std::max(w() - paddingLeft - paddingRight, 0);
}

int Fl_TPad::innerH() const
{
    return std::max(h() - paddingTop - paddingBottom, 0);
}

void Fl_TPad::SizePad()
{
    // Negative differences would reach the canvas as huge unsigned sizes.
    TPad::SetCanvasSize(UInt_t(innerW()), UInt_t(innerH()));
    TPad::ResizePad("");
}

void Fl_TPad::draw()
{
    if (!active_r()) {
        return;
    }
    SizePad();
    TGFltk* backEnd = dynamic_cast<TGFltk*>(gVirtualX);
    if (!backEnd || innerW() == 0 || innerH() == 0) {
        return;
    }
    backEnd->SetTargetPad(this);
    TPad::Paint("");
    backEnd->SetTargetPad(nullptr);
    // FLTK's drawing code expects the default line style back.
    fl_line_style(0);
}

int Fl_TPad::handle(int)
{
    SizePad();
    return 0;
}

void Fl_TPad::resize(int x, int y, int w, int h)
{
    ::Fl_Widget::resize(x, y, w, h);
    SizePad();
}

void Fl_TPad::Update()
{
    redraw();
}
