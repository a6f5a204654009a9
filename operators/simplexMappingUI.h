#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <sigc++/sigc++.h>
#include <vigra/basicimage.hxx>

#include "json_spirit_value.h"

#include "image/PyramidPreviewImage.h"
#include "operators/OrvMappingBase.h"

class Fl_Scroll;
namespace fltk {
class Fl_Button;
class Fl_Pack;
} // namespace fltk

namespace orv {

/// The frame of one operator panel around the post-processing block, in panel coordinates.
struct PanelShellGeometry {
    int groupHeight;     ///< height of the group that holds the frame (width 416)
    int scrollX;         ///< left edge of the scroll area (width 320)
    int scrollY;         ///< top edge of the scroll area and of its outer pack
    int scrollHeight;    ///< height of the scroll area
    int packHeight;      ///< height of the outer pack (width 299, 5 pixels right of the scroll area)
    int resizableX;      ///< position of the hidden 1 × 1 box that the group resizes around
    int resizableY;      ///
    const char* tooltip; ///< tooltip of "Defaults", translated (the string is not copied)
};

/// The widgets of the frame that the panel keeps.
struct PanelShell {
    fltk::Fl_Button* defaultsButton = nullptr;
    ::Fl_Scroll* scroll = nullptr;
};

/// Builds the frame of an operator panel inside `panel`, which must be the current group (as the base
/// constructor leaves it), and moves `postProcessing` into it. Order of the children: the frame group
/// (0, 0, 416, groupHeight) holding a hidden etched divider, "Defaults" (10, 10, 70, 20), a visible
/// divider at y 38, the vertical scroll area with its outer vertical pack (spacing 20, margins 15 and 5),
/// and the hidden "resizable" box; `section`, when set, runs while the outer pack is the current group,
/// so what it builds comes before the post-processing block. The panel's own looks are set and the panel
/// becomes its own resizable; the panel stays the current group (the caller ends it). Host thread only.
PanelShell buildPanelShell(OrvMappingBase& panel, ::Fl_Group& postProcessing,
                           const PanelShellGeometry& geometry, const std::function<void()>& section);

/// The panels' resize: the group takes (x, y, w, h), then the scroll area moves so that it is centred
/// horizontally in the new rectangle, at x + (w − its width before the resize) / 2 (truncated toward
/// zero), keeping its y and size. Host thread only.
void resizePanelShell(::Fl_Group& panel, ::Fl_Scroll& scroll, int x, int y, int w, int h);

/// The level that a view shows sample for sample: the first level, from the coarsest, whose `levelSize`
/// equals its `viewSize`.
///
/// Small documents zoomed out and elongated ones after Fit give pyramids without such a level. Then a
/// level of the view's own resolution is built in `own` for the window (with the finest level's wanted
/// margins, so that an axis on which the finest level already has the view's size stores the same
/// samples) and the finest level is resampled onto it, so the window still gets one value per display
/// pixel; the result points into `own`. @returns null for an empty pyramid. Reentrant: reads `pyramid` only.
const PyramidPreviewImage<float>* previewLevel(const std::vector<PyramidPreviewImage<float>>& pyramid,
                                               std::optional<PyramidPreviewImage<float>>& own);

/// The stored samples of a level's window without its stored margins (`marginUsed`): columns
/// [x0, x0 + columns) and rows [y0, y0 + rows) of `data`, clipped to `out`'s size so that a smaller
/// output is never written past its end.
struct PreviewWindow {
    int x0;
    int y0;
    int columns;
    int rows;
};
PreviewWindow previewWindow(const PyramidPreviewImage<float>& level, const vigra::BasicImage<float>& out);

/// Copies `window` of `level`'s samples bit for bit into `out`, row by row from (0, 0). Reentrant.
void copyPreviewWindow(vigra::BasicImage<float>& out, const PyramidPreviewImage<float>& level,
                       const PreviewWindow& window);

} // namespace orv

/// The "Simplex" operator and its panel: the preview level's log2 luminance goes through unchanged, so
/// only the shared post-processing block (tone curve, black and white point, saturation) shapes the
/// result. The panel is the common frame around the post-processing block and nothing else.
///
/// Signals: `sig_tonemapChanged` is emitted only when the user presses "Defaults" (after the panel is
/// reset). Setters, init(), defaults(), loadParams() and the tone mapping emit nothing.
///
/// Decided here (the parameter tree and the callers leave these open):
/// - A "Simplex" value that is not an object is handled as absent: the panel keeps its settings.
/// - A pyramid without a level at the view's resolution: see `orv::previewLevel`; the window then gets
///   the finest level resampled to the view.
/// - An empty pyramid is handled as an empty preview level (the precondition violation below).
/// - An `out` smaller than the window receives the part of the window that fits.
///
/// Thread contract: construction, init(), the setters, loadParams() and tonemapImage() with update run
/// on the host (toolkit) thread. tonemapWindow() and tonemapImage() without update only read the pyramid
/// and write `out`: any number of worker threads may run them at once while no update runs.
class simplexMappingUI : public OrvMappingBase {
public:
    /// Builds the panel (x, y, w, h, label): the frame of group height 350 with the scroll area
    /// (40, 50, 320, 480), the outer pack (45, 50, 299, 480) holding only the post-processing block, and
    /// the resizable box at (410, 340). Needs an open display (the base measures its labels). The panel
    /// is closed (end()) before the constructor returns.
    simplexMappingUI(int x, int y, int w, int h, const char* label = nullptr);
    simplexMappingUI(const simplexMappingUI&) = delete;
    simplexMappingUI& operator=(const simplexMappingUI&) = delete;

    /// Connects "Defaults" (first defaults(), then `sig_tonemapChanged`), then resets the panel. Call once.
    void init();
    /// Saturation to 1.0, then the post-processing defaults (OrvMappingBase::resetPanel()). No signal.
    void defaults();
    /// The same as defaults().
    void resetPanel();

    /// Copies the preview level's window, bit for bit, into `out` from (0, 0) (see tonemapWindow()); with
    /// `update` (host thread only) the data histogram and the tone curve are then refitted on `out`.
    /// Throws vigra::PreconditionViolation as tonemapWindow() does, before anything is written.
    void tonemapImage(vigra::BasicImage<float>& out, std::vector<orv::PyramidPreviewImage<float>>& pyramid,
                      bool update);
    /// The copy alone. Throws vigra::PreconditionViolation "BasicImage::upperLeft(): image must have
    /// non-zero size." when `out` has no pixels, then "BasicImage::lowerRight(): image must have non-zero
    /// size." when the preview level has none (or the pyramid is empty). Safe on worker threads.
    void tonemapWindow(vigra::BasicImage<float>& out,
                       const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const;

    /// Appends "Simplex" holding the "PostProcessing" object.
    void saveParams(json_spirit::Object& parent) const;
    /// Reads "Simplex" from parent: its "PostProcessing" object, if any. Absent (or not an object):
    /// nothing changes. No signal.
    void loadParams(const json_spirit::Object& parent);

    /// The frame's resize (see `orv::resizePanelShell`).
    void resize(int x, int y, int w, int h) override;

    /// Stores v (nothing reads it).
    void dynamicRange(double v) { dynamicRangeValue = v; }

    /// "Defaults" was pressed.
    sigc::signal<void> sig_tonemapChanged;

protected:
    // The frame's widgets (children of the panel).
    fltk::Fl_Button* defaultsButton = nullptr;
    ::Fl_Scroll* scrollArea = nullptr;

private:
    double dynamicRangeValue = 0.0;
};
