#pragma once

#include "operators/NimbrelUI.h"

class nimbrel_plugin;

namespace rendertest {

/// Brings a controller after `init()` to where the final render starts, as the silent path does:
/// `panel` active, the document read (`updatePyramids`) and the navigator pass run (`tonemapNavigator`,
/// `finaliseNavigator`). The input and output tables are identity ramps first, so 8- and 16-bit
/// documents read and write linear values. Host thread; the document's session must be current.
void prepareForRender(nimbrel_plugin& controller, NimbrelUI::Panel panel);

} // namespace rendertest
