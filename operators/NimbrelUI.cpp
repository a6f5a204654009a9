/*
 * Builds three operator panels at the same spot under a row of empty tab pages and routes work to
 * the one whose page is visible. No member stores the active operator: it is derived from the tab
 * row on every call, so the selection and the shown panel agree only if changePanel() runs after
 * the page changes. Settings go to all three panels, while tone mapping, exposure range and
 * histogram requests go to the active one. Panel signals are relayed outwards once init() has
 * connected them.
 */
#include "operators/NimbrelUI.h"

#include <libintl.h>

#include <string>

#include <FL/Enumerations.H>

#include "image/utilities/json_spirit_helpers.h"
#include "operators/compressorMappingUI.h"
#include "operators/panelColours.h"
#include "operators/receptorMappingUI.h"
#include "operators/simplexMappingUI.h"
#include "toolkit/fltk/Fl_Tabs.h"

namespace {

/// One empty page of the tab row.
fltk::Fl_Group* tabPage(const char* label, const char* tooltip)
{
    // FLTK makes a new group the current one, so the page joins the tab row still open in the
    // constructor. Its end() hands the role back to the tab row; without it the next page would be
    // nested inside this one.
    fltk::Fl_Group* page = new fltk::Fl_Group(0, 0, 0, 0, label);
    page->tooltip(tooltip);
    page->labelsize(12);
    page->end();
    return page;
}

/// The looks every panel gets from the switch, then its children move to the panel's place (the panels
/// build them relative to (0, 0)).
template <class Panel>
Panel* placePanel(Panel* panel)
{
    panel->box(FL_NO_BOX);
    panel->labeltype(FL_NORMAL_LABEL);
    panel->color(orv::panelColour::kBackground);
    panel->selection_color(orv::panelColour::kBackground);
    panel->align(FL_ALIGN_CENTER);
    panel->labelfont(0);
    panel->labelsize(14);
    panel->labelcolor(orv::panelColour::kLabel);
    panel->when(FL_WHEN_RELEASE);
    // Shifts by the panel's own origin: in a panel at (0, 25), a child built at (10, 40) ends at
    // (10, 65).
    NimbrelUI::positionChilds(panel);
    return panel;
}

} // namespace

NimbrelUI::NimbrelUI(int x, int y, int w, int h, const char* label) : fltk::Fl_Group(0, 0, w, h, label)
{
    box(FL_NO_BOX);
    color(orv::panelColour::kBackground);
    selection_color(orv::panelColour::kBackground);
    labeltype(FL_NO_LABEL);
    labelfont(0);
    labelsize(14);
    labelcolor(orv::panelColour::kLabel);
    align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    when(FL_WHEN_RELEASE);

    tabs = new fltk::Fl_Tabs(0, 0, 416, 25);
    tabs->selection_color(orv::panelColour::kTabSelection);
    tabs->labelsize(12);
    tabs->labelcolor(FL_WHITE);
    simplexPage = tabPage(gettext("Simplex"),
                          gettext("Simplex is a simple tone mapping operator. Simplex produces poor contrast "
                                  "but is fast and hence used for an initial overview of the scene."));
    receptorPage = tabPage(
        gettext("Receptor"),
        gettext("Receptor is a reasonably fast global tone mapping operator. Receptor produces smooth images "
                "for all possible parameter settings. However, concerning contrast and detail rendition "
                "Receptor is not comparable to Compressor."));
    receptorPage->hide();
    compressorPage = tabPage(gettext("Compressor"),
                             gettext("Compressor is a locally acting tone mapping operator. Compressor "
                                     "implements a sophisticated algorithm yielding vivid, naturalistic "
                                     "looking results."));
    compressorPage->hide();
    // Closes the tab row so that the panels created next become children of the switch, not
    // further tabs.
    tabs->end();

    simplexPanel = placePanel(new simplexMappingUI(0, 25, 416, 350));
    receptorPanel = placePanel(new receptorMappingUI(0, 25, 416, 390));
    receptorPanel->hide();
    compressorPanel = placePanel(new compressorMappingUI(0, 25, 416, 435));
    compressorPanel->hide();

    // Draws nothing; it only marks for FLTK where a later size change of the switch is taken up.
    fltk::Fl_Box* resizableBox = new fltk::Fl_Box(411, 450, 1, 1, gettext("resizable"));
    resizableBox->labeltype(FL_NO_LABEL);
    resizableBox->hide();
    resizable(resizableBox);
    end();
    // The group was built at (0, 0) with the same w and h, so this is a pure move that carries the
    // children along. With x = 10 and y = 20, the panels go from (0, 25) to (10, 45).
    resize(x, y, w, h);
}

void NimbrelUI::init()
{
    // Slots run in the order of connection, so listeners of the next one already find the new
    // panel through base(). A second init() would connect everything twice and so double each
    // notification.
    tabs->sig_tabChanged.connect(sigc::mem_fun(*this, &NimbrelUI::changePanel));
    // The tab signal passes a widget, which sigc::hide drops because sig_tonemapChanged takes no
    // argument.
    tabs->sig_tabChanged.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    // The panels are set up before their signals are relayed, so whatever they emit in here does
    // not reach the switch's listeners through the relays below.
    simplexPanel->init();
    receptorPanel->init();
    compressorPanel->init();
    simplexPanel->sig_tonemapChanged.connect(sig_tonemapChanged.make_slot());
    receptorPanel->sig_tonemapChanged.connect(sig_tonemapChanged.make_slot());
    compressorPanel->sig_marginChanged.connect(sig_marginChanged.make_slot());
    compressorPanel->sig_tonemapChanged.connect(sig_tonemapChanged.make_slot());
    simplexPanel->sig_postprocessingChanged.connect(sig_postprocessingChanged.make_slot());
    receptorPanel->sig_postprocessingChanged.connect(sig_postprocessingChanged.make_slot());
    compressorPanel->sig_postprocessingChanged.connect(sig_postprocessingChanged.make_slot());
    tabs->value(simplexPage);
    changePanel();
}

