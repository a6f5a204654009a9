#include "operators/compressorMappingUI.h"

#include <cmath>
#include <memory>

#include "TCanvas.h"
#include "TH1.h"

#include "operators/compressorMapping.h"
#include "operators/solvers/fmgrbgs.h"
#include "toolkit/charts/Fl_TApplication.h"
#include "toolkit/fltk/Fl_Slider.h"
#include "toolkit/fltk/Fl_Value_Input.h"
#include "toolkit/widgets/OrvCollapseButton.h"
#include "toolkit/widgets/OrvCurves.h"
#include "toolkit/widgets/Orv_Input_Slider.h"

namespace {

/// ln 2 to ten digits, as the document reader divides by it.
constexpr double kLn2 = 0.6931471806;
/// Bins of the luminance table.
constexpr int kIntensityBins = 100;

/// A temporary per-level histogram of `levels` bins over [0, 1] filled from `curve`.
std::unique_ptr<TH1D> levelSamples(const char* name, unsigned levels, const OrvCurves& curve)
{
    auto samples = std::make_unique<TH1D>(name, "", int(levels), 0.0, 1.0);
    curve.eval(*samples);
    return samples;
}

} // namespace

double compressorMappingUI::compression() const
{
    return compressionControl->input()->value();
}

int compressorMappingUI::vcycles() const
{
    return int(vcyclesControl->input()->value());
}

void compressorMappingUI::pyramidLevels(unsigned char n)
{
    levelCount = n;
}

void compressorMappingUI::contrastIntensityRange(double min, double max)
{
    intensityCurve->rangeX(std::log(min) / kLn2, std::log(max) / kLn2);
}

void compressorMappingUI::calculatePoles(bool on)
{
    orv::fmgrbgs_calculate_poles_ = on;
}

void compressorMappingUI::updateContrastVector()
{
    const std::unique_ptr<TH1D> samples =
        levelSamples("contrast_frequency_histogram", levelCount, *frequencyCurve);
    contrastFactors = orv::compressorContrastFactors(levelCount, contrastCollapse->value() != 0,
                                                     contrastControl->input()->value(), *samples);
}

void compressorMappingUI::updateContrastIntensityHistogram()
{
    intensityHistogram.reset();
    const double x0 = intensityCurve->PadtoX(intensityCurve->GetUxmin());
    const double x1 = intensityCurve->PadtoX(intensityCurve->GetUxmax());
    intensityHistogram = std::make_unique<TH1D>("contrast_intensity_histogram", "", kIntensityBins, x0, x1);
    intensityCurve->eval(*intensityHistogram);
    orv::compressorIntensityWeights(*intensityHistogram, contrastCollapse->value() == 0);
}

void compressorMappingUI::updateSmoothingVector()
{
    const std::unique_ptr<TH1D> samples =
        levelSamples("smoothing_histogram", levelCount, *smoothingCurveWidget);
    sweeps = orv::compressorSweeps(levelCount, smoothingCollapse->value() != 0,
                                   smoothingControl->input()->value(), *samples);
    orv::fmgrbgs_poles_ = orv::compressorPoleList(sweeps);
}

void compressorMappingUI::buildPhiPyramid(std::vector<orv::PyramidPreviewImage<float>>& phi,
                                          const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const
{
    orv::compressorBuildPhi(phi, pyramid, compression());
}

void compressorMappingUI::buildFPyramid(std::vector<orv::PyramidPreviewImage<float>>& F,
                                        const std::vector<orv::PyramidPreviewImage<float>>& pyramid,
                                        const std::vector<orv::PyramidPreviewImage<float>>& phi) const
{
    orv::compressorBuildF(F, pyramid, phi, contrastFactors, intensityHistogram.get());
}

bool compressorMappingUI::solve(orv::CompressorPyramid& U, const orv::CompressorPyramid& pyramid) const
{
    if (pyramid.empty()) {
        return false;
    }
    orv::compressorSolve(U, pyramid, compression(), contrastFactors, intensityHistogram.get(), sweeps,
                         vcycles());
    return true;
}

void compressorMappingUI::tonemapWindow(vigra::BasicImage<float>& out,
                                        const std::vector<orv::PyramidPreviewImage<float>>& pyramid) const
{
    orv::CompressorPyramid U;
    if (solve(U, pyramid)) {
        orv::compressorWriteView(out, U);
    }
}

void compressorMappingUI::tonemapImage(vigra::BasicImage<float>& out,
                                       std::vector<orv::PyramidPreviewImage<float>>& pyramid, bool update)
{
    if (!update) {
        tonemapWindow(out, pyramid);
        return;
    }
    updateContrastVector();
    updateContrastIntensityHistogram();
    updateSmoothingVector();
    // The post-processing block is fitted on the whole finest solution level, before the window is cut
    // out of it.
    orv::CompressorPyramid U;
    if (!solve(U, pyramid)) {
        return;
    }
    updateHistograms(U.back().data);
    orv::compressorWriteView(out, U);
}
