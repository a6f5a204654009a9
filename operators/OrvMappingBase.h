#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <sigc++/sigc++.h>
#include <vigra/basicimage.hxx>
#include <vigra/error.hxx>
#include <vigra/rgbvalue.hxx>
#include <vigra/utilities.hxx>

#include "json_spirit_value.h"

#include "image/RGBEValue.h"
#include "operators/colourStage.h"
#include "operators/panelShell.h"
#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Widget.h"
#include "toolkit/widgets/Histogram.h"

class TH1D;
class OrvCurves;
class OrvCurvePointLinkage;
class OrvHistogramAxisScaling;
class Orv_Histogram_Display;
class Orv_Input_Slider;

/// The common base of the operator panels: the post-processing block that every operator's output
/// of log2 luminance goes through.
///
/// - A data histogram of the tone-mapped log2 luminance (4095 bins), shown in a histogram display.
/// - A tone curve drawn over that display. Its end points are the black and the white point. It
///   maps log2 luminance to output log2 luminance, on a y range of −8 to 2.
/// - A "Linear"/"Logarithmic" switch for the display's vertical axis and a "Spline"/"Line" switch
///   for the curve.
/// - The "Saturation " control (0 to 2, step 0.02, default 1).
///
/// The black and white points are kept as ratios to the extremes of the last tone-mapped image
/// (Black to EV min, White to EV max). This way they follow the image when the operator's
/// parameters change. The tone curve is sampled into a lookup histogram, and the colour stage reads
/// it per pixel.
///
/// Construction builds the widgets with fixed geometry and wires the signals. It leaves the panel
/// open as the current group, as `Fl_Group`'s constructor does: the derived panel then calls
/// buildFrame(), which builds the common frame, moves the post-processing pack into it and ends the
/// panel.
///
/// Signals: `sig_postprocessingChanged` is emitted only by user interactions: a finished curve
/// edit, a point-linkage switch, a committed Saturation value. Setters, resetPanel(), loadParams()
/// and the update calls emit nothing.
///
/// Decided here (the ratios and the parameter tree leave these open):
/// - EV min and EV max are 0 until the first updateHistograms() (or ev_range()).
/// - curveCB() keeps Black while EV min is exactly 0, because no ratio to 0 exists. It also keeps it
///   when the ratio is not finite. White and EV max work the same way. So a curve edit before any
///   image, or on an image whose extreme is 0, never stores an undefined ratio. The next
///   updateHistograms() places that end point at 0 × ratio = 0 while the extreme stays 0.
/// - loadParams() takes a value only of the kind it expects. "Black", "White" and "Saturation"
///   take a real or an integer (widened). "LeftAxisScaling" and "CurvePL" take the integers 0 and 1
///   only. Any other value, or a "PostProcessing" that is not an object, is handled as absent.
///
/// Thread contract: the panel belongs to the host (toolkit) thread. Every write happens there:
/// construction, the setters, loadParams(), updateHistograms(), updateCurveHistogram() and the
/// slots. Only passes with the update flag call the update operations. Worker threads call only the
/// const readers saturation() and curveHistogram(). They read the lookup histogram through
/// `FindBin` and `GetArray` while no update runs.
class OrvMappingBase : public fltk::Fl_Group {
public:
    /// y range of the tone curve (output log2 luminance).
    static constexpr double kCurveYMin = -8.0;
    static constexpr double kCurveYMax = 2.0;

    /// Builds the data histogram, then the panel (x, y, w, h, label) with the post-processing
    /// widgets, then the signal connections, then calls resetPanel(). Makes the shared chart canvas
    /// ROOT's current pad before it builds the chart widgets. Needs an open display, because the
    /// curve controls measure their labels. The panel stays the current group (see the class
    /// comment).
    OrvMappingBase(int x, int y, int w, int h, const char* label = nullptr);
    OrvMappingBase(const OrvMappingBase&) = delete;
    OrvMappingBase& operator=(const OrvMappingBase&) = delete;
    /// Deletes the lookup histogram, then the data histogram; then the group deletes the widgets.
    ~OrvMappingBase() override;

