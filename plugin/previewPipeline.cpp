// The navigator and the zoomable preview: their pyramid windows, the tone mapping of both (the
// navigator on the host thread with the operators' updates, the preview in blocks over a thread team),
// the colour stages and the reactions to zoom, Fit, panning, the navigator's selection and resizing.

#include "plugin/previewPipeline.h"

#include <algorithm>
#include <exception>
#include <vector>

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <omp.h>
#include <vigra/copyimage.hxx>
#include <vigra/resizeimage.hxx>

#include "image/OrvBasicImage.h"
#include "image/utilities/OrvException.h"
#include "image/utilities/platformUtilities.h"
#include "operators/NimbrelUI.h"
#include "operators/OrvMappingBase.h"
#include "operators/colourStage.h"
#include "operators/compressorMappingUI.h"
#include "operators/receptorMappingUI.h"
#include "platform/hostapi/HostInterface.h"
#include "plugin/nimbrel_plugin.h"
#include "plugin/previewGeometry.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Output.h"
#include "toolkit/fltk/e_size.h"
#include "toolkit/widgets/OrvPSImageNavigator.h"
#include "toolkit/widgets/OrvPSImageScroll.h"

namespace orv::preview {

namespace {

using RGBImage = vigra::BasicImage<vigra::RGBValue<float>>;

/// Runs work(block) for every block of a width × height window on a team of `threads`: member t
/// takes the t-th run of block rows (a team that the runtime made smaller takes the runs of its
/// missing members in turn). The first exception is rethrown after the team has finished; the blocks
/// not yet begun are skipped then.
template <class Work>
void forTeamBlocks(int width, int height, int threads, const Work& work)
{
    const std::vector<std::vector<Block>> team = teamBlocks(width, height, threads);
    std::exception_ptr failure;
    int failed = 0;
    const int members = int(team.size());
#pragma omp parallel num_threads(members) default(none) shared(team, failure, failed, members, work)
    {
        for (int t = omp_get_thread_num(); t < members; t += omp_get_num_threads()) {
            for (const Block& block : team[std::size_t(t)]) {
                int stop;
#pragma omp atomic read
                stop = failed;
                if (stop != 0) {
                    break;
                }
                try {
                    work(block);
                } catch (...) {
#pragma omp critical(previewFailure)
                    {
                        if (!failure) {
                            failure = std::current_exception();
                        }
                    }
#pragma omp atomic write
                    failed = 1;
                }
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

/// Resizes `image` to w × h (zero) unless it already has that size.
template <class Image>
void fitSize(Image& image, int w, int h)
{
    if (image.width() != w || image.height() != h) {
        image.resize(w, h, typename Image::value_type());
    }
}

/// The source index of every destination index on an axis of n source and m destination samples, as
/// vigra's resizeLineNoInterpolation steps (ends onto ends, the position accumulated from 0.5); a
/// single destination sample takes the first source sample, a single source sample repeats.
std::vector<int> nearestIndices(int n, int m)
{
    std::vector<int> index(std::size_t(m), 0);
    if (m < 2 || n < 2) {
        return index;
    }
    const double dx = double(n - 1) / double(m - 1);
    double x = 0.5;
    for (int i = 0; i < m; ++i, x += dx) {
        index[std::size_t(i)] = std::min(int(x), n - 1);
    }
    return index;
}

} // namespace

void tonemapBlocks(const OrvPSImage& document, const NimbrelUI& operators, const Window& window, int threads,
                   vigra::BasicImage<float>& out)
{
    if (window.empty()) {
        out.resize(0, 0);
        return;
    }
    fitSize(out, window.extent.x, window.extent.y);
    forTeamBlocks(window.extent.x, window.extent.y, threads, [&](const Block& block) {
        std::vector<orv::PyramidPreviewImage<float>> pyramid;
        document.buildPreviewPyramid(pyramid, window.grid, window.offset + vigra::Diff2D(block.x, block.y),
                                     vigra::Size2D(block.w, block.h));
        document.populatePreviewPyramid(pyramid);
        vigra::BasicImage<float> luminance(block.w, block.h);
        operators.tonemapWindow(luminance, pyramid);
        vigra::copyImage(vigra::srcImageRange(luminance),
                         vigra::destIter(out.upperLeft() + vigra::Diff2D(block.x, block.y)));
    });
}

void colourBlocks(const OrvMappingBase& panel, const RGBImage& rgb, const vigra::BasicImage<float>& lum,
                  int threads, RGBImage& out)
{
    vigra_precondition(lum.width() == rgb.width() && lum.height() == rgb.height(),
                       "orv::preview::colourBlocks(): luminance and colour differ in size.\n");
    const TH1D* curve = panel.curveHistogram();
    if (curve == nullptr) {
        throw OrvException("orv::preview::colourBlocks(): no curve lookup histogram");
    }
    const double s = panel.saturation();
    fitSize(out, rgb.width(), rgb.height());
    forTeamBlocks(rgb.width(), rgb.height(), threads, [&](const Block& block) {
        const vigra::Diff2D at(block.x, block.y);
        const vigra::Diff2D size(block.w, block.h);
        orv::colourStage(vigra::srcIterRange(rgb.upperLeft() + at, rgb.upperLeft() + at + size),
                         vigra::srcIter(lum.upperLeft() + at), vigra::destIter(out.upperLeft() + at), s,
                         *curve);
    });
}

void resizeNearest(const RGBImage& src, RGBImage& dest)
{
    if (dest.width() < 1 || dest.height() < 1) {
        return;
    }
    if (src.width() < 1 || src.height() < 1) {
        dest.init(vigra::RGBValue<float>(0.0f));
        return;
    }
    if (src.width() > 1 && src.height() > 1 && dest.width() > 1 && dest.height() > 1) {
        vigra::resizeImageNoInterpolation(vigra::srcImageRange(src), vigra::destImageRange(dest));
        return;
    }
    const std::vector<int> columns = nearestIndices(src.width(), dest.width());
    const std::vector<int> rows = nearestIndices(src.height(), dest.height());
    for (int y = 0; y < dest.height(); ++y) {
        for (int x = 0; x < dest.width(); ++x) {
            dest(x, y) = src(columns[std::size_t(x)], rows[std::size_t(y)]);
        }
    }
}

} // namespace orv::preview

namespace {

/// The wait cursor on the dialog for as long as it lives.
class WaitCursor {
public:
    explicit WaitCursor(fltk::Fl_Double_Window* window) : dialog(window) { dialog->cursor(FL_CURSOR_WAIT); }
    ~WaitCursor() { dialog->cursor(FL_CURSOR_DEFAULT); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    fltk::Fl_Double_Window* dialog;
};

/// The Compressor records the multigrid poles during the navigator pass of a document with poles.
class PoleRecording {
public:
    PoleRecording(compressorMappingUI* panel, bool on) : compressor(on ? panel : nullptr)
    {
        if (compressor != nullptr) {
            compressor->calculatePoles(true);
        }
    }
    ~PoleRecording()
    {
        if (compressor != nullptr) {
            compressor->calculatePoles(false);
        }
    }
    PoleRecording(const PoleRecording&) = delete;
    PoleRecording& operator=(const PoleRecording&) = delete;

private:
    compressorMappingUI* compressor;
};

/// The preview window of the controller's pyramid: grid, offset and extent of its levels (held minus one).
orv::preview::Window windowOf(const std::vector<orv::PyramidPreviewImage<float>>& pyramid)
{
    orv::preview::Window window;
    if (pyramid.empty()) {
        return window;
    }
    const orv::PyramidPreviewImage<float>& level = pyramid.front();
    window.grid = vigra::Size2D(level.viewSize.x + 1, level.viewSize.y + 1);
    window.offset = level.viewOffset;
    window.extent = vigra::Size2D(level.viewExtent.x + 1, level.viewExtent.y + 1);
    return window;
}

int teamSize()
{
    return int(orv::get_num_procs());
}

/// A new visible part: the preview window sized again and, when ready, read, tone-mapped and staged.
void refreshPreview(nimbrel_plugin& controller)
{
    controller.calculatePreviewPyramid();
    if (controller.state == 1) {
        if (!controller.previewPyramid.empty()) {
            controller.psImage.readImageData(controller.previewPyramid, controller.previewRGB);
        }
        controller.tonemapPreview();
        controller.finalisePreview();
    }
}

} // namespace

void nimbrel_plugin::updatePyramids()
{
    if (state != 1) {
        return;
    }
    ++passes.documentReads;
    psImage.populateLogLuminancePyramid();
    operatorSwitch->receptor()->logLuminanceMean(psImage.meanLuminance);
    operatorSwitch->receptor()->logLuminanceMax(psImage.maxLuminance);
    operatorSwitch->compressor()->contrastIntensityRange(psImage.minLuminance, psImage.maxLuminance);
    operatorSwitch->compressor()->pyramidLevels(static_cast<unsigned char>(psImage.pyramid.size()));
    if (!navigatorPyramid.empty()) {
        psImage.readImageData(navigatorPyramid, navigatorRGB);
    }
    if (!previewPyramid.empty()) {
        psImage.readImageData(previewPyramid, previewRGB);
    }
}

void nimbrel_plugin::calculateNavigatorPyramid()
{
    const Rect32 rect = GetFilterRect();
    const int w = rect.right - rect.left;
    const int h = rect.bottom - rect.top;
    const vigra::Size2D size =
        w > 0 && h > 0
            ? orv::preview::navigatorSize(w, h, navigatorView->w() - Fl::box_dw(navigatorView->box()),
                                          navigatorView->h() - Fl::box_dh(navigatorView->box()))
            : vigra::Size2D(0, 0);

    OrvBasicImage& thumbnail = *navigatorImage->image();
    orv::preview::fitSize(thumbnail.pixels(), size.x, size.y);
    navigatorView->image = navigatorImage;
    // Orientations 5 to 8 turn the stored grid by a quarter.
    const bool turned = thumbnail.orientation() >= 5 && thumbnail.orientation() <= 8;
    navigatorView->contentWidth = turned ? thumbnail.height() : thumbnail.width();
    navigatorView->contentHeight = turned ? thumbnail.width() : thumbnail.height();
    navigatorView->scale(1.0);

    orv::preview::fitSize(navigatorRGB, size.x, size.y);
    orv::preview::fitSize(navigatorLuminance, size.x, size.y);
    if (size.x > 0 && size.y > 0) {
        psImage.buildPreviewPyramid(navigatorPyramid, size, vigra::Diff2D(0, 0), size);
    } else {
        navigatorPyramid.clear();
    }
}

namespace {

/// Width and height of the filter rectangle: the document as the dialog shows it.
vigra::Size2D filterSize()
{
    const Rect32 rect = GetFilterRect();
    return vigra::Size2D(std::max(rect.right - rect.left, 0), std::max(rect.bottom - rect.top, 0));
}

orv::preview::View canvasView(const OrvPSImageScroll& canvas)
{
    return orv::preview::View{canvas.offsetX,       canvas.offsetY,     canvas.visibleWidth,
                              canvas.visibleHeight, canvas.scaledWidth, canvas.scaledHeight};
}

} // namespace

void nimbrel_plugin::calculatePreviewPyramid()
{
    orv::preview::fitSize(*displayBuffer, std::max(previewView->visibleWidth, 0),
                          std::max(previewView->visibleHeight, 0));
    const vigra::Size2D document = filterSize();
    const orv::preview::Window window =
        orv::preview::previewWindow(document.x, document.y, scaleValuator->value(), canvasView(*previewView));
    if (window.empty() || psImage.pyramid.empty()) {
        previewPyramid.clear();
        previewRGB.resize(0, 0);
        previewLuminance.resize(0, 0);
        return;
    }
    psImage.buildPreviewPyramid(previewPyramid, window.grid, window.offset, window.extent);
    orv::preview::fitSize(previewRGB, window.extent.x, window.extent.y);
    orv::preview::fitSize(previewLuminance, window.extent.x, window.extent.y);
}

void nimbrel_plugin::tonemapNavigator()
{
    if (state != 1 || navigatorLuminance.width() < 1 || navigatorLuminance.height() < 1) {
        return;
    }
    const WaitCursor wait(dialogWindow);
    ++passes.navigatorTonemaps;
    const vigra::Size2D size(navigatorLuminance.width(), navigatorLuminance.height());
    psImage.buildPreviewPyramid(navigatorPyramid, size, vigra::Diff2D(0, 0), size);
    psImage.populatePreviewPyramid(navigatorPyramid);
    const PoleRecording poles(operatorSwitch->compressor(), psImage.border() != 0);
    operatorSwitch->tonemapImage(navigatorLuminance, navigatorPyramid, true);
}

void nimbrel_plugin::tonemapPreview()
{
    if (state != 1) {
        return;
    }
    const WaitCursor wait(dialogWindow);
    ++passes.previewTonemaps;
    orv::preview::tonemapBlocks(psImage, *operatorSwitch, windowOf(previewPyramid), teamSize(),
                                previewLuminance);
}

void nimbrel_plugin::finaliseNavigator()
{
    OrvBasicImage& thumbnail = *navigatorImage->image();
    if (state != 1 || thumbnail.width() < 1 || thumbnail.height() < 1 ||
        navigatorRGB.width() != navigatorLuminance.width() ||
        navigatorRGB.height() != navigatorLuminance.height()) {
        return;
    }
    const OrvBasicImage::range upright = thumbnail.horizontalRange();
    operatorSwitch->base()->finaliseImage(vigra::srcImageRange(navigatorRGB),
                                          vigra::srcImageRange(navigatorLuminance),
                                          std::make_pair(upright.first, upright.third), true);
    navigatorView->redraw();
}

void nimbrel_plugin::finalisePreview()
{
    if (state != 1) {
        return;
    }
    vigra::BasicImage<vigra::RGBValue<float>> staged;
    const OrvMappingBase* panel = operatorSwitch->base();
    // Before the first navigator pass there is no tone curve to stage with: the view stays black
    // rather than showing an earlier picture.
    if (panel->curveHistogram() != nullptr && previewRGB.width() == previewLuminance.width() &&
        previewRGB.height() == previewLuminance.height()) {
        orv::preview::colourBlocks(*panel, previewRGB, previewLuminance, teamSize(), staged);
    }
    orv::preview::resizeNearest(staged, *displayBuffer);
    previewView->redraw();
}

void nimbrel_plugin::scaleSlider()
{
    // A zoom at which the canvas cannot lay out the document (fewer than 2 pixels on an axis) would
    // leave the view at its old layout under a preview of the new zoom: the slider stops where the
    // canvas still follows.
    const vigra::Size2D document = filterSize();
    const int largest = orv::preview::largestZoom(document.x, document.y);
    if (largest >= 1 && scaleValuator->value() > largest) {
        scaleValuator->value(largest);
    }
    const double s = scaleValuator->value();
    scaleOutput->value(orv::preview::zoomPercent(s));
    previewView->scale(1.0 / s);
    if (state != 0) {
        return;
    }
    const OrvCanvasNavigator::Selection before = navigatorView->selection;
    const double width = previewView->scaledWidth;
    const double height = previewView->scaledHeight;
    previewView->scroll_x(0.5 - 0.5 * previewView->visibleWidth / width);
    previewView->scroll_y(0.5 - 0.5 * previewView->visibleHeight / height);
    OrvCanvasNavigator::Selection& selection = navigatorView->selection;
    selection.left = previewView->offsetX / width;
    selection.top = previewView->offsetY / height;
    selection.width = previewView->visibleWidth / width;
    selection.height = previewView->visibleHeight / height;
    if (selection.left != before.left || selection.top != before.top || selection.width != before.width ||
        selection.height != before.height) {
        navigatorView->damage(FL_DAMAGE_ALL);
    }
}

void nimbrel_plugin::scaleFit()
{
    const vigra::Size2D document = filterSize();
    const int fit = orv::preview::fitDivisor(document.x, document.y, previewView->w(), previewView->h());
    const int largest = orv::preview::largestZoom(document.x, document.y);
    const int n = largest >= 1 ? std::min(fit, largest) : fit;
    scaleValuator->maximum(n);
    scaleValuator->value(n);
    scaleValuator->redraw();
    scaleSlider();
}

void nimbrel_plugin::resizePreview()
{
    if (fltk::e_size != 0) {
        return;
    }
    refreshPreview(*this);
}

void nimbrel_plugin::updatePreview()
{
    if (Fl::event() != FL_RELEASE) {
        return;
    }
    OrvCanvasNavigator::Selection& selection = navigatorView->selection;
    selection.left = orv::preview::clampSelection(selection.left, selection.width);
    selection.top = orv::preview::clampSelection(selection.top, selection.height);
    const double x = selection.left;
    const double y = selection.top;
    previewView->scroll_x(x);
    previewView->scroll_y(y);
    refreshPreview(*this);
}
