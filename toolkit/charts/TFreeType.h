#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <memory>
#include <string>

#include "Rtypes.h"

/// Lays out chart text with FreeType 2: loads the chart font, sets the size, turns a byte string into
/// glyph indices, places the glyphs with kerning and rotation, and measures the string.
///
/// Every instance has its own FreeType library handle, font cache and glyph buffer, so the graphics
/// back end does not share process-wide text state. All chart text uses one face: the file
/// "Helvetica.dfont" found on the resource "Root.TTFontPath" (default "$(ROOTSYS)/fonts"); the font
/// names and numbers asked for do not choose another face. Failures are reported through Error and
/// Warning and leave a usable state: without a font, strings lay out to no glyphs and measure 0 × 0.
///
/// The back end reads the public layout fields after LayoutGlyphs(). Toolkit thread only; each
/// instance serves one back end.
class TFreeType {
public:
    /// One laid-out glyph.
    struct TTGlyph {
        UInt_t fIndex = 0;         ///< glyph index in the face
        FT_Vector fPos = {0, 0};   ///< pen position, 26.6, rotated
        FT_Glyph fImage = nullptr; ///< the glyph's image (owned), transformed; null when skipped
    };

    /// Largest number of glyphs kept of one string.
    static constexpr Int_t kMaxGlyphs = 1024;
    /// Largest number of faces loaded.
    static constexpr Int_t kTTMaxFonts = 32;
    /// The file name of the chart font.
    static constexpr const char* kFontFile = "Helvetica.dfont";

    /// Initialises FreeType (reported as "error initializing FreeType" when it fails, and nothing
    /// further is set up), then loads the chart font as font 0.
    TFreeType();
    TFreeType(const TFreeType&) = delete;
    TFreeType& operator=(const TFreeType&) = delete;
    /// Releases glyphs, faces and the library.
    virtual ~TFreeType();

    /// Makes the chart font current, loading it on first use; name is not used. @returns 0 when a
    /// font is current afterwards, 1 when none could be loaded (reported).
    Int_t SetTextFont(const char* name);
    /// The same: a font number does not choose among faces.
    Int_t SetTextFont(Font_t fontNumber);
    /// Character size from a size in pixels: int(size·0.93376068 + 0.5) points at 72 dpi. Negative
    /// sizes are ignored; without a current font the index is reported and reset to 0.
    void SetTextSize(Float_t size);
    /// Rotation of the following layouts, in degrees counter-clockwise (16.16 matrix).
    void SetRotationMatrix(Float_t angle);
    /// The glyph indices of text (bytes, up to 1024 glyphs; characters without a glyph left out)
    /// and the width of its trailing blanks.
    void PrepareString(const char* text);
    /// Positions, images, width, ascent and control box of the prepared glyphs.
    void LayoutGlyphs();
    /// The current face's glyph index of a character code, choosing a Unicode character map on
    /// first use; 0 without a face.
    Short_t CharToUnicode(UInt_t code);
    /// Width and height in pixels of text laid out unrotated (the rotation becomes the identity);
    /// trailing blanks count in the width. 0 × 0 without a font.
    void GetTextExtent(UInt_t& w, UInt_t& h, char* text);
    /// Releases the glyph images, the faces and the library; the engine is empty afterwards.
    void Cleanup();

    /// The face of the current font, or null when none is loaded.
    FT_Face CurrentFace() const;

    FT_Library fLibrary = nullptr; ///< owned
    const bool fKerning = true;
    const bool fHinting = false;
    const bool fSmoothing = true;
    Int_t fWidth = 0;       ///< advance width of the laid-out string, 26.6
    Int_t fTBlankW = 0;     ///< width of the trailing blanks, pixels
    Int_t fAscent = 0;      ///< largest bearing above the baseline, 26.6
    Int_t fCurFontIdx = -1; ///< -1 until a font is loaded
    Int_t fFontCount = 0;
    Int_t fNumGlyphs = 0;
    std::unique_ptr<FT_Matrix> fRotMatrix;    ///< 16.16; created on first use
    std::unique_ptr<TTGlyph[]> fGlyphs;       ///< kMaxGlyphs records
    FT_BBox fCBox = {0, 0, 0, 0};             ///< control box of the laid-out string, whole pixels
    std::unique_ptr<FT_CharMap[]> fCharMap;   ///< per font; null until chosen
    std::unique_ptr<std::string[]> fFontName; ///< per font: base name of the file
    std::unique_ptr<FT_Face[]> fFace;         ///< per font; closed with the library

private:
    /// Makes font 0 current after a failed load and says so; returns 1 when there is no font 0.
    Int_t FallBack();
    /// Creates the rotation matrix (identity) when it does not exist yet.
    FT_Matrix& RotationMatrix();
    /// Releases every glyph image of the buffer.
    void ClearImages();
};