    /// The histogram display (a child widget of the panel).
    Orv_Histogram_Display* histogramDisplay() const { return display; }
    /// The tone curve (a child widget of the panel).
    OrvCurves* curve() const { return toneCurve; }
    /// The curve lookup histogram, or null before the first updateCurveHistogram(). Bin i holds
    /// the tone curve at the bin's centre. The underflow cell repeats bin 1 and the overflow cell
    /// repeats the last bin. Owned by the panel. It stays valid until the next
    /// updateCurveHistogram() or the panel's destruction. Read-only; safe on worker threads while
    /// no update runs.
    const TH1D* curveHistogram() const { return lookup.get(); }

    /// The Saturation value (the value field's). Safe on worker threads while no write runs.
    double saturation() const;
    /// Sets both valuators of the Saturation control to v. Emits `sig_postprocessingChanged` only
    /// while the control is committing a user's value (its changed flag set).
    void saturation(double v);

    /// Sets EV min and EV max directly (no check, nothing else changes).
    void ev_range(double min, double max);

    /// Refills the data histogram from a tone-mapped image and re-fits the tone curve to its range:
    /// 1. EV min and EV max become the smallest and largest pixel (compared as float).
    /// 2. The histogram's axis spans [EV min, EV max] (still 4095 bins). It is cleared and counts
    ///    each pixel once. A pixel at EV max falls in the overflow cell.
    /// 3. If EV max > EV min, the curve's x range becomes [EV min, EV max] (y range kept). Its end
    ///    points go to EV min × Black and EV max × White, and the display follows them.
    /// 4. The post-processing pack is redrawn.
    /// Emits nothing. Preconditions: the image has pixels. An empty image raises
    /// vigra::PreconditionViolation ("BasicImage::lowerRight(): image must have non-zero size.")
    /// and changes nothing.
    void updateHistograms(const vigra::BasicImage<float>& image);
    /// Replaces the lookup histogram. It gets "curve_histogram" as its name, no title, and lies
    /// outside any directory. It covers [xMin, xMax] of the display with FindBin(xMax) + 1 −
    /// FindBin(xMin) bins, counted on the data histogram. OrvCurves::eval fills it. Emits nothing.
    void updateCurveHistogram();

    /// The navigator's colour stage: every pixel of src, with the tone-mapped log2 luminance at the
    /// same place of lum, goes through orv::colourPixel() with this panel's saturation() and
    /// curveHistogram(), and its orv::encodeRGBE() is written to the place of dest. Rows are walked
    /// top to bottom and each row left to right; lum and dest move in step with src.
    ///
    /// @param src  range of a vigra::BasicImage<RGBValue<float>>: the linear colour, 0 to 65535.
    /// @param lum  range of a vigra::BasicImage<float>: tone-mapped log2 luminance.
    /// @param dest upper-left iterator of an OrvBasicImage's upright range, with its accessor; the
    ///             image is filled in upright order whatever its orientation.
    /// @param update when true, updateCurveHistogram() runs first (the navigator pass).
    ///
    /// The saturation and the table are read once, before the first pixel.
    /// Preconditions: lum has src's size; dest covers it (not checked: only its start is given).
    /// Throws vigra::PreconditionViolation when the sizes differ, and OrvException when there is no
    /// lookup table (update false before any update); nothing is written then.
    /// Host thread when update is true; with update false it only reads the panel.
    template <class SrcIterator, class SrcAccessor, class LumIterator, class LumAccessor, class DestIterator,
              class DestAccessor>
    void finaliseImage(vigra::triple<SrcIterator, SrcIterator, SrcAccessor> src,
                       vigra::triple<LumIterator, LumIterator, LumAccessor> lum,
                       std::pair<DestIterator, DestAccessor> dest, bool update);

    /// Sets the display's range to the x of the curve's first and last points, then hands the data
    /// histogram to the display again (which redraws it).
    void curveRangeChanged();
    /// End of a curve edit. Black = (first x − EV min) / EV min + 1 and White = (last x − EV max) /
    /// EV max + 1. A ratio is kept as it was when its extreme is 0 or the result is not finite.
    void curveCB();
    /// Applies the axis-scaling control to the display, re-hands the data histogram and redraws the
    /// pack. Emits nothing.
    void curveLeftAxisScalingCB();
    /// Applies the point-linkage control to the curve, then emits `sig_postprocessingChanged`.
    void curvePointLinkageCB();

    /// The post-processing defaults, applied without a signal:
    /// - Black and White are 1.
    /// - The display's axis is linear.
    /// - The curve is preset 2 with its last point lowered to y 0, so it runs from (x min, −8) to
    ///   (x max, 0) with spline linkage.
    /// - Saturation is 1.
    void resetPanel();

