/*
 * Supplies the frame that operator panels put around the post-processing block, and the lookup and
 * copying of the preview samples a view shows. For tone mapping, previewLevel() chooses or builds
 * a level with one sample per display pixel, previewWindow() cuts off its margins and clips it to
 * the output, and copyPreviewWindow() moves the rows. The panel class ties these together and
 * leaves the look of the result to its base class. Its constructor must have run buildPanelShell()
 * before init() can connect the button.
 */
#include "operators/simplexMappingUI.h"

#include <libintl.h>

#include <algorithm>

#include <FL/Enumerations.H>
#include <FL/Fl_Scroll.H>

#include "image/json_spirit_helpers.h"
#include "toolkit/fltk/Fl_Button.h"
#include "toolkit/fltk/Fl_Pack.h"
#include "toolkit/fltk/Fl_Widget.h"

namespace orv {

namespace {

/// Width of every panel's frame group and of its dividers.
constexpr int kShellWidth = 416;
/// Width of the scroll area and of the outer pack inside it (5 pixels in).
constexpr int kScrollWidth = 320;
constexpr int kOuterPackWidth = 299;
constexpr int kOuterPackInset = 5;
/// The panels' background colour (FLTK's background grey).
constexpr Fl_Color kPanelColour = 49;

/// A 2-pixel etched line at y: a raised and a sunken line of 416 × 1. The labels name the parts; none
/// is shown.
fltk::Fl_Group* divider(int y)
{
    fltk::Fl_Group* group = new fltk::Fl_Group(0, y, kShellWidth, 2, "divider");
    group->labeltype(FL_NO_LABEL);
    fltk::Fl_Box* down = new fltk::Fl_Box(0, y, kShellWidth, 1, "down");
    down->box(FL_THIN_UP_BOX);
    down->labeltype(FL_NO_LABEL);
    fltk::Fl_Box* up = new fltk::Fl_Box(0, y + 1, kShellWidth, 1, "up");
    up->box(FL_THIN_DOWN_BOX);
    up->labeltype(FL_NO_LABEL);
    // Makes the parent the current group again; without it the next widgets built would become
    // children of the divider.
    group->end();
    return group;
}

/// A level of the view's own resolution for the view of `like`, with `like`'s wanted margins, overhang
/// and neighbourhood: on an axis where `like` already has the view's size both store the same samples,
/// which the resampling requires. Pole bits and statistics are copied.
PyramidPreviewImage<float> viewResolutionLevel(const PyramidPreviewImage<float>& like)
{
    // The stored sizes are one below the counts the constructor takes: a viewSize.x of 799 gives
    // 800 columns.
    const vigra::Size2D count(like.viewSize.x + 1, like.viewSize.y + 1);
    const vigra::Size2D extent(like.viewExtent.x + 1, like.viewExtent.y + 1);
    // The same count is passed for the level and for the view, which is what makes this level
    // match display pixels one to one.
    return PyramidPreviewImage<float>(count, like.viewOffset, extent, count, like.margin, like.overhang,
                                      like.halfWidth, like.borderCondition, like.zenithMean, like.nadirMean,
                                      like.meanGradient);
}

} // namespace

PanelShell buildPanelShell(OrvMappingBase& panel, ::Fl_Group& postProcessing,
                           const PanelShellGeometry& geometry, const std::function<void()>& section)
{
    panel.box(FL_NO_BOX);
    panel.color(kPanelColour);
    panel.selection_color(kPanelColour);
    panel.labeltype(FL_NO_LABEL);
    panel.labelfont(0);
    panel.labelsize(14);
    panel.labelcolor(0);
    panel.align(FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
    panel.when(FL_WHEN_RELEASE);

    PanelShell shell;
    // Each group becomes the current one when it is constructed, so the nesting below follows from
    // the order of construction and of the end() calls. The widgets belong to their parent group,
    // and the pointers in the returned shell own nothing.
    fltk::Fl_Group* frame = new fltk::Fl_Group(0, 0, kShellWidth, geometry.groupHeight);
    {
        divider(0)->hide();

        fltk::Fl_Button* defaults = new fltk::Fl_Button(10, 10, 70, 20, gettext("Defaults"));
        defaults->tooltip(geometry.tooltip);
        defaults->box(FL_DOWN_BOX);
        defaults->down_box(FL_UP_BOX);
        // Drawn raised (the down box) while its value is 1; it sinks while pressed.
        defaults->value(1);
        defaults->labelsize(12);
        defaults->align(FL_ALIGN_INSIDE);
        shell.defaultsButton = defaults;

        divider(38);

        ::Fl_Scroll* scroll =
            new ::Fl_Scroll(geometry.scrollX, geometry.scrollY, kScrollWidth, geometry.scrollHeight);
        scroll->type(::Fl_Scroll::VERTICAL);
        {
            fltk::Fl_Pack* outer = new fltk::Fl_Pack(geometry.scrollX + kOuterPackInset, geometry.scrollY,
                                                     kOuterPackWidth, geometry.packHeight);
            outer->spacing = 20;
            outer->leading_margin = 15;
            outer->trailing_margin = 5;
            if (section) {
                section();
            }
            // Added after the section has run, so the block comes last in the pack. add() also
            // takes it out of its former parent, the panel.
            outer->add(postProcessing);
            outer->end();
        }
        scroll->end();
        shell.scroll = scroll;

        fltk::Fl_Box* resizable =
            new fltk::Fl_Box(geometry.resizableX, geometry.resizableY, 1, 1, gettext("resizable"));
        resizable->labeltype(FL_NO_LABEL);
        resizable->hide();
        // Children lying wholly to one side of this box keep their size on that axis when the
        // frame is resized.
        frame->resizable(resizable);
    }
    frame->end();
    panel.resizable(&panel);
    return shell;
}

void resizePanelShell(::Fl_Group& panel, ::Fl_Scroll& scroll, int x, int y, int w, int h)
{
    // Read before the group's resize, which lays out the children again and may change the width.
    const int scrollWidth = scroll.w();
    panel.::Fl_Group::resize(x, y, w, h);
    // A panel 416 wide at x 0 puts the 320 wide scroll area at (416 − 320) / 2 = 48. A panel
    // narrower than the scroll area gives a negative offset, so both sides overhang equally.
    scroll.position(x + (w - scrollWidth) / 2, scroll.y());
}

const PyramidPreviewImage<float>* previewLevel(const std::vector<PyramidPreviewImage<float>>& pyramid,
                                               std::optional<PyramidPreviewImage<float>>& own)
{
    if (pyramid.empty()) {
        return nullptr;
    }
    // Both axes must match. The pyramid runs from coarsest to finest, so the first hit is the
    // coarsest match.
    const auto shown =
        std::find_if(pyramid.begin(), pyramid.end(), [](const PyramidPreviewImage<float>& level) {
            return level.levelSize.x == level.viewSize.x && level.levelSize.y == level.viewSize.y;
        });
    if (shown != pyramid.end()) {
        // Points into the caller's vector, so it holds only while the pyramid is neither changed
        // nor destroyed.
        return &*shown;
    }
    const PyramidPreviewImage<float>& finest = pyramid.back();
    own.emplace(viewResolutionLevel(finest));
    own->interpolate(finest, false);
    // Points into the caller's optional, which must therefore outlive every use of the result.
    return &*own;
}

PreviewWindow previewWindow(const PyramidPreviewImage<float>& level, const vigra::BasicImage<float>& out)
{
    PreviewWindow window;
    // The left and top margins are negative offsets, the right and bottom ones positive. With
    // margins −2 and 2 and 104 stored columns the window is columns 2 to 101, 100 in all; an
    // output 80 wide cuts that to 80.
    window.x0 = -level.marginUsed.left();
    window.y0 = -level.marginUsed.top();
    const int x1 = int(level.data.width()) - level.marginUsed.right();
    const int y1 = int(level.data.height()) - level.marginUsed.bottom();
    // The lower bound of 0 turns margins that use up all the samples into an empty window instead
    // of a negative count.
    window.columns = std::max(0, std::min(x1 - window.x0, int(out.width())));
    window.rows = std::max(0, std::min(y1 - window.y0, int(out.height())));
    return window;
}

void copyPreviewWindow(vigra::BasicImage<float>& out, const PyramidPreviewImage<float>& level,
                       const PreviewWindow& window)
{
    for (int row = 0; row < window.rows; ++row) {
        const float* source = &level.data(window.x0, window.y0 + row);
        // Copied one row at a time because the level's rows include margins and the output may
        // have another width.
        std::copy(source, source + window.columns, &out(0, row));
    }
}

} // namespace orv

simplexMappingUI::simplexMappingUI(int x, int y, int w, int h, const char* label)
    : OrvMappingBase(x, y, w, h, label)
{
    const orv::PanelShellGeometry geometry{
        350, 40,  50,  480,
        480, 410, 340, gettext("Resets all Simplex mapping parameters to their default values.")};
    // Without a section the outer pack holds the post-processing block alone.
    const orv::PanelShell shell = orv::buildPanelShell(*this, *postProcessingPack, geometry, nullptr);
    defaultsButton = shell.defaultsButton;
    scrollArea = shell.scroll;
    end();
}

void simplexMappingUI::init()
{
    // Slots run in the order they were connected, so listeners of sig_tonemapChanged find the
    // panel already reset. Calling init() twice would emit the signal twice per press.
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
        // Needs the samples just written to out, so it must follow the mapping.
        updateHistograms(out);
    }
}

void simplexMappingUI::tonemapWindow(vigra::BasicImage<float>& out,
                                     const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const
{
    // Keeps a resampled level alive until the copy at the end is done.
    std::optional<orv::PyramidPreviewImage<float>> own;
    const orv::PyramidPreviewImage<float>* level = orv::previewLevel(pyramid, own);
    // The image library's empty-image checks, out first, before anything is written.
    (void)out.upperLeft();
    // An empty image raises the same violation as an empty level would, so the null pointer is
    // never dereferenced below.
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
    const json_spirit::Value& section = json_spirit::find_value(parent, "Simplex");
    // find_value() gives a null value for an absent key, so this one test covers a missing entry
    // and one of the wrong kind; get_obj() would throw on either.
    if (section.type() != json_spirit::obj_type) {
        return;
    }
    OrvMappingBase::loadParams(section.get_obj(), "PostProcessing");
}

void simplexMappingUI::resize(int x, int y, int w, int h)
{
    if (scrollArea == nullptr) {
        // Not yet framed (a resize from inside the constructor): a plain group's resize.
        Fl_Group::resize(x, y, w, h);
        return;
    }
    orv::resizePanelShell(*this, *scrollArea, x, y, w, h);
}
