#include "toolkit/charts/TGFltk.h"

#include <ios>
#include <vector>

#include <gtest/gtest.h>

#include "rootMessages.h"

// The attribute rules of the back end, checked on the stored attributes: none of this needs a
// display or a target pad.

namespace {

// FLTK's line styles FL_SOLID, FL_DASH, FL_DOT and FL_DASHDOT (its drawing header pulls in X11
// macros that clash with the test framework).
constexpr Style_t kSolid = 0;
constexpr Style_t kDash = 1;
constexpr Style_t kDot = 2;
constexpr Style_t kDashDot = 3;

// Points the font path at the bundle before the back end's text engine loads the font.
struct BundleFonts {
    BundleFonts() { testutil::useBundleFonts(); }
};

class BackEndTest : public ::testing::Test {
protected:
    BundleFonts fonts;
    TGFltk backEnd{"Fltk", "ROOT interface to Fltk"};
};

TEST_F(BackEndTest, LineAttributesAreStoredInFltkTerms)
{
    struct {
        const char* what;
        Width_t width;
        Width_t stored;
    } const kWidths[] = {
        {"1 is FLTK's thinnest line", 1, 0},
        {"3 stays 3", 3, 3},
        {"0 stays 0", 0, 0},
        {"negative is ignored (pads send -1 when resized)", -1, 0},
    };
    for (const auto& c : kWidths) {
        SCOPED_TRACE(c.what);
        backEnd.SetLineWidth(c.width);
        EXPECT_EQ(backEnd.GetLineWidth(), c.stored);
    }
    struct {
        Style_t root;
        Style_t fltk;
    } const kStyles[] = {{1, kSolid}, {2, kDash}, {3, kDot}, {4, kDashDot}, {5, kSolid}, {0, kSolid}};
    for (const auto& c : kStyles) {
        SCOPED_TRACE(c.root);
        backEnd.SetLineStyle(c.root);
        EXPECT_EQ(backEnd.GetLineStyle(), c.fltk);
    }
}

TEST_F(BackEndTest, NegativeColoursAreIgnoredExceptForText)
{
    backEnd.SetLineColor(2);
    backEnd.SetFillColor(3);
    backEnd.SetMarkerColor(4);
    backEnd.SetLineColor(-1);
    backEnd.SetFillColor(-1); // what a pad sends after painting its bevels
    backEnd.SetMarkerColor(-1);
    EXPECT_EQ(backEnd.GetLineColor(), 2);
    EXPECT_EQ(backEnd.GetFillColor(), 3);
    EXPECT_EQ(backEnd.GetMarkerColor(), 4);
    backEnd.SetTextColor(-1);
    EXPECT_EQ(backEnd.GetTextColor(), -1);
}

TEST_F(BackEndTest, FillStyleDecidesOutlineOrFill)
{
    struct {
        Style_t style;
        Int_t hollow;
    } const kStyles[] = {{1001, 0}, {3004, 0}, {0, 1}, {2001, 1}, {4000, 1}, {1001, 0}};
    for (const auto& c : kStyles) {
        SCOPED_TRACE(c.style);
        backEnd.SetFillStyle(c.style);
        EXPECT_EQ(backEnd.GetFillStyle(), c.style);
        EXPECT_EQ(backEnd.GetHollowFill(), c.hollow);
    }
    backEnd.SetFillStyleIndex(2, 1);
    EXPECT_EQ(backEnd.GetFillStyle(), 2001);
    EXPECT_EQ(backEnd.GetHollowFill(), 1);
    backEnd.SetFillStyleIndex(3, 4);
    EXPECT_EQ(backEnd.GetFillStyle(), 3004);
    EXPECT_EQ(backEnd.GetHollowFill(), 0);
}

TEST_F(BackEndTest, TextAlignmentBecomesACodeOneToNine)
{
    struct {
        const char* what;
        Short_t align;
        Short_t code;
    } const kAligns[] = {
        {"centred", 22, 5},
        {"left top", 13, 1},
        {"left bottom", 11, 7},
        {"0 counts as left", 1, 7},
        {"right top", 33, 3},
        {"right bottom", 31, 9},
        {"centre top", 23, 2},
        {"right middle", 32, 6},
        {"left middle", 12, 4},
        {"h 4 leaves the code", 40, 4 /* unchanged from the row before */},
        {"v 5 leaves the code", 15, 4},
    };
    for (const auto& c : kAligns) {
        SCOPED_TRACE(c.what);
        backEnd.SetTextAlign(c.align);
        EXPECT_EQ(backEnd.GetTextAlign(), c.code);
    }
}

TEST_F(BackEndTest, CharacterUpVectorGivesTheTextAngle)
{
    struct {
        const char* what;
        Float_t x;
        Float_t y;
        Float_t angle;
    } const kVectors[] = {
        {"up", 0, 1, 0.0f},
        {"left", -1, 0, 90.0f},
        {"down", 0, -1, 180.0f},
        {"right", 1, 0, 270.0f},
        {"zero vector", 0, 0, 0.0f},
        // acos with 3.14159 for pi: not exactly -45.
        {"diagonal", 1, 1, -44.99996185302734375f},
        {"below the axis: 180 - (-26.565)", 0.5f, -1, 206.56500244140625f},
        {"just below 90 turns to 0 when small", 0.00001f, 1, 0.0f},
    };
    for (const auto& c : kVectors) {
        SCOPED_TRACE(c.what);
        backEnd.SetCharacterUp(0.25f, 0.25f); // something else first: the same vector is ignored
        backEnd.SetCharacterUp(c.x, c.y);
        EXPECT_EQ(backEnd.GetTextAngle(), c.angle) << std::hexfloat << backEnd.GetTextAngle();
        Float_t x = 7;
        Float_t y = 7;
        backEnd.GetCharacterUp(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // The same vector again changes nothing, even after the angle was set otherwise.
    backEnd.SetTextAngle(12);
    backEnd.SetCharacterUp(0.00001f, 1);
    EXPECT_EQ(backEnd.GetTextAngle(), 12.0f);
}

std::vector<TPoint> shape(const TGFltk::Marker& m)
{
    return std::vector<TPoint>(m.points.begin(), m.points.begin() + m.count);
}

bool samePoints(const std::vector<TPoint>& a, const std::vector<TPoint>& b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].fX != b[i].fX || a[i].fY != b[i].fY) {
            return false;
        }
    }
    return true;
}

