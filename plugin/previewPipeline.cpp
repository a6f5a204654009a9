// IN PROGRESS: the navigator and preview pipeline.
#include "plugin/nimbrel_plugin.h"

void nimbrel_plugin::updatePyramids() {}
void nimbrel_plugin::calculateNavigatorPyramid() {}
void nimbrel_plugin::calculatePreviewPyramid() {}
void nimbrel_plugin::tonemapNavigator() {}
void nimbrel_plugin::tonemapPreview() {}
void nimbrel_plugin::finaliseNavigator() {}
void nimbrel_plugin::finalisePreview() {}
void nimbrel_plugin::scaleSlider() {}
void nimbrel_plugin::scaleFit() {}
void nimbrel_plugin::resizePreview() {}
void nimbrel_plugin::updatePreview() {}
