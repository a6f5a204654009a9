/*
 * Shows real windows and checks what the image and colour calls put there. ImageWindow paints
 * itself white, then draws a small image whose rows come from a slot that encodes row and column
 * in the colours and logs its requests. The first test compares that log and the pixels read back,
 * once per depth. The second makes a window current and checks that FLTK's colour and the context
 * colour, alpha included, change together.
 */
#include <memory>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include "displayFixture.h"
#include "drawingHelpers.h"

#include "toolkit/fltk/fl_draw_ext.h"

namespace {

// A window that draws an image fed by a signal into its top-left corner.
class ImageWindow : public ::Fl_Window {
public:
    ImageWindow() : ::Fl_Window(60, 40) { end(); }
    int depth = 3;
    int width = 5;
    int height = 4;
    struct Request {
        int x, y, n;
    };
    std::vector<Request> requests;

protected:
    void draw() override
    {
        testutil::fillWidget(*this, FL_WHITE);
        // A window may be drawn more than once, so the log starts afresh and holds the requests of
        // the last draw only.
        requests.clear();
        sigc::signal<void, int, int, int, uchar*> rows;
        rows.connect([this](int x, int y, int n, uchar* buffer) {
            requests.push_back({x, y, n});
            for (int i = 0; i < n; ++i) {
                uchar* p = buffer + i * depth;
                // Row y in red (or grey), column in green, so each pixel shows where it came from.
                p[0] = uchar(40 * y + 10);
                if (depth > 2) {
                    p[1] = uchar(40 * (x + i) + 10);
                    p[2] = 200;
                }
                if (depth == 2 || depth == 4) {
                    p[depth - 1] = 0; // ignored byte
                }
            }
        });
        fltk::fl_draw_image(rows, 10, 5, width, height, depth);
    }
};

TEST(DrawImageSignalTest, RowsAreAskedInOrderAndDrawnWhereTheyBelong)
{
    struct {
        const char* what;
        int depth;
    } const kDepths[] = {{"grey", 1}, {"grey and a spare byte", 2}, {"RGB", 3}, {"RGB and a spare byte", 4}};
    for (const auto& c : kDepths) {
        SCOPED_TRACE(c.what);
        ImageWindow window;
        window.depth = c.depth;
        testutil::showAndWait(window);
        std::unique_ptr<unsigned char[]> pixels(testutil::readWindow(window));
        ASSERT_EQ(window.requests.size(), 4u);
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(window.requests[std::size_t(y)].x, 0);
            EXPECT_EQ(window.requests[std::size_t(y)].y, y);
            EXPECT_EQ(window.requests[std::size_t(y)].n, 5);
        }
        // Three bytes per pixel and 60 pixels per row, the window's width: the image's corner (10,
        // 5) starts at byte (5 * 60 + 10) * 3 = 930.
        const auto at = [&pixels](int x, int y) { return pixels.get() + (y * 60 + x) * 3; };
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 5; ++x) {
                const unsigned char* p = at(10 + x, 5 + y);
                EXPECT_EQ(p[0], 40 * y + 10);
                // Below depth 3 the one grey value fills all three channels: row 2 reads 90, 90,
                // 90. With colour, row 2 and column 3 read 90, 130, 200.
                EXPECT_EQ(p[1], c.depth > 2 ? 40 * x + 10 : 40 * y + 10);
                EXPECT_EQ(p[2], c.depth > 2 ? 200 : 40 * y + 10);
            }
        }
        // The first pixels right of the image (10 + 5) and below it (5 + 4) must still be white.
        EXPECT_EQ(at(15, 5)[0], 255);
        EXPECT_EQ(at(10, 9)[0], 255);
        window.hide();
    }
}

TEST(DrawingColourTest, WithAContextTheFillAndStrokeColourCarriesTheAlpha)
{
    ImageWindow window;
    testutil::showAndWait(window);
    testutil::makeCurrent(window);
    ASSERT_TRUE(testutil::contextIsCurrent());
    fltk::fl_color(0, 0, 0, 128);
    EXPECT_EQ(testutil::currentColor(), FL_BLACK);
    fltk::Fl_Context_Color c = fltk::fl_context_color();
    EXPECT_EQ(c.r, 0.0f);
    EXPECT_EQ(c.a, 128.0f / 255.0f);
    // An index is looked up in FLTK's colour map.
    fltk::fl_color(FL_RED, 51);
    EXPECT_EQ(testutil::currentColor(), FL_RED);
    c = fltk::fl_context_color();
    EXPECT_EQ(c.r, 1.0f);
    EXPECT_EQ(c.g, 0.0f);
    EXPECT_EQ(c.a, 0.2f);
    // An RGB colour is used as it is; the default alpha is opaque.
    fltk::fl_color(fl_rgb_color(255, 128, 0));
    c = fltk::fl_context_color();
    EXPECT_EQ(c.g, 128.0f / 255.0f);
    EXPECT_EQ(c.a, 1.0f);
    window.hide();
}

} // namespace
