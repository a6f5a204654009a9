#pragma once

#include <vector>

#include <sigc++/sigc++.h>
#include <vigra/basicimage.hxx>

#include "json_spirit_value.h"

#include "image/PyramidPreviewImage.h"
#include "operators/OrvMappingBase.h"

class Orv_Input_Slider;

namespace orv {

/// The global curve of the "Receptor" operator (adaptive logarithmic mapping) for one call: luminance
/// normalised to the document's geometric mean, compressed logarithmically with a base that moves from
/// 2 to 10 as the value approaches the document's maximum.
///
/// Every step is computed in double; the values marked float are rounded to single precision once and
/// used as such afterwards. Thread contract: a value type; map() is reentrant.
struct ReceptorCurve {
    /// The brightness exponent 0.03 × Brightness + 0.7, rounded to float (0.7 at 0, 1.0 at 10).
    float c;
    /// ln(bias) / ln 0.5 with bias = 0.03 × Compression + 0.7 (0 at Compression 10).
    double g;
    /// Maximum over geometric-mean luminance.
    double r;
    /// log10(r + 1).
    double d;
    /// The geometric-mean luminance M (linear).
    double mean;

    /// The per-call values for Compression C, Brightness B, mean luminance M and maximum luminance X.
    static ReceptorCurve make(double C, double B, double M, double X);

    /// False when the mapping has no meaning for the statistics: d is 0 (X is 0, or X is so small
    /// against M that r + 1 rounds to 1), negative or not finite (M is 0 or either statistic is
    /// negative or not a number). Such a curve would map every sample to infinity or NaN.
    bool defined() const;

    /// Maps one sample of log2 luminance v:
    /// a = float(2^v); Lw = float(a^c / M); den = ln(8 × (Lw / r)^g + 2); num = ln(Lw + 1);
    /// q = float((num / den) / d); result float(ln q / 0.6931471806) (ln 2 to ten decimals).
    float map(float v) const;
};

} // namespace orv

/// The "Receptor" operator and its panel: a global adaptive logarithmic mapping steered by
/// "Compression " (the bias, 0 to 10, step 0.1, default 5) and "Brightness" (an exponent on the
/// luminance, 0 to 10, step 0.1, default 5), with the document's geometric-mean and maximum luminance
/// handed over by the controller after every read of the document. The result is again log2
/// luminance, shaped afterwards by the shared post-processing block.
///
/// Signals: `sig_tonemapChanged` is emitted when the user presses "Defaults" (after the reset) and
/// after every committed Compression or Brightness value. Setters, init(), resetPanel(), loadParams()
/// and the tone mapping emit nothing.
///
/// Decided here (the parameter tree, the statistics and the callers leave these open):
/// - Until the controller hands over the statistics, the mean and the maximum luminance are 1.0 (a
///   uniform document), so a call before the hand-over still gives finite values.
/// - Statistics for which the curve is undefined (see `orv::ReceptorCurve::defined`, for example a
///   maximum luminance of 0) give no mapping: the window's log2 luminance is passed through unchanged,
///   as "Simplex" does, instead of filling it with infinities or NaN.
/// - In the parameter tree, "Compression" and "Brightness" take a real or an integer (widened); any
///   other kind, and a "Receptor" or "ToneMapping" that is not an object, is handled as absent (the
///   setting stays as it is). Loaded values are not clamped, as typed values are not.
/// - Pyramids without a level at the view's resolution, empty pyramids and small outputs: as for
///   `simplexMappingUI` (see `orv::previewLevel`, `orv::previewWindow`).
///
/// Thread contract: construction, init(), the setters, loadParams() and tonemapImage() with update run
/// on the host (toolkit) thread. tonemapWindow() and tonemapImage() without update read only the
/// controls' values, the statistics and the pyramid, and write `out`: any number of worker threads may
/// run them at once while the host thread changes none of these.
class receptorMappingUI : public OrvMappingBase {
public:
    /// Builds the panel (x, y, w, h, label): the frame of group height 470 with the scroll area
    /// (50, 60, 320, 480), the outer pack (55, 60, 299, 480), the "Tonemapping" section with the two
    /// controls above the post-processing block, and the resizable box at (411, 465). Needs an open
    /// display (the base measures its labels). The panel is closed (end()) before the constructor
    /// returns.
    receptorMappingUI(int x, int y, int w, int h, const char* label = nullptr);
    receptorMappingUI(const receptorMappingUI&) = delete;
    receptorMappingUI& operator=(const receptorMappingUI&) = delete;

    /// Connects, in this order: "Defaults" → defaults(), `sig_tonemapChanged`; Compression's commit →
    /// compression(double), `sig_tonemapChanged`; Brightness's commit → brightness(double),
    /// `sig_tonemapChanged`. Then resetPanel(). Call once.
    void init();
    /// Compression 5, Brightness 5, Saturation 1 (both valuators each), then the post-processing
    /// defaults (OrvMappingBase::resetPanel()). No signal.
    void resetPanel();
    /// The same as resetPanel().
    void defaults();

    /// Sets both valuators of the Compression control to v. No signal.
    void compression(double v);
    /// The Compression value (the value field's). Safe on worker threads while no write runs.
    double compression() const;
    /// Sets both valuators of the Brightness control to v. No signal.
    void brightness(double v);
    /// The Brightness value (the value field's). Safe on worker threads while no write runs.
    double brightness() const;

    /// Stores the document's geometric-mean luminance (linear). Host thread, outside tone mapping.
    void logLuminanceMean(double m) { meanLuminance = m; }
    /// Stores the document's largest channel value (linear). Host thread, outside tone mapping.
    void logLuminanceMax(double x) { maxLuminance = x; }

    /// The curve of the current settings and statistics.
    orv::ReceptorCurve mappingCurve() const;

    /// Maps the preview level's window into `out` from (0, 0) (see tonemapWindow()); with `update` (host
    /// thread only) the data histogram and the tone curve are then refitted on `out`. Throws as
    /// tonemapWindow() does, before anything is written.
    void tonemapImage(vigra::BasicImage<float>& out, std::vector<orv::PyramidPreviewImage<float>>& pyramid,
                      bool update);
    /// The mapping alone: every stored sample of the preview level's window without its margins through
    /// mappingCurve(), row by row. Throws vigra::PreconditionViolation "BasicImage::upperLeft(): image must
    /// have non-zero size." when `out` or the preview level has no pixels (or the pyramid is empty). Safe on
    /// worker threads.
    void tonemapWindow(vigra::BasicImage<float>& out,
                       const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const;

    /// Appends "Receptor" holding "ToneMapping" ("Compression", "Brightness", reals) and then
    /// "PostProcessing".
    void saveParams(json_spirit::Object& parent) const;
    /// Reads "Receptor" from parent: "Compression" and "Brightness" of its "ToneMapping", then its
    /// "PostProcessing". An absent key leaves its setting as it is. No signal.
    void loadParams(const json_spirit::Object& parent);

    /// Stores v (nothing reads it).
    void dynamicRange(double v) { dynamicRangeValue = v; }

    /// "Defaults" was pressed, or Compression or Brightness was committed.
    sigc::signal<void> sig_tonemapChanged;

protected:
    // The section's controls (children of the panel's tree).
    Orv_Input_Slider* compressionControl = nullptr;
    Orv_Input_Slider* brightnessControl = nullptr;

private:
    /// The section's two controls, built inside the "Tonemapping" section of the frame.
    void buildToneMappingControls();

    double meanLuminance = 1.0;
    double maxLuminance = 1.0;
    double dynamicRangeValue = 0.0;
};
