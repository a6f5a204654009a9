/*
 * Turns a text string into positioned, rotated FreeType glyph images and the pixel box around
 * them. A font, a size and a rotation are set first; PrepareString() then maps the bytes to glyph
 * indices, and LayoutGlyphs() loads, places and turns those glyphs. Both work on the same members,
 * so each new text replaces the previous layout. GetTextExtent() runs both steps itself and leaves
 * the rotation matrix upright, so a rotation has to be set after measuring, not before.
 */
#include "toolkit/charts/TFreeType.h"

#include <algorithm>
#include <cmath>

#include "TEnv.h"
#include "TError.h"
#include "TSystem.h"

namespace {

// Points per pixel of the chart text: ROOT's pixel sizes are drawn a little smaller than the
// nominal size, held in single precision.
constexpr Float_t kScale = 0.93376068f;
constexpr double kPi = 3.14159265358979323846;
// True-type fonts keep the blank at glyph 3.
constexpr Short_t kBlankGlyph = 3;

// Which() returns an array made with new[], so the default deleter, which uses plain delete, would
// be undefined behaviour.
struct CharArrayDeleter {
    void operator()(char* p) const { delete[] p; }
};

} // namespace

// If the library cannot start, the tables stay null, and SetTextFont() and CurrentFace() report
// that there is no font. Otherwise the first font that loads takes index 0, which is the one
// FallBack() returns to.
TFreeType::TFreeType()
{
    if (FT_Init_FreeType(&fLibrary) != 0) {
        fLibrary = nullptr;
        Error("TFreeType::Init", "error initializing FreeType");
        return;
    }
    fGlyphs.reset(new TTGlyph[kMaxGlyphs]);
    fCharMap.reset(new FT_CharMap[kTTMaxFonts]());
    fFontName.reset(new std::string[kTTMaxFonts]);
    fFace.reset(new FT_Face[kTTMaxFonts]());
    SetTextFont("arialbd.ttf");
}

TFreeType::~TFreeType()
{
    Cleanup();
}

// Walks all slots, not just the first fNumGlyphs, because an earlier, longer text may have left
// images beyond the current count. Freed slots become null, so a second call does nothing.
void TFreeType::ClearImages()
{
    if (!fGlyphs) {
        return;
    }
    for (Int_t i = 0; i < kMaxGlyphs; ++i) {
        if (fGlyphs[i].fImage) {
            FT_Done_Glyph(fGlyphs[i].fImage);
            fGlyphs[i].fImage = nullptr;
        }
    }
}

// Glyph images are released before the library they were made with. The reset counters make
// CurrentFace() return null afterwards, and a repeated call finds nothing left to free.
void TFreeType::Cleanup()
{
    ClearImages();
    fGlyphs.reset();
    fCharMap.reset();
    fFontName.reset();
    fFace.reset();
    fRotMatrix.reset();
    if (fLibrary) {
        // Closes the faces too.
        FT_Done_FreeType(fLibrary);
        fLibrary = nullptr;
    }
    fFontCount = 0;
    fCurFontIdx = -1;
    fNumGlyphs = 0;
}

FT_Face TFreeType::CurrentFace() const
{
    if (!fFace || fCurFontIdx < 0 || fCurFontIdx >= fFontCount) {
        return nullptr;
    }
    return fFace[fCurFontIdx];
}

// Follows the return convention of SetTextFont(): 0 when some font is current, 1 when none was
// ever loaded.
Int_t TFreeType::FallBack()
{
    if (fFontCount == 0) {
        return 1;
    }
    Warning("TFreeType::SetTextFont", "using default font %s", fFontName[0].c_str());
    fCurFontIdx = 0;
    return 0;
}

// The argument is not read: each call selects kFontFile. The file is opened on the first
// successful call, and later calls find its base name in the table and only switch the index.
Int_t TFreeType::SetTextFont(const char*)
{
    if (!fLibrary) {
        return 1;
    }
    const char* base = gSystem->BaseName(kFontFile);
    for (Int_t i = 0; i < fFontCount; ++i) {
        if (fFontName[i] == base) {
            fCurFontIdx = i;
            return 0;
        }
    }
    if (fFontCount >= kTTMaxFonts) {
        Error("TFreeType::SetTextFont", "too many fonts opened (increase kTTMaxFont = %d)", kTTMaxFonts);
        Warning("TFreeType::SetTextFont", "using default font %s", fFontName[0].c_str());
        fCurFontIdx = 0;
        return 0;
    }

    const char* path = gEnv->GetValue("Root.TTFontPath", "$(ROOTSYS)/fonts");
    const std::unique_ptr<char, CharArrayDeleter> file(gSystem->Which(path, kFontFile, kReadPermission));
    if (!file) {
        Error("TFreeType::SetTextFont", "font file %s not found in path %s", kFontFile, path);
        return FallBack();
    }
    FT_Face face = nullptr;
    if (FT_New_Face(fLibrary, file.get(), 0, &face) != 0) {
        Error("TFreeType::SetTextFont", "error loading font %s", file.get());
        if (face) {
            FT_Done_Face(face);
        }
        return FallBack();
    }
    fFontName[fFontCount] = base;
    fCharMap[fFontCount] = nullptr;
    fFace[fFontCount] = face;
    fCurFontIdx = fFontCount;
    ++fFontCount;
    return 0;
}

