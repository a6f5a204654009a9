/*
 * Puts a logging back end in place of the global gVirtualX, so a test can compare the exact
 * sequence of drawing calls as text. The fixture installs the recorder before it creates the
 * canvas, and whatever pads and attributes send then ends up in one list of strings. Creating
 * canvases and pads may log calls too, so a test empties that list just before the action it
 * checks. Attribute setters both log and pass the value to the base class, because later drawing
 * code reads the state back. Teardown runs in the opposite order to setup.
 */
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TCanvas.h"
#include "TPad.h"
#include "TVirtualX.h"

/// A graphics back end that draws nothing and writes down every call it receives, one text line
/// per call ("SetLineColor(1)", "DrawBox(0,170,235,0,hollow)", "DrawPolyLine(2:0,1 5,7)"). Text is
/// measured as 4 pixels wide per character per 8 pixels of text size (rounded) and as high as the
/// size (rounded), so label placement can be checked by hand. Like a drawing back end, it keeps
/// the caller's values in GetGeometry and stores what the setters set.
class RecordingX : public TVirtualX {
public:
    RecordingX() : TVirtualX("Recording", "records the calls") {}

    // Public so that tests can clear it and compare it whole; it grows until someone clears it.
    std::vector<std::string> calls;

    /// The calls whose names start with prefix, in order.
    std::vector<std::string> only(const char* prefix) const
    {
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            // Include the opening parenthesis in the prefix to match one call exactly: "DrawBox("
            // cannot match a longer name that merely starts with DrawBox.
            if (call.compare(0, std::strlen(prefix), prefix) == 0) {
                out.push_back(call);
            }
        }
        return out;
    }

    void DrawBox(Int_t x1, Int_t y1, Int_t x2, Int_t y2, EBoxMode mode) override
    {
        // Any mode other than kHollow is logged as filled.
        add("DrawBox(" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
            std::to_string(y2) + (mode == kHollow ? ",hollow)" : ",filled)"));
    }
    void DrawFillArea(Int_t n, TPoint* xy) override { add("DrawFillArea(" + points(n, xy) + ")"); }
    void DrawLine(Int_t x1, Int_t y1, Int_t x2, Int_t y2) override
    {
        add("DrawLine(" + std::to_string(x1) + "," + std::to_string(y1) + "," + std::to_string(x2) + "," +
            std::to_string(y2) + ")");
    }
    void DrawPolyLine(Int_t n, TPoint* xy) override { add("DrawPolyLine(" + points(n, xy) + ")"); }
    void DrawPolyMarker(Int_t n, TPoint* xy) override { add("DrawPolyMarker(" + points(n, xy) + ")"); }
    void DrawText(Int_t x, Int_t y, Float_t angle, Float_t, const char* text, ETextMode) override
    {
        // The unnamed size factor and text mode are left out of the log. A null text is written as
        // "(null)", since appending a null pointer to a std::string is undefined.
        add("DrawText(" + std::to_string(x) + "," + std::to_string(y) + "," + number(angle) + "," +
            (text ? text : "(null)") + ")");
    }
    void GetCharacterUp(Float_t& chupx, Float_t& chupy) override
    {
        add("GetCharacterUp");
        TVirtualX::GetCharacterUp(chupx, chupy);
    }
    // The output arguments stay untouched, so a caller must give them values before the call.
    void GetGeometry(Int_t, Int_t&, Int_t&, UInt_t&, UInt_t&) override { add("GetGeometry"); }
    void GetTextExtent(UInt_t& w, UInt_t& h, char* mess) override
    {
        add(std::string("GetTextExtent(") + mess + ")");
        const Float_t size = GetTextSize();
        // The width is rounded per character before multiplying: at size 13 a character takes
        // int(6.5 + 0.5) = 7 pixels, so five characters measure 35, not the 33 that rounding the
        // total of 32.5 would give.
        w = static_cast<UInt_t>(std::strlen(mess)) * static_cast<UInt_t>(size / 2 + 0.5f);
        h = static_cast<UInt_t>(size + 0.5f);
    }
    void SetCharacterUp(Float_t chupx, Float_t chupy) override
    {
        add("SetCharacterUp(" + number(chupx) + "," + number(chupy) + ")");
    }
    void SetFillColor(Color_t c) override
    {
        setter("SetFillColor", c, [&] { TVirtualX::SetFillColor(c); });
    }
    void SetFillStyle(Style_t s) override
    {
        setter("SetFillStyle", s, [&] { TVirtualX::SetFillStyle(s); });
    }
    void SetLineColor(Color_t c) override
    {
        setter("SetLineColor", c, [&] { TVirtualX::SetLineColor(c); });
    }
    void SetLineStyle(Style_t s) override
    {
        setter("SetLineStyle", s, [&] { TVirtualX::SetLineStyle(s); });
    }
    void SetLineWidth(Width_t w) override
    {
        setter("SetLineWidth", w, [&] { TVirtualX::SetLineWidth(w); });
    }
    void SetMarkerColor(Color_t c) override
    {
        setter("SetMarkerColor", c, [&] { TVirtualX::SetMarkerColor(c); });
    }
    void SetMarkerSize(Float_t s) override
    {
        // Logged through number() and not through setter(), whose Int_t parameter would turn 0.8
        // into 0.
        add("SetMarkerSize(" + number(s) + ")");
        TVirtualX::SetMarkerSize(s);
    }
    void SetMarkerStyle(Style_t s) override
    {
        setter("SetMarkerStyle", s, [&] { TVirtualX::SetMarkerStyle(s); });
    }
    void SetTextAlign(Short_t a) override
    {
        setter("SetTextAlign", a, [&] { TVirtualX::SetTextAlign(a); });
    }
    void SetTextColor(Color_t c) override
    {
        setter("SetTextColor", c, [&] { TVirtualX::SetTextColor(c); });
    }
    Int_t SetTextFont(char* name, ETextSetMode) override
    {
        // The overload taking a name logs it and returns 0 without changing the stored font
        // number.
        add(std::string("SetTextFont(") + name + ")");
        return 0;
    }
    void SetTextFont(Font_t f) override
    {
        setter("SetTextFont", f, [&] { TVirtualX::SetTextFont(f); });
    }
    void SetTextSize(Float_t s) override
    {
        add("SetTextSize(" + number(s) + ")");
        TVirtualX::SetTextSize(s);
    }
    void ClearWindow() override { add("ClearWindow"); }
    void SetClipOFF(Int_t) override { add("SetClipOFF"); }

