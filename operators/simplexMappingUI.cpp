/*
 * Passes the log2 samples of the view's level through unchanged and leaves all shaping to the
 * inherited post-processing block. tonemapWindow() picks the level, checks both images and copies;
 * tonemapImage() adds the histogram refit. The panel keeps no mapping settings, so saving and
 * loading only wrap the base class's data in a "Simplex" object.
 */
#include "operators/simplexMappingUI.h"

#include <libintl.h>

#include <optional>

#include "image/utilities/json_spirit_helpers.h"
#include "operators/panelShell.h"
#include "operators/previewWindow.h"
#include "toolkit/fltk/Fl_Button.h"

simplexMappingUI::simplexMappingUI(int x, int y, int w, int h, const char* label)
    : OrvMappingBase(x, y, w, h, label)
{
    const orv::PanelShellGeometry geometry{
        350, 40,  50,  480,
        480, 410, 340, gettext("Resets all Simplex mapping parameters to their default values.")};
    // A null callback means that the frame gets no "Tonemapping" section.
    buildFrame(geometry, nullptr);
}

void simplexMappingUI::init()
{
    // Connected before the signal below, so that listeners run after the reset.
    defaultsButton->sig_value.connect(sigc::hide(sigc::mem_fun(*this, &simplexMappingUI::defaults)));
    defaultsButton->sig_value.connect(sigc::hide(sig_tonemapChanged.make_slot()));
    defaults();
}

void simplexMappingUI::defaults()
{
    saturation(1.0);
    OrvMappingBase::resetPanel();
}

void simplexMappingUI::resetPanel()
{
    defaults();
}

void simplexMappingUI::tonemapImage(vigra::BasicImage<float>& out,
                                    std::vector<orv::PyramidPreviewImage<float>>& pyramid, bool update)
{
    tonemapWindow(out, pyramid);
    if (update) {
        updateHistograms(out);
    }
}

void simplexMappingUI::tonemapWindow(vigra::BasicImage<float>& out,
                                     const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const
{
    // Has to outlive the copy, since `level` may point into it.
    std::optional<orv::PyramidPreviewImage<float>> own;
    const orv::PyramidPreviewImage<float>* level = orv::previewLevel(pyramid, own);
    // The image library's empty-image checks, out first, before anything is written.
    (void)out.upperLeft();
    // The check on an empty temporary throws here, which keeps a null `level` from being
    // dereferenced.
    if (level == nullptr) {
        (void)vigra::BasicImage<float>().lowerRight();
    }
    (void)level->data.lowerRight();

    orv::copyPreviewWindow(out, *level, orv::previewWindow(*level, out));
}

void simplexMappingUI::saveParams(json_spirit::Object& parent) const
{
    json_spirit::Object& object = json_spirit::add_child_obj(parent, "Simplex");
    OrvMappingBase::saveParams(object);
}

void simplexMappingUI::loadParams(const json_spirit::Object& parent)
{
    if (const json_spirit::Object* section = json_spirit::find_object(parent, "Simplex")) {
        OrvMappingBase::loadParams(*section, "PostProcessing");
    }
}
