#include <cstdint>
#include <memory>

#include <gtest/gtest.h>
#include <vigra/basicimage.hxx>
#include <vigra/error.hxx>

#include "TCanvas.h"
#include "TEnv.h"
#include "TH1.h"
#include "displayFixture.h"

#include "image/OrvBasicImage.h"
#include "image/utilities/OrvException.h"
#include "operators/OrvMappingBase.h"
#include "operators/colourStage.h"
#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Double_Window.h"

// The navigator's colour stage on a real panel: the update flag, the panel's saturation and table,
// and the RGBE image filled in its upright order. The panel measures its labels, so these need a
// display.

namespace {

using Rgb = vigra::RGBValue<float>;

class Panel : public OrvMappingBase {
public:
    Panel() : OrvMappingBase(0, 0, 430, 520) { end(); }
};

class FinaliseImageTest : public ::testing::Test {
protected:
    FinaliseImageTest() : window(430, 540), src(3, 2), lum(3, 2)
    {
        window.end();
        testutil::openDisplay();
        gEnv->SetValue("Root.TTFontPath", NIMBREL_CHART_FONT_DIR);
        tapp.canvas()->cd();
        window.begin();
        panel = new Panel();
        window.end();
        // Distinct colours and luminances, one black pixel.
        const Rgb colours[6] = {Rgb(30000, 2000, 50),  Rgb(1000, 1000, 1000),    Rgb(0, 0, 0),
                                Rgb(500, 9000, 40000), Rgb(65535, 65535, 65535), Rgb(7, 3000, 12)};
        const float values[6] = {-5.0f, -2.5f, 0.0f, 1.0f, 2.0f, 3.0f};
        for (int i = 0; i < 6; ++i) {
            src(i % 3, i / 3) = colours[i];
            lum(i % 3, i / 3) = values[i];
        }
        panel->updateHistograms(lum);
    }
    ~FinaliseImageTest() override
    {
        window.hide();
        tapp.canvas()->cd();
    }

    void finalise(OrvBasicImage& image, bool update)
    {
        OrvBasicImage::range r = image.horizontalRange();
        panel->finaliseImage(vigra::srcImageRange(src), vigra::srcImageRange(lum),
                             std::make_pair(r.first, r.third), update);
    }

    /// The encoding finaliseImage() should write for source pixel (x, y).
    RGBEValue expected(int x, int y) const
    {
        return orv::encodeRGBE(
            orv::colourPixel(lum(x, y), src(x, y), panel->saturation(), *panel->curveHistogram()));
    }

    fltk::Fl_Double_Window window;
    Panel* panel = nullptr;
    vigra::BasicImage<Rgb> src;
    vigra::BasicImage<float> lum;
};

void expectSame(const RGBEValue& got, const RGBEValue& want)
{
    EXPECT_EQ(int(got.r), int(want.r));
    EXPECT_EQ(int(got.g), int(want.g));
    EXPECT_EQ(int(got.b), int(want.b));
    EXPECT_EQ(int(got.e), int(want.e));
}

TEST_F(FinaliseImageTest, FillsTheImageInUprightOrderWithThePanelsSettings)
{
    // Orientation 3 is the half turn: the source's first row lands on the stored last row,
    // reversed. A walk that ignores the range, or moves lum out of step, fails here.
    struct {
        const char* what;
        int orientation;
        double saturation;
        bool mirrored;
    } const cases[] = {
        {"upright, s = 1", 1, 1.0, false},
        {"half turn, s = 1", 3, 1.0, true},
        {"upright, s = 0.5", 1, 0.5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->saturation(c.saturation);
        OrvBasicImage image(3, 2);
        image.orientation(c.orientation);
        finalise(image, true);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 3; ++x) {
                SCOPED_TRACE(::testing::Message() << "source " << x << ", " << y);
                const int sx = c.mirrored ? 2 - x : x;
                const int sy = c.mirrored ? 1 - y : y;
                expectSame(image.pixels()(sx, sy), expected(x, y));
            }
        }
    }
    // The black source pixel (NaN colour) is stored as RGBE black.
    OrvBasicImage image(3, 2);
    finalise(image, true);
    expectSame(image.pixels()(2, 0), RGBEValue());
}

TEST_F(FinaliseImageTest, UpdateRebuildsTheLookupTableFirst)
{
    // Without the update flag and before any table there is nothing to look up: it throws and
    // leaves the image black.
    ASSERT_EQ(panel->curveHistogram(), nullptr);
    OrvBasicImage image(3, 2);
    EXPECT_THROW(finalise(image, false), OrvException);
    for (int x = 0; x < 3; ++x) {
        expectSame(image.pixels()(x, 1), RGBEValue());
    }
    finalise(image, true);
    ASSERT_NE(panel->curveHistogram(), nullptr);
    expectSame(image.pixels()(0, 0), expected(0, 0));
    // Without the flag the table that the last update built is used, and kept.
    const TH1D* table = panel->curveHistogram();
    OrvBasicImage again(3, 2);
    finalise(again, false);
    EXPECT_EQ(panel->curveHistogram(), table);
    expectSame(again.pixels()(1, 1), image.pixels()(1, 1));
}

TEST_F(FinaliseImageTest, LuminanceOfAnotherSizeIsRejected)
{
    vigra::BasicImage<float> small(2, 2);
    OrvBasicImage image(3, 2);
    OrvBasicImage::range r = image.horizontalRange();
    EXPECT_THROW(panel->finaliseImage(vigra::srcImageRange(src), vigra::srcImageRange(small),
                                      std::make_pair(r.first, r.third), true),
                 vigra::PreconditionViolation);
}

} // namespace
