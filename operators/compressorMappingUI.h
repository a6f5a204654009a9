#pragma once

#include <memory>
#include <vector>

#include <sigc++/sigc++.h>
#include <vigra/basicimage.hxx>

#include "json_spirit_value.h"

#include "image/PyramidPreviewImage.h"
#include "operators/OrvMappingBase.h"

class TH1D;
class OrvCollapseButton;
class OrvCurvePointLinkage;
class OrvCurves;
class Orv_Input_Slider;
namespace fltk {
class Fl_Pack;
class Fl_Tabs;
} // namespace fltk

/// The "Compressor" operator and its panel: compresses the dynamic range of a view's log2 luminance in
/// the gradient domain (`operators/compressorMapping.h` holds the arithmetic).
///
/// The operator's tables, built from the panel's settings by an update pass:
/// - `contrastFactors`: (v / 10 + 1)^k per level k (coarsest first), v the Contrast value while the
///   contrast section is collapsed, else the frequency curve at level k's sample place.
/// - `intensityHistogram`: 100 bins over the luminance curve's x range (log2 luminance); each cell
///   2^curve while the contrast section is expanded, 1.0 while it is collapsed.
/// - `sweeps`: relaxation sweeps per level, the Smoothing value (collapsed) or the smoothing curve
///   rounded half up (expanded); negative counts become 0.
/// - the process-wide pole list `orv::fmgrbgs_poles_`, reset to zeros sized by `sweeps`.
///
/// Decided here (the callers never produce these cases):
/// - An empty pyramid: an update pass still rebuilds the tables; nothing else happens and `out` keeps
///   its samples.
/// - A pyramid with more levels than `levelCount`: the extra levels take contrast factor 1.0 and 0
///   sweeps (they keep the solution interpolated from the coarser level).
/// - A plain pass before any update pass: empty tables, so every level has factor 1.0, no luminance
///   weighting and 0 sweeps; the output is the all-zero solution, no crash.
/// - A pyramid without a level at the view's resolution: see `orv::compressorWriteView`.
/// - `contrastIntensityRange` with a minimum not below the maximum, or a non-positive luminance: the
///   curve refuses the empty, reversed or non-finite range, so the luminance table keeps the curve's
///   previous x range.
///
/// The panel: the common frame (`orv::buildPanelShell`): "Defaults", then in a vertical scroll area the
/// "Tonemapping" section (Compression; the contrast section, a collapse button and Contrast over the
/// "Frequency" and "Luminance" curve tabs; the smoothing section, a collapse button and Smoothing over
/// the smoothing curve; the hidden VCycles, Border and Radius controls), then the post-processing
/// block. A collapsed section has its curve part taken out of the section (and hidden); expanding puts
/// it back at the section's end, and the packs re-lay out everything below.
///
/// Signals: `sig_tonemapChanged` only for user interactions (Defaults after the reset, a collapse
/// button after the section changed, a committed Compression, Contrast, Smoothing or hidden control, a
/// finished curve edit, a linkage switch); `sig_marginChanged` for a committed Border or Radius, before
/// `sig_tonemapChanged`. Setters called by the program, resetPanel() and loadParams() emit nothing.
/// Switching the contrast tab page emits nothing.
///
/// Decided here for the parameter tree (it may have been edited by hand): a key whose value is of
/// another kind is handled as absent. The real keys take a real or an integer (widened); the expand
/// keys take any integer (its low eight bits); the linkage keys take the integers 0 and 1 only;
/// "ContrastActive" takes a string. A "Compressor" or "ToneMapping" that is not an object is absent.
///
/// Thread contract: construction, the setters, `pyramidLevels`, `contrastIntensityRange`,
/// `calculatePoles`, the table builders and update passes run on the host (toolkit) thread only, never
/// while workers tone-map. Plain passes (`tonemapImage` with update false) run on any number of worker
/// threads at once: they read `levelCount`, the tables, the Compression and VCycles values and the pole
/// list, and write only their own output image. Workers take the const entry `tonemapWindow`, which
/// cannot reach the builders. Nothing is locked.
class compressorMappingUI : public OrvMappingBase {
public:
    /// The panel (x, y, w, h, label) over the post-processing block, with the operator's setting
    /// controls: Compression 0 to 10 at 5, Contrast −5 to 10 at 2, Smoothing 1 to 10 at 5, VCycles 1 to
    /// 10 at 1, both sections collapsed, the frequency curve on y −5 to 10 at 2, the luminance curve on
    /// y −4 to 0 at 0, the smoothing curve on y 0 to 10 at 5 (each two end points, spline linkage, free
    /// ends). The tables are empty and `intensityHistogram` is absent. Needs an open display (the base
    /// measures its labels). The panel is closed (end()) before the constructor returns.
    compressorMappingUI(int x, int y, int w, int h, const char* label = nullptr);
    compressorMappingUI(const compressorMappingUI&) = delete;
    compressorMappingUI& operator=(const compressorMappingUI&) = delete;
    /// Deletes a detached curve part, then `intensityHistogram`; the group deletes the widgets.
    ~compressorMappingUI() override;

