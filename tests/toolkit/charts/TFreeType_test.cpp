#include "toolkit/charts/TFreeType.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TEnv.h"
#include "rootMessages.h"

namespace {

class FreeTypeTest : public ::testing::Test {
protected:
    FreeTypeTest() { testutil::useBundleFonts(); }
    ~FreeTypeTest() override { testutil::useBundleFonts(); }

    /// Advance width of text in 26.6 after a layout at size 12.
    static Int_t advance(TFreeType& engine, const char* text)
    {
        engine.SetRotationMatrix(0);
        engine.PrepareString(text);
        engine.LayoutGlyphs();
        return engine.fWidth;
    }
};

TEST_F(FreeTypeTest, FirstRequestLoadsTheChartFontAndLaterOnesFindItByName)
{
    testutil::RootMessages messages;
    TFreeType engine;
    EXPECT_EQ(engine.fFontCount, 1);
    EXPECT_EQ(engine.fCurFontIdx, 0);
    EXPECT_EQ(engine.fFontName[0], "Helvetica.dfont");
    // Once loaded, no name or number searches the path again: a path that finds nothing changes
    // nothing and reports nothing.
    gEnv->SetValue("Root.TTFontPath", "/nonexistent");
    EXPECT_EQ(engine.SetTextFont("times.ttf"), 0);
    EXPECT_EQ(engine.SetTextFont(Font_t(132)), 0);
    EXPECT_EQ(engine.fFontCount, 1);
    EXPECT_EQ(engine.fCurFontIdx, 0);
    EXPECT_TRUE(messages.lines().empty());
}

TEST_F(FreeTypeTest, PixelSizesBecomeSlightlySmallerCharacterSizes)
{
    struct {
        const char* what;
        Float_t pixels;
        FT_UShort points;
    } const kSizes[] = {
        {"10 px", 10, 9},  {"12 px", 12, 11}, {"15 px", 15, 14},
        {"20 px", 20, 19}, {"8 px", 8, 7},    {"8.5 px", 8.5f, 8},
    };
    TFreeType engine;
    for (const auto& c : kSizes) {
        SCOPED_TRACE(c.what);
        engine.SetTextSize(c.pixels);
        EXPECT_EQ(engine.CurrentFace()->size->metrics.x_ppem, c.points);
    }
    // A negative size (sent when a pad is resized) keeps the last one.
    engine.SetTextSize(-1);
    EXPECT_EQ(engine.CurrentFace()->size->metrics.x_ppem, 8);
}

TEST_F(FreeTypeTest, LongStringsKeepTheFirst1024Glyphs)
{
    TFreeType engine;
    engine.SetTextSize(12);
    engine.PrepareString(std::string(2000, 'x').c_str());
    EXPECT_EQ(engine.fNumGlyphs, 1024);
    // Characters without a glyph are left out.
    engine.PrepareString("a\x01"
                         "b");
    EXPECT_EQ(engine.fNumGlyphs, 2);
}

TEST_F(FreeTypeTest, TrailingBlanksCountInTheWidth)
{
    TFreeType engine;
    engine.SetTextSize(12);
    engine.PrepareString(" ");
    ASSERT_EQ(engine.fNumGlyphs, 1);
    ASSERT_EQ(engine.fGlyphs[0].fIndex, 3u); // the blank glyph of true-type fonts
    const Int_t blank = engine.fTBlankW;
    ASSERT_GT(blank, 0);

    char ab[] = "ab";
    char abBlanks[] = "ab  ";
    // A blank followed by a character without a glyph ends the run of trailing blanks.
    char abBlankNoGlyph[] = "ab \x01";
    UInt_t w0 = 0;
    UInt_t h0 = 0;
    UInt_t w = 0;
    UInt_t h = 0;
    engine.GetTextExtent(w0, h0, ab);
    engine.GetTextExtent(w, h, abBlanks);
    EXPECT_EQ(w, w0 + UInt_t(2 * blank));
    EXPECT_EQ(h, h0);
    engine.GetTextExtent(w, h, abBlankNoGlyph);
    EXPECT_EQ(engine.fTBlankW, 0);
    // The inner blank has no ink: the control box ends where "ab" ends.
    EXPECT_EQ(w, w0);
}

TEST_F(FreeTypeTest, KerningPullsPairsTogether)
{
    TFreeType engine;
    engine.SetTextSize(12);
    const Int_t a = advance(engine, "A");
    const Int_t v = advance(engine, "V");
    const Int_t av = advance(engine, "AV");
    EXPECT_LT(av, a + v);
    EXPECT_EQ(advance(engine, "ab"), advance(engine, "a") + advance(engine, "b"));
}

TEST_F(FreeTypeTest, RotationMatrixIsTruncatedFixedPoint)
{
    struct {
        const char* what;
        Float_t angle;
        FT_Fixed xx, xy, yx, yy;
    } const kAngles[] = {
        {"0: identity", 0, 0x10000, 0, 0, 0x10000},
        // cos of the single-precision quarter turn is −4.4e−8: truncated to 0; its sine rounds to
        // −1 in single precision (in double it would truncate to −65535).
        {"90", 90, 0, -65536, 65536, 0},
        {"180", 180, -65536, 0, 0, -65536},
        // cos 30° · 65536 = 56755.84, truncated, not rounded.
        {"30", 30, 56755, -32768, 32768, 56755},
    };
    TFreeType engine;
    for (const auto& c : kAngles) {
        SCOPED_TRACE(c.what);
        engine.SetRotationMatrix(c.angle);
        ASSERT_TRUE(engine.fRotMatrix);
        EXPECT_EQ(engine.fRotMatrix->xx, c.xx);
        EXPECT_EQ(engine.fRotMatrix->xy, c.xy);
        EXPECT_EQ(engine.fRotMatrix->yx, c.yx);
        EXPECT_EQ(engine.fRotMatrix->yy, c.yy);
    }
}

TEST_F(FreeTypeTest, RotatedLayoutTurnsTheControlBoxAndMeasuringDoesNot)
{
    TFreeType engine;
    engine.SetTextSize(15);
    char text[] = "Label";
    UInt_t w = 0;
    UInt_t h = 0;
    engine.GetTextExtent(w, h, text);
    ASSERT_GT(w, 2 * h);
    engine.SetRotationMatrix(90);
    engine.PrepareString(text);
    engine.LayoutGlyphs();
    const FT_Pos boxW = engine.fCBox.xMax - engine.fCBox.xMin;
    const FT_Pos boxH = engine.fCBox.yMax - engine.fCBox.yMin;
    // Counter-clockwise by 90 degrees: the string now runs upwards.
    EXPECT_GT(boxH, 2 * boxW);
    EXPECT_GE(engine.fCBox.yMin, -1);
    // Measuring resets the rotation: the same extent as before.
    UInt_t w2 = 0;
    UInt_t h2 = 0;
    engine.GetTextExtent(w2, h2, text);
    EXPECT_EQ(w2, w);
    EXPECT_EQ(h2, h);
}

TEST_F(FreeTypeTest, MissingFontIsReportedAndTextMeasuresNothing)
{
    gEnv->SetValue("Root.TTFontPath", "/nonexistent/fonts:/also/missing");
    testutil::RootMessages messages;
    TFreeType engine;
    ASSERT_EQ(messages.lines().size(), 1u);
    EXPECT_EQ(messages.lines()[0],
              "Error in <TFreeType::SetTextFont>: font file Helvetica.dfont not found in "
              "path /nonexistent/fonts:/also/missing");
    EXPECT_EQ(engine.fFontCount, 0);
    EXPECT_EQ(engine.SetTextFont("arial.ttf"), 1);
    messages.clear();
    engine.SetTextSize(12);
    ASSERT_EQ(messages.lines().size(), 1u);
    EXPECT_EQ(messages.lines()[0], "Error in <TFreeType::SetTextSize>: current font index out of bounds");
    EXPECT_EQ(engine.fCurFontIdx, 0);
    // With no face every text call is harmless and empty.
    char text[] = "0.5";
    UInt_t w = 7;
    UInt_t h = 7;
    engine.GetTextExtent(w, h, text);
    EXPECT_EQ(w, 0u);
    EXPECT_EQ(h, 0u);
    engine.PrepareString(text);
    engine.LayoutGlyphs();
    EXPECT_EQ(engine.fNumGlyphs, 0);
    EXPECT_EQ(engine.CharToUnicode('a'), 0);

    // The font appearing later is loaded at the next request.
    testutil::useBundleFonts();
    EXPECT_EQ(engine.SetTextFont("arial.ttf"), 0);
    EXPECT_EQ(engine.fFontCount, 1);
}

TEST_F(FreeTypeTest, UnreadableFontFileIsReportedAsALoadError)
{
    // A file of that name that is not a font: found on the path, refused by FreeType.
    const std::string folder = ::testing::TempDir() + "notafont";
    ASSERT_EQ(
        system(("mkdir -p '" + folder + "' && echo garbage > '" + folder + "/Helvetica.dfont'").c_str()), 0);
    gEnv->SetValue("Root.TTFontPath", folder.c_str());
    testutil::RootMessages messages;
    TFreeType engine;
    ASSERT_EQ(messages.lines().size(), 1u);
    EXPECT_EQ(messages.lines()[0],
              "Error in <TFreeType::SetTextFont>: error loading font " + folder + "/Helvetica.dfont");
    EXPECT_EQ(engine.fFontCount, 0);
}

} // namespace
