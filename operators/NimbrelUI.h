#pragma once

#include <vector>

#include <sigc++/sigc++.h>
#include <vigra/basicimage.hxx>

#include "json_spirit_value.h"

#include "image/PyramidPreviewImage.h"
#include "toolkit/fltk/Fl_Widget.h"

class OrvMappingBase;
class Orv_Histogram_Display;
class simplexMappingUI;
class receptorMappingUI;
class compressorMappingUI;
namespace fltk {
class Fl_Tabs;
} // namespace fltk

/// The operator switch: a tab row "Simplex", "Receptor", "Compressor" over the three operator panels, of
/// which exactly one is shown. It is the controller's only way into the operators: it forwards tone
/// mapping to the active operator, hands out the active panel for the colour stage, and resets, reads
/// and saves the parameters of all three.
///
/// The active panel is the one whose (empty) page is the tab row's visible page; the queries test the
/// Compressor page first, then the Receptor page, and take the Simplex panel otherwise. The pages carry
/// only the labels and tooltips; the panels are siblings of the tab row, below it.
///
/// Signals (wired by init()):
/// - `sig_tonemapChanged`: a tab click (after the new panel is shown), or any panel's own
///   `sig_tonemapChanged` ("Defaults", a committed operator setting).
/// - `sig_postprocessingChanged`: any panel's `sig_postprocessingChanged`.
/// - `sig_marginChanged`: the Compressor panel's `sig_marginChanged`.
/// panel(Panel), defaults(), readParams() and the other setters emit nothing.
///
/// Decided here: readParams() treats a "Nimbrel" that is not an object as absent (nothing changes), and
/// an "Active" that is not a string like an unknown text (the tab row stays as it is; the panels are
/// still loaded).
///
/// Thread contract: the switch belongs to the host (toolkit) thread; every write happens there. Worker
/// threads call only the const tonemapWindow() (or tonemapImage() with update false, the same pass),
/// base() and panel(), which read the tab row's visible page and the panels' state while no write runs.
/// Nothing is locked.
class NimbrelUI : public fltk::Fl_Group {
public:
    /// The panels, in the order of their tabs. The underlying type is fixed so that any int is a value
    /// (panel(Panel) takes the ones outside the list as Compressor).
    enum Panel : int { Simplex = 0, Receptor = 1, Compressor = 2 };

    /// Builds the tab row (0, 0, 416, 25) with its three pages, the Simplex panel (0, 25, 416, 350), the
    /// hidden Receptor (0, 25, 416, 390) and Compressor (0, 25, 416, 435) panels and the hidden
    /// "resizable" box (411, 450, 1, 1), all relative to (0, 0), then moves everything to (x, y). The
    /// Simplex page is visible and only the Simplex panel is shown. Needs an open display (the panels
    /// measure their labels). The switch is closed (end()) before the constructor returns.
    NimbrelUI(int x, int y, int w, int h, const char* label = nullptr);
    NimbrelUI(const NimbrelUI&) = delete;
    NimbrelUI& operator=(const NimbrelUI&) = delete;

    /// Connects, in this order: the tab row's change to changePanel() and then to
    /// `sig_tonemapChanged`; init() of the Simplex, Receptor and Compressor panels; the panels' signals
    /// to the switch's. Then the Simplex page becomes visible and changePanel() runs. Call once.
    void init();
    /// defaults() of the Simplex, Receptor and Compressor panels, in this order; then the Simplex page
    /// becomes visible and changePanel() runs. Emits nothing.
    void defaults();

    /// Reads the "Nimbrel" object of root: its "Active" ("Simplex", "Receptor" or "Compressor", exactly;
    /// any other value leaves the tab row as it is) selects the panel first, then the three panels read
    /// their own keys. Without "Nimbrel" (or when it is not an object) nothing changes. Emits nothing.
    void readParams(const json_spirit::Object& root);
    /// Appends "Nimbrel" to root holding "Active" (the active panel's name), then "Simplex", "Receptor"
    /// and "Compressor" as the panels write them.
    void saveParams(json_spirit::Object& root) const;

    /// The active operator's tonemapImage() with the same arguments (see the panels for the contract
    /// and the exceptions). With `update` host thread only.
    void tonemapImage(vigra::BasicImage<float>& out, std::vector<orv::PyramidPreviewImage<float>>& pyramid,
                      bool update);
    /// The active operator's const entry tonemapWindow(): the plain pass, for worker threads while no
    /// update runs.
    void tonemapWindow(vigra::BasicImage<float>& out,
                       const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const;

    /// The active panel.
    OrvMappingBase* base() const;
    /// The active panel's kind.
    Panel panel() const;
    /// Makes p's page the visible page (Simplex, Receptor, and any other value the Compressor page),
    /// then changePanel(). Emits nothing.
    void panel(Panel p);
    /// Hides the Simplex, Receptor and Compressor panels, in this order, then shows the active one. The
    /// argument is not used.
    void changePanel(::Fl_Widget* = nullptr);

    /// The panels.
    simplexMappingUI* simplex() const { return simplexPanel; }
    receptorMappingUI* receptor() const { return receptorPanel; }
    compressorMappingUI* compressor() const { return compressorPanel; }

    /// Hands v to dynamicRange() of the three panels (which store it; nothing reads it).
    void dynamicRange(double v);
    /// Sets EV min and EV max of the active panel (OrvMappingBase::ev_range()).
    void ev_range(double min, double max);
    /// The active panel's histogram display.
    Orv_Histogram_Display* histogramDisplay() const;

    /// Moves every child of g by g's position (a child at (cx, cy) goes to (cx + g->x(), cy + g->y()),
    /// keeping its size): for groups whose children were built relative to (0, 0).
    static void positionChilds(::Fl_Group* g);

protected:
    /// The visible page of the tab row.
    ::Fl_Widget* visiblePage() const;

    fltk::Fl_Tabs* tabs = nullptr;
    fltk::Fl_Group* simplexPage = nullptr;
    fltk::Fl_Group* receptorPage = nullptr;
    fltk::Fl_Group* compressorPage = nullptr;
    simplexMappingUI* simplexPanel = nullptr;
    receptorMappingUI* receptorPanel = nullptr;
    compressorMappingUI* compressorPanel = nullptr;

public:
    /// Relays the Compressor panel's `sig_marginChanged`.
    sigc::signal<void> sig_marginChanged;
    /// The active operator's parameters changed, or the tab was switched.
    sigc::signal<void> sig_tonemapChanged;
    /// A panel's post-processing changed.
    sigc::signal<void> sig_postprocessingChanged;
};