private:
    void add(std::string call) { calls.push_back(std::move(call)); }
    // Logs first, then runs store. The lambdas passed in call the TVirtualX version by its
    // qualified name; an unqualified call would dispatch back to the override here and recurse
    // without end.
    template <class Store>
    void setter(const char* name, Int_t value, Store store)
    {
        add(std::string(name) + "(" + std::to_string(value) + ")");
        store();
    }
    static std::string number(Float_t v)
    {
        char text[32];
        // %g keeps six significant digits and drops trailing zeros, so 0.8f reads "0.8" and 1.0f
        // reads "1" in the expected strings.
        std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
        return text;
    }
    static std::string points(Int_t n, const TPoint* xy)
    {
        // The count comes first and the points follow, separated by single spaces; a count of zero
        // gives just "0:" and xy is not read.
        std::string out = std::to_string(n) + ":";
        for (Int_t i = 0; i < n; ++i) {
            out += (i ? " " : "") + std::to_string(xy[i].fX) + "," + std::to_string(xy[i].fY);
        }
        return out;
    }
};

/// A canvas with the recording back end installed; pads made by makePad hang under it and are
/// deleted before it.
class RecordingFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The recorder has to be in place before the canvas exists, so that nothing the canvas
        // constructor sends reaches the former back end.
        previous = gVirtualX;
        gVirtualX = &recorder;
        canvas = new TCanvas("testCanvas", 10, 10, 0);
    }
    void TearDown() override
    {
        // Pads go before the canvas they hang under, and the recorder stays installed until both
        // are gone, so calls made by destructors still have a live target. Clearing gPad keeps a
        // deleted pad from being current in the next test.
        for (TPad* pad : pads) {
            delete pad;
        }
        delete canvas;
        gVirtualX = previous;
        gPad = nullptr;
    }
    /// A whole-canvas pad sized w × h pixels, as a chart widget sizes its pad.
    TPad* makePad(UInt_t w, UInt_t h)
    {
        // The new pad attaches to the canvas found through gPad, so a canvas or pad must be
        // current here.
        TPad* pad = new TPad("pad", "pad", 0, 0, 1, 1);
        pad->SetCanvasSize(w, h);
        // Setting the size alone leaves the pad's pixel coefficients as they were; ResizePad
        // recomputes them from the new canvas size.
        pad->ResizePad();
        // The fixture owns the pad from here on, so a test must not delete it.
        pads.push_back(pad);
        return pad;
    }

    RecordingX recorder;
    TVirtualX* previous = nullptr;
    TCanvas* canvas = nullptr;
    std::vector<TPad*> pads;
};
