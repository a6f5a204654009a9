#pragma once

#include <vector>

#include <sigc++/sigc++.h>
#include <vigra/basicimage.hxx>

#include "json_spirit_value.h"

#include "image/PyramidPreviewImage.h"
#include "operators/OrvMappingBase.h"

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

    /// Stores v (nothing reads it).
    void dynamicRange(double v) { dynamicRangeValue = v; }

    /// "Defaults" was pressed.
    sigc::signal<void> sig_tonemapChanged;

private:
    double dynamicRangeValue = 0.0;
};
