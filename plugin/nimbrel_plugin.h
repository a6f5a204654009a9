#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <vigra/basicimage.hxx>
#include <vigra/diff2d.hxx>
#include <vigra/rgbvalue.hxx>

#include "lcms.h"

#include "image/Image.h"
#include "image/OrvPSImage.h"
#include "image/PyramidPreviewImage.h"

class Fl_Box;
class Fl_Window;
class Fl_Widget;
class NimbrelUI;
class OrvPSImageNavigator;
class OrvPSImageScroll;
class OrvPSImageUI;
namespace fltk {
class Fl_Button;
class Fl_Double_Window;
class Fl_Light_Button;
class Fl_Pack;
class Fl_Return_Button;
class Fl_Slider;
class Fl_Value_Output;
} // namespace fltk

/// The controller of one filter run: it owns the dialog with every widget, the document image, the
/// navigator and preview pyramids and images, the display colour transform and the output tables, and
/// it wires the dialog's signals to the recomputations.
///
/// Construction builds the dialog, hidden until `showDialog()`; `init()` connects the
/// signals, applies the defaults and the user's preferences file and sizes the pyramids. Reading the
/// document and tone-mapping run only while `state` is 1 (ready); set-up and "Defaults" run in state 0.
///
/// A full update is navigator tone-map, preview tone-map, navigator colour stage, preview colour stage,
/// in this order (`tonemap()`); a post-processing change runs only the two colour stages
/// (`finalise()`); a change of the visible part re-reads and re-runs only the preview.
///
/// Thread contract: everything runs on the host's thread under the toolkit lock, except inside the
/// thread teams of `tonemapPreview`, `finalisePreview` and the final render, whose members only read
/// the controller (document image, operator panels, tables) and write their own block or tile.
class nimbrel_plugin {
public:
    /// Builds the dialog window with all its widgets, the empty navigator image and display buffer;
    /// `state` 0, no transform. Needs an open display.
    nimbrel_plugin();
    ~nimbrel_plugin();
    nimbrel_plugin(const nimbrel_plugin&) = delete;
    nimbrel_plugin& operator=(const nimbrel_plugin&) = delete;

    /// The window's callback (close box, Escape): queues the Cancel button for the modal loop.
    static void cb_dialog(Fl_Widget* window, void* controller);
    /// Queues the Cancel button, so closing the dialog counts as Cancel.
    void cb_dialog_i(Fl_Widget* window, void*);

    // Set-up and the handlers the dialog's signals reach.

    /// Connects the signals, applies the defaults, reads the preferences file, sizes the pyramids;
    /// leaves `state` at 1.
    void init();
    /// Writes the preferences file (OK only). A failure is reported through `alert` and nothing is
    /// written; the old file stays as it was.
    void saveParams();
    /// "Defaults": window size, zoom, "Load", operator and document options back to their defaults,
    /// then one full recomputation.
    void setDefaults();
    /// Operator parameters or document options changed: the full update, in state 1 only.
    void tonemap();
    /// Post-processing changed: both colour stages.
    void finalise();

    // The navigator and preview pipeline.

    /// Reads the whole document into the luminance pyramid, hands its statistics to the Receptor and
    /// Compressor panels and reads the navigator's and preview's colour windows. State 1 only.
    void updatePyramids();
    /// Sizes the navigator image and its pyramid windows.
    void calculateNavigatorPyramid();
    /// Sizes the display buffer and the preview's pyramid windows from the zoom and the visible part.
    void calculatePreviewPyramid();
    /// The navigator pass: the active operator with updates of its histograms and tables.
    void tonemapNavigator();
    /// The preview, in blocks over a thread team, without updates.
    void tonemapPreview();
    /// Colour stage of the navigator into its RGBE image (refreshes the tone-curve lookup first).
    void finaliseNavigator();
    /// Colour stage of the preview, resized into the display buffer.
    void finalisePreview();
    /// The zoom slider changed.
    void scaleSlider();
    /// "Fit".
    void scaleFit();
    /// The preview view was resized.
    void resizePreview();
    /// Zoom, Fit, navigator selection or panning ended (acts on a mouse-button release only).
    void updatePreview();