void NimbrelUI::defaults()
{
    simplexPanel->defaults();
    receptorPanel->defaults();
    compressorPanel->defaults();
    tabs->value(simplexPage);
    changePanel();
}

void NimbrelUI::readParams(const json_spirit::Object& root)
{
    const json_spirit::Object* section = json_spirit::find_object(root, "Nimbrel");
    if (section == nullptr) {
        return;
    }
    const json_spirit::Object& nimbrel = *section;
    const json_spirit::Value& active = json_spirit::find_value(nimbrel, "Active");
    // get_str() throws on a value of another type, hence the test first.
    if (active.type() == json_spirit::str_type) {
        const std::string& name = active.get_str();
        if (name == "Simplex") {
            panel(Simplex);
        } else if (name == "Receptor") {
            panel(Receptor);
        } else if (name == "Compressor") {
            panel(Compressor);
        }
    }
    // Inactive panels load too, so switching tabs later shows their saved settings.
    simplexPanel->loadParams(nimbrel);
    receptorPanel->loadParams(nimbrel);
    compressorPanel->loadParams(nimbrel);
}

void NimbrelUI::saveParams(json_spirit::Object& root) const
{
    // The reference points into root, whose pairs sit in a vector: appending to root before the
    // last panel has written could leave it dangling.
    json_spirit::Object& nimbrel = json_spirit::add_child_obj(root, "Nimbrel");
    // Stored by name, not by enum number; the three names must match those compared in
    // readParams().
    const char* active = "Simplex";
    switch (panel()) {
    case Compressor:
        active = "Compressor";
        break;
    case Receptor:
        active = "Receptor";
        break;
    case Simplex:
        break;
    }
    nimbrel.push_back(json_spirit::Pair("Active", std::string(active)));
    simplexPanel->saveParams(nimbrel);
    receptorPanel->saveParams(nimbrel);
    compressorPanel->saveParams(nimbrel);
}

void NimbrelUI::tonemapImage(vigra::BasicImage<float>& out,
                             std::vector<orv::PyramidPreviewImage<float>>& pyramid, bool update)
{
    switch (panel()) {
    case Compressor:
        compressorPanel->tonemapImage(out, pyramid, update);
        break;
    case Receptor:
        receptorPanel->tonemapImage(out, pyramid, update);
        break;
    case Simplex:
        simplexPanel->tonemapImage(out, pyramid, update);
        break;
    }
}

void NimbrelUI::tonemapWindow(vigra::BasicImage<float>& out,
                              const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const
{
    switch (panel()) {
    case Compressor:
        compressorPanel->tonemapWindow(out, pyramid);
        break;
    case Receptor:
        receptorPanel->tonemapWindow(out, pyramid);
        break;
    case Simplex:
        simplexPanel->tonemapWindow(out, pyramid);
        break;
    }
}

::Fl_Widget* NimbrelUI::visiblePage() const
{
    return tabs->value();
}

NimbrelUI::Panel NimbrelUI::panel() const
{
    const ::Fl_Widget* page = visiblePage();
    if (page == compressorPage) {
        return Compressor;
    }
    if (page == receptorPage) {
        return Receptor;
    }
    // Also the answer when the tab row has no visible page, so callers always get one of the three
    // kinds.
    return Simplex;
}

OrvMappingBase* NimbrelUI::base() const
{
    switch (panel()) {
    case Compressor:
        return compressorPanel;
    case Receptor:
        return receptorPanel;
    case Simplex:
        break;
    }
    return simplexPanel;
}

// An outside value is not kept: after panel(static_cast<Panel>(7)), panel() returns Compressor,
// which is 2.
void NimbrelUI::panel(Panel p)
{
    if (p == Simplex) {
        tabs->value(simplexPage);
    } else if (p == Receptor) {
        tabs->value(receptorPage);
    } else {
        tabs->value(compressorPage);
    }
    changePanel();
}

// Takes its choice from the tab row, so the page must be set beforehand. The unused parameter lets
// the method be connected directly to the tab signal.
void NimbrelUI::changePanel(::Fl_Widget*)
{
    simplexPanel->hide();
    receptorPanel->hide();
    compressorPanel->hide();
    base()->show();
}

void NimbrelUI::dynamicRange(double v)
{
    simplexPanel->dynamicRange(v);
    receptorPanel->dynamicRange(v);
    compressorPanel->dynamicRange(v);
}

// The other two panels keep their own range, so a tab switch does not carry these values over.
void NimbrelUI::ev_range(double min, double max)
{
    base()->ev_range(min, max);
}

// The result depends on the visible tab; a pointer kept across a switch still refers to the former
// panel's display.
Orv_Histogram_Display* NimbrelUI::histogramDisplay() const
{
    return base()->histogramDisplay();
}

// Adds the offset on each call, so run it once per group: a second run under a group at (0, 25)
// would push the children down another 25.
void NimbrelUI::positionChilds(::Fl_Group* g)
{
    for (int i = 0; i < g->children(); ++i) {
        ::Fl_Widget* child = g->child(i);
        child->position(child->x() + g->x(), child->y() + g->y());
    }
}
