#include <algorithm>
#include <memory>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "image/Image.h"
#include "image/OrvBasicImage.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

// The picture views drawn in a shown window and read back.

namespace {

constexpr int kSize = 200;

class ImageViewsTest : public ::testing::Test {
protected:
    ImageViewsTest() : window(2 * kSize, kSize)
    {
        window.end();
        testutil::openDisplay();
        window.begin();
        scroll = new OrvPSImageScroll(0, 0, kSize, kSize);
        scroll->box(FL_FLAT_BOX);
        scroll->color(FL_RED);
        navigator = new OrvPSImageNavigator(kSize, 0, kSize, kSize);
        navigator->box(FL_FLAT_BOX);
        navigator->color(FL_BLUE);
        window.end();
        scroll->contentWidth = 100;
        scroll->contentHeight = 100;
        scroll->scale(1.0);
    }
    ~ImageViewsTest() override
    {
        window.hide();
        scroll->image = nullptr;
        navigator->image = nullptr;
    }

    void read()
    {
        window.redraw();
        pixels.reset(testutil::readWindow(window));
    }
    // The RGB bytes at window pixel (x, y), packed 0xRRGGBB.
    unsigned rgb(int x, int y) const
    {
        const unsigned char* p = pixels.get() + 3 * (y * window.w() + x);
        return (unsigned{p[0]} << 16) | (unsigned{p[1]} << 8) | p[2];
    }

    fltk::Fl_Double_Window window;
    OrvPSImageScroll* scroll = nullptr;
    OrvPSImageNavigator* navigator = nullptr;
    std::unique_ptr<unsigned char[]> pixels;
};

// A buffer smaller than the image area is centred on it: catches a wrong offset or row order.
// One larger than the area is centred and cut to it: catches a missing clip.
TEST_F(ImageViewsTest, ScrollBufferCentredAndClipped)
{
    const OrvCanvas::Area a = scroll->imageArea;
    ASSERT_EQ(a.w, 100);
    ASSERT_EQ(a.h, 100);
    const struct {
        const char* what;
        int w, h;
    } cases[] = {{"smaller", 40, 20}, {"larger", 150, 130}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vigra::BasicImage<vigra::RGBValue<float>> buffer(c.w, c.h);
        // Left half white, right half black, with a grey top row.
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                const float v = y == 0 ? 32768.0f : (x < c.w / 2 ? 65535.0f : 1.0f);
                buffer(x, y) = vigra::RGBValue<float>(v, v, v);
            }
        }
        scroll->image = &buffer;
        testutil::showAndWait(window);
        read();
        const int left = a.x + (a.w - c.w) / 2;
        const int top = a.y + (a.h - c.h) / 2;
        const int firstRow = std::max(top, a.y);
        const int firstCol = std::max(left, a.x);
        // Inside the area: the buffer's own pixels at their centred place.
        EXPECT_EQ(rgb(firstCol, firstRow), top >= a.y ? 0x7f7f7fu : 0xffffffu);
        EXPECT_EQ(rgb(firstCol, top + 1 > a.y ? top + 1 : a.y + 1), 0xffffffu);
        EXPECT_EQ(rgb(std::min(left + c.w, a.x + a.w) - 1, top + c.h / 2), 0x000000u);
        EXPECT_EQ(rgb(left + c.w / 2 - 1, top + c.h / 2), 0xffffffu);
        EXPECT_EQ(rgb(left + c.w / 2, top + c.h / 2), 0x000000u);
        // Outside the buffer or the area: the widget's red box.
        EXPECT_EQ(rgb(std::max(left, a.x) - 1, top + c.h / 2), 0xff0000u);
        EXPECT_EQ(rgb(std::min(left + c.w, a.x + a.w), top + c.h / 2), 0xff0000u);
        EXPECT_EQ(rgb(a.x + 50, std::max(top, a.y) - 1), 0xff0000u);
        scroll->image = nullptr;
    }
}

// The navigator paints the thumbnail over its content area; without an image only its box, even
// with a shown selection.
TEST_F(ImageViewsTest, NavigatorThumbnailAndBoxOnly)
{
    orv::Image picture(4, 2);
    for (int x = 0; x < 4; ++x) {
        picture.image()->pixels()(x, 0) = RGBEValue{255, 0, 0, 144}; // 65280: byte 254
        picture.image()->pixels()(x, 1) = RGBEValue{0, 128, 0, 144}; // 32768: byte 127
    }
    navigator->contentWidth = 4;
    navigator->contentHeight = 2;
    navigator->scale(1.0);
    const OrvCanvas::Area c = navigator->contentArea;
    ASSERT_EQ(c.w, kSize);
    ASSERT_EQ(c.h, kSize / 2);

    navigator->image = &picture;
    testutil::showAndWait(window);
    read();
    EXPECT_EQ(rgb(c.x + 5, c.y + 2), 0xfe0000u);
    // The thumbnail takes the second stored row for its last sample row only.
    EXPECT_EQ(rgb(c.x + c.w - 5, c.y + c.h - 1), 0x007f00u);
    EXPECT_EQ(rgb(c.x + c.w - 5, c.y + c.h - 2), 0xfe0000u);
    EXPECT_EQ(rgb(c.x + 5, c.y - 1), 0x0000ffu); // above the content: the box

    // FLTK 1.3's overlay rectangle frees its saved background with free() after new[] (ASan reports
    // the mismatch on a second box), so the box is shown only where the view must not draw it.
    navigator->selection = {0.25, 0.25, 0.5, 0.5};
    navigator->boxShown = true;
    navigator->image = nullptr;
    read();
    EXPECT_EQ(rgb(c.x + 5, c.y + 2), 0x0000ffu);
    EXPECT_EQ(rgb(c.x + c.w / 2, c.y + c.h / 2), 0x0000ffu);
}

} // namespace
