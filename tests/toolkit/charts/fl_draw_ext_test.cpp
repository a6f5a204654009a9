/*
 * Checks the colour and image calls in a process that has no current drawing context. Colour calls
 * must change FLTK's current colour but not the context colour. Image calls must ask for no rows
 * when width or height is 0, and must let a slot's exception reach the caller.
 */
#include "toolkit/fltk/fl_draw_ext.h"

#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

#include "drawingHelpers.h"

// Without a drawing context (no display is opened here) only FLTK's current colour is recorded.

namespace {

TEST(DrawingColourTest, WithoutAContextOnlyTheCurrentColourIsRecorded)
{
    ASSERT_FALSE(testutil::contextIsCurrent());
    const fltk::Fl_Context_Color before = fltk::fl_context_color();
    fltk::fl_color(FL_RED, 255);
    EXPECT_EQ(testutil::currentColor(), FL_RED);
    fltk::fl_color(0, 0, 0, 128);
    EXPECT_EQ(testutil::currentColor(), FL_BLACK);
    fltk::fl_color(1, 2, 3);
    // FLTK packs red, green and blue into the upper three bytes; the low byte is 0 for an RGB
    // colour.
    EXPECT_EQ(testutil::currentColor(), Fl_Color(0x01020300));
    const fltk::Fl_Context_Color after = fltk::fl_context_color();
    EXPECT_EQ(after.r, before.r);
    EXPECT_EQ(after.a, before.a);
}

TEST(DrawImageSignalTest, EmptyImagesEmitNothing)
{
    int emitted = 0;
    sigc::signal<void, int, int, int, uchar*> rows;
    rows.connect([&emitted](int, int, int, uchar*) { ++emitted; });
    fltk::fl_draw_image(rows, 0, 0, 10, 0, 3);
    fltk::fl_draw_image(rows, 0, 0, 0, 10, 3);
    EXPECT_EQ(emitted, 0);
}

TEST(DrawImageSignalTest, SlotExceptionsLeaveBeforeDrawing)
{
    sigc::signal<void, int, int, int, uchar*> rows;
    rows.connect([](int, int y, int, uchar*) {
        if (y == 1) {
            throw std::runtime_error("row 1");
        }
    });
    EXPECT_THROW(fltk::fl_draw_image(rows, 0, 0, 4, 3, 3), std::runtime_error);
}

} // namespace