    /// Connects the controls (Defaults, Compression, the collapse buttons, Contrast, the curves'
    /// finished edits, Smoothing, VCycles, Radius, Border), then resetPanel(). Call once.
    void init();
    /// resetPanel().
    void defaults();
    /// Compression 5, the "Frequency" page current, both sections collapsed, the three curves back to
    /// two end points (frequency y −5 to 10 at 2, luminance y −4 to 0 at 0, smoothing y 0 to 10 at 5)
    /// with spline linkage, Contrast 2 and Smoothing 5 (and the shift bases with them), then the
    /// post-processing defaults. VCycles, Border, Radius and the curves' x ranges stay. Emits nothing.
    void resetPanel();

    /// Sets the Compression control; emits `sig_tonemapChanged` while the control commits a user's value.
    void compression(double v);
    /// Sets the Contrast control to v and shifts every frequency-curve point by v − the previous
    /// Contrast, clamped to the control's range (−5 to 10); emits `sig_tonemapChanged` while the
    /// control commits a user's value.
    void contrast(double v);
    /// As contrast(double) for Smoothing and the smoothing curve (clamped to 1 to 10).
    void smoothing(double v);
    /// Sets the Border control; emits nothing.
    void margin(double v);
    /// Sets the Radius control; emits nothing.
    void radius(double v);
    /// The Contrast, Smoothing, Border and Radius values (the value fields').
    double contrast() const;
    double smoothing() const;
    double margin() const;
    double radius() const;

    /// Collapses the contrast section for c non-zero (the tabs leave the section and hide), expands it
    /// for 0 (the tabs go to the section's end and show); the button shows c with its arrow; then the
    /// scroll area is re-laid out and redrawn. Emits nothing.
    void contrastExpand(char c);
    /// As contrastExpand(char) for the smoothing section and its curve part.
    void smoothingExpand(char c);

    /// The curve's linkage becomes its linkage control's value, then `sig_tonemapChanged`.
    void contrastFrequencyCurvePointLinkageCB();
    void contrastIntensityCurvePointLinkageCB();
    void smoothingCurvePointLinkageCB();

    /// Reads parent's (the "Nimbrel" object's) "Compressor": its "ToneMapping" keys, then its
    /// "PostProcessing". Absent keys (and keys of another kind, see the class comment) leave their
    /// settings as they are; without "Compressor" nothing changes. "ContrastActive" is read only when
    /// "ContrastExpand" is. Redraws nothing, emits nothing.
    void loadParams(const json_spirit::Object& parent);
    /// Appends "Compressor" to parent with "ToneMapping" (Compression, Contrast, ContrastExpand,
    /// ContrastActive, the three curves and their linkages, Smoothing, SmoothingExpand) and then
    /// "PostProcessing". VCycles, Border and Radius are not stored.
    void saveParams(json_spirit::Object& parent) const;