Int_t TFreeType::SetTextFont(Font_t)
{
    return SetTextFont(static_cast<const char*>(nullptr));
}

void TFreeType::SetTextSize(Float_t size)
{
    if (size < 0) {
        return;
    }
    if (fCurFontIdx < 0 || fCurFontIdx >= fFontCount) {
        Error("TFreeType::SetTextSize", "current font index out of bounds");
        fCurFontIdx = 0;
        return;
    }
    // The product rounds in single precision before the half is added.
    const Float_t points = size * kScale;
    // Adding a half and truncating rounds to whole points: size 12 gives about 11.205, then
    // 11.705, so 11. FreeType takes 1/64 points, hence 704, and at 72 dpi one point is one pixel.
    const Int_t t = Int_t(double(points) + 0.5);
    const FT_F26Dot6 charSize = FT_F26Dot6(t) * 64;
    if (FT_Set_Char_Size(fFace[fCurFontIdx], charSize, charSize, 72, 72) != 0) {
        Error("TFreeType::SetTextSize", "error in FT_Set_Char_Size");
    }
}

// Created on first use as the identity, 0x10000 being 1.0 in 16.16 fixed point. Cleanup() deletes
// the matrix, so the reference must not be kept beyond that.
FT_Matrix& TFreeType::RotationMatrix()
{
    if (!fRotMatrix) {
        fRotMatrix.reset(new FT_Matrix{0x10000, 0, 0, 0x10000});
    }
    return *fRotMatrix;
}

void TFreeType::SetRotationMatrix(Float_t angle)
{
    // Rounded to single precision before the sign changes; FreeType turns clockwise for positive
    // angles in its y-up space, the screen's y grows down.
    Float_t theta = Float_t(double(angle) * kPi / 180.0);
    theta = -theta;
    FT_Matrix& m = RotationMatrix();
    // Cosine and sine are kept in single precision before they are scaled: a quarter turn then
    // gives exactly −1 · 65536, where the double sine would truncate to −65535.
    const Float_t c = Float_t(std::cos(double(theta)));
    const Float_t s = Float_t(std::sin(double(theta)));
    // For 90 degrees theta is −π/2, so xx and yy become 0, xy −65536 and yx 65536: an advance
    // along x turns into one along positive y.
    m.xx = FT_Fixed(c * 65536.0f);
    m.yy = m.xx;
    m.xy = FT_Fixed(s * 65536.0f);
    m.yx = -m.xy;
}

// Returns the glyph index in the current face, not a character code; 0 means no face or no glyph
// for the code.
Short_t TFreeType::CharToUnicode(UInt_t code)
{
    const FT_Face face = CurrentFace();
    if (!face) {
        return 0;
    }
    if (fCharMap[fCurFontIdx]) {
        return Short_t(FT_Get_Char_Index(face, code));
    }
    if (face->num_charmaps == 0) {
        return Short_t(FT_Get_Char_Index(face, code));
    }
    const bool symbol = fFontName[fCurFontIdx] == "symbol.ttf";
    FT_CharMap chosen = nullptr;
    // The first match in the face's own order wins. Without a match nothing is cached, and the
    // charmap already active in the face is used.
    for (FT_Int i = 0; i < face->num_charmaps && !chosen; ++i) {
        const FT_CharMap map = face->charmaps[i];
        const FT_UShort platform = map->platform_id;
        const FT_UShort encoding = map->encoding_id;
        if ((platform == 3 && encoding == 1) || (platform == 0 && encoding == 0) ||
            (symbol && platform == 1 && encoding == 0)) {
            chosen = map;
        }
    }
    if (!chosen) {
        return Short_t(FT_Get_Char_Index(face, code));
    }
    // Cached per font, so later characters skip the search and the charmap selection.
    fCharMap[fCurFontIdx] = chosen;
    if (FT_Set_Charmap(face, chosen) != 0) {
        Error("TFreeType::CharToUnicode", "error in FT_Set_CharMap");
    }
    return Short_t(FT_Get_Char_Index(face, code));
}

