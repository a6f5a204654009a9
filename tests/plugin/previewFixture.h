#pragma once

#include "plugin/nimbrel_plugin.h"

namespace previewtest {

/// Sets the controller up and computes its pictures as the interactive run does before it shows the
/// dialog: init(), the document read, navigator and preview tone-mapped and colour-staged.
inline void startLikeTheDialog(nimbrel_plugin& controller)
{
    controller.init();
    controller.updatePyramids();
    controller.tonemapNavigator();
    controller.tonemapPreview();
    controller.finaliseNavigator();
    controller.finalisePreview();
}

} // namespace previewtest