TEST_F(BackEndTest, MarkerShapeFollowsTheStyleAtTheSizeOfTheLastStyleChange)
{
    // Before any style: single dots.
    EXPECT_EQ(backEnd.GetMarker().count, 0);

    backEnd.SetMarkerSize(0.8f);
    backEnd.SetMarkerStyle(25); // open square, im = int(3.2 + 0.5) = 3
    const std::vector<TPoint> square3 = {{-3, -3}, {3, -3}, {3, 3}, {-3, 3}, {-3, -3}};
    EXPECT_EQ(backEnd.GetMarker().kind, 2);
    EXPECT_TRUE(samePoints(shape(backEnd.GetMarker()), square3));

    // A size change alone keeps the shape; so does the same style again.
    backEnd.SetMarkerSize(2);
    backEnd.SetMarkerStyle(25);
    EXPECT_TRUE(samePoints(shape(backEnd.GetMarker()), square3));
    // Styles above 30 keep shape and stored style.
    backEnd.SetMarkerStyle(32);
    EXPECT_EQ(backEnd.GetMarkerStyle(), 25);
    EXPECT_TRUE(samePoints(shape(backEnd.GetMarker()), square3));

    // Another style takes the stored size: im = 8.
    backEnd.SetMarkerStyle(21);
    EXPECT_EQ(backEnd.GetMarker().kind, 3);
    EXPECT_TRUE(samePoints(shape(backEnd.GetMarker()), {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}, {-8, -8}}));

    struct {
        const char* what;
        Style_t style;
        Int_t kind;
        Int_t count;
        Style_t stored;
    } const kStyles[] = {
        {"dot", 1, 0, 0, 1},
        {"plus", 2, 4, 4, 2},
        {"star", 3, 4, 8, 3},
        {"open circle: diameter 2 im", 24, 0, 16, 24},
        {"full circle", 20, 1, 16, 20},
        {"full circle only as -31", -31, 1, 16, 31},
        {"open cross", 28, 2, 13, 28},
        {"full star", 29, 3, 11, 29},
        {"unknown: dots", 9, 0, 0, 9},
    };
    for (const auto& c : kStyles) {
        SCOPED_TRACE(c.what);
        backEnd.SetMarkerStyle(c.style);
        EXPECT_EQ(backEnd.GetMarker().kind, c.kind);
        EXPECT_EQ(backEnd.GetMarker().count, c.count);
        EXPECT_EQ(backEnd.GetMarkerStyle(), c.stored);
    }
}

TEST_F(BackEndTest, MarkerTypeKeepsAtMostAHundredPoints)
{
    std::vector<TPoint> many(150, TPoint(1, 2));
    many[99] = TPoint(5, 6);
    backEnd.SetMarkerType(2, 150, many.data());
    EXPECT_EQ(backEnd.GetMarker().count, 100);
    EXPECT_EQ(backEnd.GetMarker().points[99].fX, 5);
    // Circles copy no points.
    backEnd.SetMarkerType(0, 12, many.data());
    EXPECT_EQ(backEnd.GetMarker().count, 12);
}

TEST_F(BackEndTest, TextSizeReachesTheEngineAndExtentsAreMeasuredAtIt)
{
    char text[] = "1.5";
    UInt_t w10 = 0;
    UInt_t h10 = 0;
    backEnd.SetTextSize(10);
    backEnd.GetTextExtent(w10, h10, text);
    UInt_t w20 = 0;
    UInt_t h20 = 0;
    backEnd.SetTextSize(20);
    backEnd.GetTextExtent(w20, h20, text);
    EXPECT_GT(w10, 0u);
    EXPECT_GT(w20, w10 + w10 / 2);
    EXPECT_GT(h20, h10 + h10 / 2);
    EXPECT_EQ(backEnd.GetTextSize(), 20.0f);
    // ResizePad's -1 is stored (so the next size is sent again) and leaves the engine's size.
    backEnd.SetTextSize(-1);
    UInt_t w = 0;
    UInt_t h = 0;
    backEnd.GetTextExtent(w, h, text);
    EXPECT_EQ(w, w20);
    EXPECT_EQ(backEnd.GetTextSize(), -1.0f);
}

TEST_F(BackEndTest, GeometryIsLeftAsTheCallerHadIt)
{
    Int_t x = 3;
    Int_t y = 4;
    UInt_t w = 14;
    UInt_t h = 38;
    backEnd.GetGeometry(0, x, y, w, h);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    EXPECT_EQ(w, 14u);
    EXPECT_EQ(h, 38u);
}

} // namespace
