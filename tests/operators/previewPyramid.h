#pragma once

#include <vector>

#include <FL/Fl.H>
#include <vigra/basicimage.hxx>

#include "TCanvas.h"
#include "TEnv.h"
#include "displayFixture.h"

#include "image/PyramidPreviewImage.h"
#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Double_Window.h"

// Pyramids and the window fixture shared by the Simplex and Receptor panel tests.

namespace testutil {

using Level = orv::PyramidPreviewImage<float>;
using Pyramid = std::vector<Level>;

/// The view of every test pyramid: 24 × 20 virtual samples, window of 9 × 7 from (6, 5).
inline Level viewLevel(int levelWidth, int levelHeight, const vigra::Rect2D& margin)
{
    return Level(vigra::Size2D(24, 20), vigra::Diff2D(6, 5), vigra::Size2D(9, 7),
                 vigra::Size2D(levelWidth, levelHeight), margin, vigra::Rect2D(0, 0, 0, 0),
                 vigra::Diff2D(1, 1), orv::BorderCondition(0), 0.0, 0.0, 0.0);
}

/// A coarse level (12 × 10) and the preview level (24 × 20, the view's resolution) with margins of 2
/// before and 3 after the window. Every stored sample of the preview level is distinct; the margins
/// hold values far outside the window's range, so a copy that takes them shows.
inline Pyramid previewPyramid()
{
    Pyramid pyramid;
    pyramid.push_back(viewLevel(12, 10, vigra::Rect2D(-1, -1, 1, 1)));
    pyramid.back().data.init(-20.0f);
    pyramid.push_back(viewLevel(24, 20, vigra::Rect2D(-2, -2, 3, 3)));
    Level& preview = pyramid.back();
    for (int y = 0; y < preview.data.height(); ++y) {
        for (int x = 0; x < preview.data.width(); ++x) {
            const bool inside =
                x >= 2 && y >= 2 && x < preview.data.width() - 3 && y < preview.data.height() - 3;
            preview.data(x, y) = inside ? -7.0f + 0.1234567f * float(x) + 0.71f * float(y) : 99.0f;
        }
    }
    return pyramid;
}

/// The preview level's window as it is stored (columns 2 to 10, rows 2 to 8).
inline vigra::BasicImage<float> previewWindowOf(const Pyramid& pyramid)
{
    const Level& preview = pyramid.back();
    vigra::BasicImage<float> window(9, 7);
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 9; ++x) {
            window(x, y) = preview.data(x + 2, y + 2);
        }
    }
    return window;
}

/// A top-level window of 430 × 540 holding one panel built by the test, and mouse events on it.
template <class Panel>
class PanelWindow {
public:
    PanelWindow() : window(430, 540)
    {
        window.end();
        openDisplay();
        gEnv->SetValue("Root.TTFontPath", NIMBREL_CHART_FONT_DIR);
        tapp.canvas()->cd();
        window.begin();
        panel = new Panel(0, 0, 416, 470);
        window.end();
    }
    ~PanelWindow()
    {
        window.hide();
        tapp.canvas()->cd();
    }
    PanelWindow(const PanelWindow&) = delete;
    PanelWindow& operator=(const PanelWindow&) = delete;

    void mouse(int event, int x, int y)
    {
        Fl::e_x = x;
        Fl::e_y = y;
        Fl::e_x_root = x;
        Fl::e_y_root = y;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = event == FL_RELEASE ? 0 : FL_BUTTON1;
        Fl::e_is_click = 0;
        Fl::handle(event, &window);
    }
    void click(const ::Fl_Widget& w)
    {
        mouse(FL_PUSH, w.x() + 5, w.y() + 5);
        mouse(FL_RELEASE, w.x() + 5, w.y() + 5);
    }
    /// A drag from the middle to three quarters of a widget's width, then the release.
    void drag(const ::Fl_Widget& w)
    {
        mouse(FL_PUSH, w.x() + w.w() / 2, w.y() + 5);
        mouse(FL_DRAG, w.x() + 3 * w.w() / 4, w.y() + 5);
        mouse(FL_RELEASE, w.x() + 3 * w.w() / 4, w.y() + 5);
    }

    fltk::Fl_Double_Window window;
    Panel* panel = nullptr;
};

} // namespace testutil