    /// Tone-maps the view's `pyramid` (coarsest first, `levelCount` levels) into `out` (the window's
    /// size): Φ, F and the cascadic solve, the finest solution resampled onto the display level and its
    /// window copied out. With `update` (host thread only) the tables are rebuilt first and the
    /// post-processing histograms are refitted on the whole finest solution level after the solve.
    /// Throws vigra::PreconditionViolation for an `out` without pixels (after the solve, so an update
    /// pass has rebuilt the tables and refitted the histograms) and for pyramid levels without samples.
    /// Without `update` it is tonemapWindow().
    void tonemapImage(vigra::BasicImage<float>& out, std::vector<orv::PyramidPreviewImage<float>>& pyramid,
                      bool update);
    /// The plain pass: the solve with the tables of the last update pass and the copy of the window, as
    /// tonemapImage() without update. Reads the panel, the tables, the pole list and the pyramid only;
    /// safe on any number of worker threads while no update pass runs and pole recording is off (with
    /// `calculatePoles(true)` the solve writes the process-wide pole list: host thread only).
    void tonemapWindow(vigra::BasicImage<float>& out,
                       const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const;

    /// The number of levels of the document pyramid; the next update pass sizes the tables by it.
    void pyramidLevels(unsigned char n);
    /// The document's minimum and maximum (linear) luminance: the luminance curve's x range becomes
    /// ln(min) / 0.6931471806 to ln(max) / 0.6931471806 (its points rescale with it). The table follows
    /// at the next update pass.
    void contrastIntensityRange(double min, double max);
    /// Sets the solver's process-wide pole-recording switch (`orv::fmgrbgs_calculate_poles_`).
    void calculatePoles(bool on);

    /// Rebuilds `contrastFactors` from the Contrast value or the frequency curve (sampled into a
    /// temporary "contrast_frequency_histogram" of `levelCount` bins over [0, 1]).
    void updateContrastVector();
    /// Replaces `intensityHistogram` ("contrast_intensity_histogram", 100 bins over the luminance
    /// curve's current x range) with the luminance weights.
    void updateContrastIntensityHistogram();
    /// Rebuilds `sweeps` from the Smoothing value or the smoothing curve (a temporary
    /// "smoothing_histogram") and resets the pole list to zeros sized by them.
    void updateSmoothingVector();

    /// Φ of `pyramid` with the current Compression value (see `orv::compressorBuildPhi`).
    void buildPhiPyramid(std::vector<orv::PyramidPreviewImage<float>>& phi,
                         const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const;
    /// F of `pyramid` and Φ with the current tables (see `orv::compressorBuildF`).
    void buildFPyramid(std::vector<orv::PyramidPreviewImage<float>>& F,
                       const std::vector<orv::PyramidPreviewImage<float>>& pyramid,
                       const std::vector<orv::PyramidPreviewImage<float>>& phi) const;

    /// Stores `dynamicRangeValue` (nothing reads it).
    void dynamicRange(double v) { dynamicRangeValue = v; }

    /// The Compression value (the value field's). Safe on worker threads while no write runs.
    double compression() const;
    /// The VCycles value converted to int by truncation. Safe on worker threads while no write runs.
    int vcycles() const;

    /// The operator's tables, read-only (valid until the next update pass).
    unsigned char levels() const { return levelCount; }
    const std::vector<double>& contrastTable() const { return contrastFactors; }
    const std::vector<unsigned>& sweepTable() const { return sweeps; }
    /// The luminance weights, or null before the first update pass.
    const TH1D* intensityTable() const { return intensityHistogram.get(); }

    /// The three curves (the panel's widgets).
    OrvCurves* contrastFrequencyCurve() const { return frequencyCurve; }
    OrvCurves* contrastIntensityCurve() const { return intensityCurve; }
    OrvCurves* smoothingCurve() const { return smoothingCurveWidget; }

    /// A Compressor setting was committed.
    sigc::signal<void> sig_tonemapChanged;
    /// Border or Radius was committed.
    sigc::signal<void> sig_marginChanged;

protected:
    // The section's widgets (children of the panel's tree; a collapsed section's curve part is detached
    // and deleted by the destructor).
    Orv_Input_Slider* compressionControl = nullptr;
    fltk::Fl_Pack* contrastSection = nullptr;
    OrvCollapseButton* contrastCollapse = nullptr; ///< value 1 = collapsed
    Orv_Input_Slider* contrastControl = nullptr;
    double contrastValue = 2.0; ///< the Contrast last applied: base of the frequency-curve shift
    fltk::Fl_Tabs* contrastTabs = nullptr;
    fltk::Fl_Pack* frequencyPage = nullptr;
    OrvCurves* frequencyCurve = nullptr;
    OrvCurvePointLinkage* frequencyLinkage = nullptr;
    fltk::Fl_Pack* intensityPage = nullptr;
    OrvCurves* intensityCurve = nullptr;
    OrvCurvePointLinkage* intensityLinkage = nullptr;
    fltk::Fl_Pack* smoothingSection = nullptr;
    OrvCollapseButton* smoothingCollapse = nullptr; ///< value 1 = collapsed
    Orv_Input_Slider* smoothingControl = nullptr;
    double smoothingValue = 5.0; ///< the Smoothing last applied: base of the smoothing-curve shift
    fltk::Fl_Pack* smoothingCurvePart = nullptr;
    OrvCurves* smoothingCurveWidget = nullptr;
    OrvCurvePointLinkage* smoothingLinkage = nullptr;
    Orv_Input_Slider* vcyclesControl = nullptr;
    Orv_Input_Slider* borderControl = nullptr;
    Orv_Input_Slider* radiusControl = nullptr;

private:
    /// The operator's controls, built inside the "Tonemapping" section of the frame.
    void buildToneMappingControls();
    fltk::Fl_Pack* buildCurvePage(int x, int y, int w, int h, const char* label, OrvCurves*& curve,
                                  OrvCurvePointLinkage*& linkage, bool luminanceIcons);
    void expandSection(char c, OrvCollapseButton& button, fltk::Fl_Pack& section, ::Fl_Widget& part);
    void loadToneMapping(const json_spirit::Object& toneMapping);
    /// Φ, F and the solve of `pyramid` into U with the current tables; false (U untouched) for an empty
    /// pyramid.
    bool solve(std::vector<orv::PyramidPreviewImage<float>>& U,
               const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const;

    // The operator's state.
    unsigned char levelCount = 0;
    std::vector<unsigned> sweeps;
    std::vector<double> contrastFactors;
    /// The owner's delete runs TObject's own operator delete, as every chart-layer object is freed.
    std::unique_ptr<TH1D> intensityHistogram;
    double dynamicRangeValue = 0.0;
    /// Set by every update pass: its pyramid wraps around (a 360-degree panorama) and the document has
    /// neither zenith nor nadir, so whole levels are solved over the whole-image pass's extent and around
    /// (`orv::compressorWrappedLevels`).
    bool wrapsWithoutPoles = false;
};