    // The display colour transform.

    /// Rebuilds the transform and the input and output tables from the input profile at `path`.
    void updateDisplayTransform(std::string path);
    /// The document's profile changed: new transform, the document read again, one full update.
    void updateProfile(std::string path);

    // The final render.

    /// Renders one tile: `origin` in filter-rectangle coordinates, `size` its width and height.
    void processTile(const vigra::Size2D& imageSize, const vigra::Diff2D& origin, const vigra::Size2D& size);
    /// Converts `tile` to the document's depth and writes it at row y, column x.
    void writeImageData(int y, int x, vigra::BasicImage<vigra::RGBValue<float>>& tile);

    /// Shows a failure message to the user: the toolkit's alert by default; tests replace it to see
    /// the message without a person to dismiss it.
    using AlertFunction = void (*)(const char* message);
    static AlertFunction alert;

    /// How often the expensive steps ran, for tests and diagnostics: document reads, navigator and
    /// preview tone-mapping passes.
    struct Passes {
        int documentReads = 0;
        int navigatorTonemaps = 0;
        int previewTonemaps = 0;
    };
    Passes passes;

    // Fields, in this order.
    /// 0 while being built or reset, 1 when ready.
    int state = 0;
    std::vector<orv::PyramidPreviewImage<float>> navigatorPyramid;
    vigra::BasicImage<float> navigatorLuminance;
    vigra::BasicImage<vigra::RGBValue<float>> navigatorRGB;
    /// The RGBE picture of the navigator view. Owned.
    orv::Image* navigatorImage = nullptr;
    std::vector<orv::PyramidPreviewImage<float>> previewPyramid;
    vigra::BasicImage<float> previewLuminance;
    vigra::BasicImage<vigra::RGBValue<float>> previewRGB;
    /// The colour-staged preview at the view's visible size; the preview view draws it. Owned.
    vigra::BasicImage<vigra::RGBValue<float>>* displayBuffer = nullptr;
    /// Input profile to display profile, taking linear values; null until first built. Owned.
    lcms1::Transform* displayTransform = nullptr;
    /// Per channel: linear 16-bit value to the document's encoding.
    std::uint16_t outputTables[3][65536] = {};
    OrvPSImage psImage;
    /// The dialog; owns every widget below through the group tree. Owned.
    fltk::Fl_Double_Window* dialogWindow = nullptr;
    fltk::Fl_Pack* controlPack = nullptr;
    fltk::Fl_Return_Button* okButton = nullptr;
    fltk::Fl_Button* cancelButton = nullptr;
    fltk::Fl_Button* defaultsButton = nullptr;
    fltk::Fl_Light_Button* loadButton = nullptr;
    OrvPSImageNavigator* navigatorView = nullptr;
    fltk::Fl_Value_Output* scaleOutput = nullptr;
    fltk::Fl_Slider* scaleValuator = nullptr;
    fltk::Fl_Button* fitButton = nullptr;
    OrvPSImageUI* documentOptions = nullptr;
    NimbrelUI* operatorSwitch = nullptr;
    OrvPSImageScroll* previewView = nullptr;

    /// Shows the dialog with the standard look; OK has the keyboard focus.
    void showDialog();
    /// Redraws pack A and the preview view after a recomputation.
    void redrawViews();

private:
    /// Reads the preferences file into the dialog (step 8 of `init`).
    void readPreferences();
    /// Window size 1000 × 665 keeping its position, and its size range.
    void defaultGeometry();
};

/// The preferences file's path: the toolkit preferences store's vendor folder for the current user,
/// then "nimbrel 3.0.1.prefs"; truncated to `size` − 1 characters and terminated.
void getPrefsFile(char* buffer, int size);
