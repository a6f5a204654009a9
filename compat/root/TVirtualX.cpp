/*
 * Implements the back end that draws nothing, and the lookup that decides which back end gVirtualX
 * reaches. Drawing calls are empty and size queries answer zero, while attribute setters still
 * store their values so that painting code can read them back. BatchInstance supplies the initial
 * back end, which stays in place until an assignment or the hook replaces it.
 */
#include "TVirtualX.h"

TVirtualX* (*gPtr2VirtualX)() = nullptr;

TVirtualX::TVirtualX() : TAttText(11, 0, 1, 62, 0.01f) {}

TVirtualX::TVirtualX(const char* name, const char* title) : TNamed(name, title), TAttText(11, 0, 1, 62, 0.01f)
{}

TVirtualX*& TVirtualX::Instance()
{
    // The reference returned is to this static, which is what makes gVirtualX assignable. While
    // the hook is set, each call overwrites the static, so an assigned back end lasts only until
    // the next call; clearing the hook leaves its last result installed.
    static TVirtualX* installed = BatchInstance();
    if (gPtr2VirtualX) {
        installed = gPtr2VirtualX();
    }
    return installed;
}

TVirtualX* TVirtualX::BatchInstance()
{
    static TVirtualX* const batch = new TVirtualX("Batch", "ROOT Interface to batch graphics");
    return batch;
}

void TVirtualX::DrawBox(Int_t, Int_t, Int_t, Int_t, EBoxMode) {}
void TVirtualX::DrawFillArea(Int_t, TPoint*) {}
void TVirtualX::DrawLine(Int_t, Int_t, Int_t, Int_t) {}
void TVirtualX::DrawPolyLine(Int_t, TPoint*) {}
void TVirtualX::DrawPolyMarker(Int_t, TPoint*) {}
void TVirtualX::DrawText(Int_t, Int_t, Float_t, Float_t, const char*, ETextMode) {}

void TVirtualX::GetCharacterUp(Float_t& chupx, Float_t& chupy)
{
    // A fixed upright vector, whatever was passed to SetCharacterUp, which discards its arguments.
    chupx = 0;
    chupy = 1;
}

void TVirtualX::GetGeometry(Int_t, Int_t& x, Int_t& y, UInt_t& w, UInt_t& h)
{
    x = y = 0;
    w = h = 0;
}

void TVirtualX::GetTextExtent(UInt_t& w, UInt_t& h, char*)
{
    w = h = 0;
}

Float_t TVirtualX::GetTextMagnitude()
{
    return fTextMagnitude;
}

void TVirtualX::SetCharacterUp(Float_t, Float_t) {}

void TVirtualX::SetFillColor(Color_t cindex)
{
    // The qualified call, here and in the setters below, reaches the base class's store; an
    // unqualified one would call this override again without end.
    TAttFill::SetFillColor(cindex);
}

void TVirtualX::SetFillStyle(Style_t style)
{
    TAttFill::SetFillStyle(style);
}

void TVirtualX::SetLineColor(Color_t cindex)
{
    TAttLine::SetLineColor(cindex);
}

void TVirtualX::SetLineStyle(Style_t linestyle)
{
    TAttLine::SetLineStyle(linestyle);
}

void TVirtualX::SetLineWidth(Width_t width)
{
    TAttLine::SetLineWidth(width);
}

void TVirtualX::SetMarkerColor(Color_t cindex)
{
    TAttMarker::SetMarkerColor(cindex);
}

void TVirtualX::SetMarkerSize(Float_t markersize)
{
    TAttMarker::SetMarkerSize(markersize);
}

void TVirtualX::SetMarkerStyle(Style_t markerstyle)
{
    TAttMarker::SetMarkerStyle(markerstyle);
}

void TVirtualX::SetTextAlign(Short_t talign)
{
    TAttText::SetTextAlign(talign);
}

void TVirtualX::SetTextColor(Color_t cindex)
{
    TAttText::SetTextColor(cindex);
}

Int_t TVirtualX::SetTextFont(char*, ETextSetMode)
{
    return 0;
}

void TVirtualX::SetTextFont(Font_t fontnumber)
{
    TAttText::SetTextFont(fontnumber);
}

void TVirtualX::SetTextMagnitude(Float_t mgn)
{
    fTextMagnitude = mgn;
}

void TVirtualX::SetTextSize(Float_t textsize)
{
    TAttText::SetTextSize(textsize);
}
