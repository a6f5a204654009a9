#include "tests/plugin/renderFixture.h"

#include <cstdint>
#include <vector>

#include <vigra/basicimage.hxx>

#include "image/PyramidPreviewImage.h"
#include "image/gamma.h"
#include "operators/OrvMappingBase.h"
#include "operators/compressorMappingUI.h"
#include "operators/receptorMappingUI.h"
#include "plugin/nimbrel_plugin.h"

namespace rendertest {

void prepareForRender(nimbrel_plugin& controller, NimbrelUI::Panel panel)
{
    for (int c = 0; c < 3; ++c) {
        for (int i = 0; i < 65536; ++i) {
            orv::gamma_[c][i] = std::uint16_t(i);
            controller.outputTables[c][i] = std::uint16_t(i);
        }
    }
    NimbrelUI& operators = *controller.operatorSwitch;
    operators.panel(panel);
    OrvPSImage& image = controller.psImage;
    image.populateLogLuminancePyramid();
    operators.receptor()->logLuminanceMean(image.meanLuminance);
    operators.receptor()->logLuminanceMax(image.maxLuminance);
    operators.compressor()->contrastIntensityRange(image.minLuminance, image.maxLuminance);
    operators.compressor()->pyramidLevels(static_cast<unsigned char>(image.pyramid.size()));

    // The navigator: the whole document, halved until its shorter side fits the navigator view.
    const orv::PyramidPreviewImage<float>& finest = image.pyramid.back();
    int w = finest.levelSize.x + 1;
    int h = finest.levelSize.y + 1;
    for (int m = std::min(w, h); m > 211; m = (m + 1) / 2) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    std::vector<orv::PyramidPreviewImage<float>> navigator;
    image.buildPreviewPyramid(navigator, vigra::Size2D(w, h), vigra::Diff2D(0, 0), vigra::Size2D(w, h));
    image.populatePreviewPyramid(navigator);
    vigra::BasicImage<float> luminance(w, h);
    if (image.border() != 0) {
        operators.compressor()->calculatePoles(true);
    }
    operators.tonemapImage(luminance, navigator, true);
    if (image.border() != 0) {
        operators.compressor()->calculatePoles(false);
    }
    operators.base()->updateCurveHistogram();
}

} // namespace rendertest