    /// Reads the object under key (the derived panels pass "PostProcessing") from parent, in this
    /// order: "Black", "White", "Curve", "LeftAxisScaling", "CurvePL", "Saturation". An absent key
    /// (or one of the wrong kind, see the class comment) leaves its setting as it is. Nothing is
    /// redrawn and nothing is emitted. The next updateHistograms() places the curve's end points
    /// from the loaded ratios.
    void loadParams(const json_spirit::Object& parent, const std::string& key);
    /// Appends "PostProcessing" to parent with "Black" and "White" (reals), "Curve" (the points in
    /// the unit square), "LeftAxisScaling" and "CurvePL" (integers) and "Saturation" (real), in
    /// this order.
    void saveParams(json_spirit::Object& parent) const;

    /// The frame's resize (see `orv::resizePanelShell`); before buildFrame() a plain group's resize.
    void resize(int x, int y, int w, int h) override;

    /// A post-processing setting was changed by the user.
    sigc::signal<void> sig_postprocessingChanged;

protected:
    /// Builds the operator panels' common frame around the post-processing pack (`orv::buildPanelShell`),
    /// keeps its widgets below and closes the panel (end()). Each operator panel's constructor calls it
    /// once, right after the base constructor; `toneMappingControls` builds the operator's controls in
    /// the "Tonemapping" section (empty: no section).
    void buildFrame(const orv::PanelShellGeometry& geometry,
                    const std::function<void()>& toneMappingControls);

    /// The "Postprocessing" section. buildFrame() re-parents it into the scroll area.
    fltk::Fl_Pack* postProcessingPack = nullptr;
    // The frame's widgets (children of the panel), null until buildFrame().
    fltk::Fl_Button* defaultsButton = nullptr;
    ::Fl_Scroll* scrollArea = nullptr;
    /// The "Tonemapping" section; stays null for a panel without one.
    fltk::Fl_Pack* toneMappingPack = nullptr;

private:
    /// Throws the OrvException of finaliseImage() without a lookup table.
    [[noreturn]] static void throwNoCurveHistogram();
    void buildWidgets();
    void connectSignals();

    fltk::Fl_Pack* plotPack = nullptr;
    Orv_Histogram_Display* display = nullptr;
    Histogram<double> dataHistogram;
    OrvCurves* toneCurve = nullptr;
    OrvHistogramAxisScaling* axisScaling = nullptr;
    OrvCurvePointLinkage* pointLinkage = nullptr;
    /// The owner's delete runs TObject's own operator delete, as every chart-layer object is freed.
    std::unique_ptr<TH1D> lookup;
    Orv_Input_Slider* saturationControl = nullptr;
    double black = 1.0;
    double white = 1.0;
    double evMin = 0.0;
    double evMax = 0.0;
};

template <class SrcIterator, class SrcAccessor, class LumIterator, class LumAccessor, class DestIterator,
          class DestAccessor>
void OrvMappingBase::finaliseImage(vigra::triple<SrcIterator, SrcIterator, SrcAccessor> src,
                                   vigra::triple<LumIterator, LumIterator, LumAccessor> lum,
                                   std::pair<DestIterator, DestAccessor> dest, bool update)
{
    const int w = src.second.x - src.first.x;
    const int h = src.second.y - src.first.y;
    vigra_precondition(lum.second.x - lum.first.x == w && lum.second.y - lum.first.y == h,
                       "OrvMappingBase::finaliseImage(): luminance and colour differ in size.\n");
    if (update) {
        updateCurveHistogram();
    }
    const double s = saturation();
    const TH1D* curve = curveHistogram();
    if (!curve) {
        throwNoCurveHistogram();
    }
    const orv::ColourCurve prepared(*curve);
    SrcIterator sy = src.first;
    LumIterator ly = lum.first;
    DestIterator dy = dest.first;
    for (int y = 0; y < h; ++y, ++sy.y, ++ly.y, ++dy.y()) {
        SrcIterator sx = sy;
        LumIterator lx = ly;
        // The RGBE image's iterators move through their position iterators, x() and y().
        DestIterator dx = dy;
        for (int x = 0; x < w; ++x, ++sx.x, ++lx.x, ++dx.x()) {
            const vigra::RGBValue<float> rgb = src.third(sx);
            const float v = lum.third(lx);
            dest.second.set(orv::encodeRGBE(orv::colourPixel(v, rgb, s, prepared)), dx);
        }
    }
}
