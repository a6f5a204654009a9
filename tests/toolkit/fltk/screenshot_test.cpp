#include <cstdlib>
#include <memory>
#include <string>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <gtest/gtest.h>

#include "displayFixture.h"
#include "pngWriter.h"

#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Light_Button.h"
#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Round_Button.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Tabs.h"
#include "toolkit/fltk/Fl_Value_Input.h"

namespace {

struct Rgb {
    int r, g, b;
};

class Screenshot {
public:
    Screenshot(unsigned char* pixels, int w, int h) : data(pixels), width(w), height(h) {}
    ~Screenshot() { delete[] data; }
    Rgb at(int x, int y) const
    {
        const unsigned char* p = data + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 3;
        return {p[0], p[1], p[2]};
    }
    int countIn(int x0, int y0, int w, int h, bool (*test)(Rgb)) const
    {
        int n = 0;
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0; x < x0 + w; ++x) {
                n += test(at(x, y)) ? 1 : 0;
            }
        }
        return n;
    }
    unsigned char* data;
    int width;
    int height;
};

bool close(Rgb a, Rgb b)
{
    return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
}

// A dialog-like window: a column pack of three sliders, a labelled value input, a row of light and
// round buttons, and a tab widget of two pages, laid out by the packs alone.
TEST(ScreenshotTest, PacksLayOutTheDialog)
{
    Fl::scheme("gtk+");
    fltk::Fl_Double_Window window(330, 270, "layout");
    fltk::Fl_Pack column(10, 10, 1, 1);
    column.spacing = 6;
    fltk::Fl_Slider* sliders[3];
    const double values[3] = {0.2, 0.5, 0.8};
    for (int i = 0; i < 3; ++i) {
        sliders[i] = new fltk::Fl_Slider(FL_HOR_SLIDER, 0, 0, 200, 20, nullptr);
        sliders[i]->value(values[i]);
        sliders[i]->color(FL_DARK3); // a track that stands out from the window
    }
    fltk::Fl_Pack* inputRow = new fltk::Fl_Pack(0, 0, 1, 1);
    inputRow->type(fltk::Fl_Pack::HORIZONTAL);
    inputRow->leading_margin = 60; // room for the value input's label, drawn left of it
    fltk::Fl_Value_Input* input = new fltk::Fl_Value_Input(0, 0, 80, 25, "Gain");
    input->value(1.5);
    inputRow->end();
    fltk::Fl_Pack* buttonRow = new fltk::Fl_Pack(0, 0, 1, 1);
    buttonRow->type(fltk::Fl_Pack::HORIZONTAL);
    buttonRow->spacing = 4;
    fltk::Fl_Light_Button* zenith = new fltk::Fl_Light_Button(0, 0, 1, 25, "Zenith");
    fltk::Fl_Light_Button* nadir = new fltk::Fl_Light_Button(0, 0, 1, 25, "Nadir");
    nadir->value(char(1));
    fltk::Fl_Round_Button* pano = new fltk::Fl_Round_Button(0, 0, 1, 25, "Pano");
    buttonRow->end();
    fltk::Fl_Tabs* tabs = new fltk::Fl_Tabs(0, 0, 1, 1);
    tabs->selection_color(fl_rgb_color(40, 90, 200));
    for (const char* label : {"Simplex", "Receptor"}) {
        ::Fl_Group* page = new ::Fl_Group(0, 0, 220, 60, label);
        page->box(FL_THIN_DOWN_BOX);
        page->end();
    }
    tabs->end();
    tabs->value(tabs->child(0)); // one page visible before the layout, as a panel sets it
    column.end();
    window.end();
    column.resize(column.x(), column.y(), column.w(), column.h());

    // The layout by the packs' arithmetic.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sliders[i]->x(), 10);
        EXPECT_EQ(sliders[i]->y(), 10 + 26 * i);
    }
    EXPECT_EQ(input->x(), 70);
    EXPECT_EQ(input->y(), 88);
    EXPECT_EQ(buttonRow->y(), 119);
    EXPECT_EQ(nadir->x(), zenith->x() + zenith->w() + 4);
    EXPECT_EQ(pano->x(), nadir->x() + nadir->w() + 4);
    EXPECT_EQ(tabs->y(), 150);
    EXPECT_EQ(tabs->w(), 220);
    EXPECT_EQ(tabs->h(), 85);
    EXPECT_EQ(tabs->child(0)->y(), 175);
    EXPECT_EQ(column.w(), 220);
    EXPECT_EQ(column.h(), 225);

    testutil::showAndWait(window);
    Screenshot shot(testutil::readWindow(window), window.w(), window.h());
    ASSERT_NE(shot.data, nullptr);
    const std::string path = std::string(NIMBREL_SCREENSHOT_DIR) + "/fltk_layout.png";
    ASSERT_TRUE(testutil::writePng(path, shot.data, shot.width, shot.height)) << path;

    uchar r = 0, g = 0, b = 0;
    Fl::get_color(window.color(), r, g, b);
    const Rgb background{r, g, b};
    // The spacing between sliders and the margin right of the column show the window; the sliders'
    // tracks do not.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(close(shot.at(110, 10 + 26 * i + 23), background));
        EXPECT_FALSE(close(shot.at(12, 10 + 26 * i + 10), background));
        EXPECT_FALSE(close(shot.at(208, 10 + 26 * i + 10), background));
    }
    for (int y = 5; y < 260; y += 5) {
        EXPECT_TRUE(close(shot.at(column.x() + column.w() + 20, y), background)) << y;
    }
    // The light of the button that is on is yellow; the one that is off has none.
    auto yellow = [](Rgb c) { return c.r > 180 && c.g > 180 && c.b < 90; };
    EXPECT_GT(shot.countIn(nadir->x(), nadir->y(), nadir->w(), nadir->h(), yellow), 10);
    EXPECT_EQ(shot.countIn(zenith->x(), zenith->y(), zenith->w(), zenith->h(), yellow), 0);
    // The 5-pixel strip under the tab row is in the tab widget's selection colour, the page below it not.
    auto blue = [](Rgb c) { return c.b > 150 && c.r < 110; };
    EXPECT_GT(shot.countIn(tabs->x() + 5, tabs->y() + 21, tabs->w() - 10, 3, blue), (tabs->w() - 10) * 3 / 2);
    EXPECT_EQ(shot.countIn(tabs->x() + 5, tabs->y() + 30, tabs->w() - 10, 20, blue), 0);
    window.hide();
}

} // namespace