void TFreeType::PrepareString(const char* text)
{
    fTBlankW = 0;
    fNumGlyphs = 0;
    const FT_Face face = CurrentFace();
    if (!face || !text) {
        return;
    }
    Int_t blanks = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        const Short_t g = CharToUnicode(*p);
        if (g != 0) {
            fGlyphs[fNumGlyphs].fIndex = UInt_t(g);
            ++fNumGlyphs;
        }
        // Counts only the blanks at the end, since any other character resets the run: "a b"
        // followed by two blanks gives 2.
        blanks = g == kBlankGlyph ? blanks + 1 : 0;
        if (fNumGlyphs == kMaxGlyphs) {
            break;
        }
    }
    if (blanks > 0) {
        const FT_Int32 flags = fHinting ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING;
        if (FT_Load_Glyph(face, FT_UInt(kBlankGlyph), flags) == 0) {
            // The advance is in 1/64 pixel, so the shift yields whole pixels: two blanks of 5
            // pixels make 10.
            fTBlankW = Int_t(face->glyph->advance.x >> 6) * blanks;
        }
    }
}

void TFreeType::LayoutGlyphs()
{
    fAscent = 0;
    fWidth = 0;
    // The box starts inside out so that the first glyph sets all four sides. If no glyph is laid
    // out it stays that way, which GetTextExtent() tests for.
    fCBox.xMin = 32000;
    fCBox.yMin = 32000;
    fCBox.xMax = -32000;
    fCBox.yMax = -32000;
    const FT_Face face = CurrentFace();
    if (!face) {
        return;
    }
    FT_Matrix& matrix = RotationMatrix();
    const FT_Int32 flags = fHinting ? FT_LOAD_DEFAULT : FT_LOAD_NO_HINTING;
    const FT_UInt kernMode = fHinting ? FT_KERNING_DEFAULT : FT_KERNING_UNFITTED;
    UInt_t previous = 0;
    for (Int_t n = 0; n < fNumGlyphs; ++n) {
        TTGlyph& glyph = fGlyphs[n];
        // Slots are reused between texts, and PrepareString() changes only the index, so the old
        // image has to be released here.
        if (glyph.fImage) {
            FT_Done_Glyph(glyph.fImage);
            glyph.fImage = nullptr;
        }
        if (fKerning) {
            if (previous != 0) {
                FT_Vector kern = {0, 0};
                if (FT_Get_Kerning(face, previous, glyph.fIndex, kernMode, &kern) == 0) {
                    fWidth += Int_t(kern.x);
                }
            }
            previous = glyph.fIndex;
        }
        // fWidth is the pen position in 1/64 pixel along the unrotated baseline. Kerning has to be
        // added before this point to shift the current glyph.
        FT_Vector origin = {fWidth, 0};
        if (FT_Load_Glyph(face, glyph.fIndex, flags) != 0) {
            continue;
        }
        if (FT_Get_Glyph(face->glyph, &glyph.fImage) != 0) {
            glyph.fImage = nullptr;
            continue;
        }
        glyph.fPos = origin;
        fWidth += Int_t(face->glyph->advance.x);
        fAscent = std::max(Int_t(face->glyph->metrics.horiBearingY), fAscent);

        // The pen stays unrotated and only each glyph's copy of the position is turned, so
        // rotation is never applied twice.
        FT_Vector_Transform(&glyph.fPos, &matrix);
        if (FT_Glyph_Transform(glyph.fImage, &matrix, &glyph.fPos) != 0) {
            FT_Done_Glyph(glyph.fImage);
            glyph.fImage = nullptr;
            continue;
        }
        FT_BBox box;
        FT_Glyph_Get_CBox(glyph.fImage, FT_GLYPH_BBOX_PIXELS, &box);
        fCBox.xMin = std::min(fCBox.xMin, box.xMin);
        fCBox.yMin = std::min(fCBox.yMin, box.yMin);
        fCBox.xMax = std::max(fCBox.xMax, box.xMax);
        fCBox.yMax = std::max(fCBox.yMax, box.yMax);
    }
}

void TFreeType::GetTextExtent(UInt_t& w, UInt_t& h, char* text)
{
    if (!CurrentFace()) {
        w = 0;
        h = 0;
        return;
    }
    FT_Matrix& m = RotationMatrix();
    m.xx = 0x10000;
    m.yy = 0x10000;
    m.xy = 0;
    m.yx = 0;
    PrepareString(text);
    LayoutGlyphs();
    if (fCBox.xMax < fCBox.xMin) {
        // Nothing was laid out (no glyph, or none that loaded): only trailing blanks have a width.
        w = UInt_t(fTBlankW);
        h = 0;
        return;
    }
    // Extends the size when the box starts left of or below the origin: xMin −2 and xMax 50 give
    // 52. A positive xMin is not subtracted, so 3 to 50 gives 50, measured from the origin.
    const FT_Pos xOff = fCBox.xMin < 0 ? -fCBox.xMin : 0;
    const FT_Pos yOff = fCBox.yMin < 0 ? -fCBox.yMin : 0;
    w = UInt_t(fCBox.xMax + xOff + fTBlankW);
    h = UInt_t(fCBox.yMax + yOff);
}
