#pragma once

#include "operators/NimbrelUI.h"

class nimbrel_plugin;

namespace rendertest {

/// Brings a controller after `init()` to where the final render starts: `panel` active, the document
/// read into the luminance pyramid with its statistics handed to the panels, and the navigator pass
/// run (tables, histograms, poles and the tone-curve lookup). The input and output tables are
/// identity ramps, so 8- and 16-bit documents read and write linear values. Host thread; the
/// document's session must be current.
void prepareForRender(nimbrel_plugin& controller, NimbrelUI::Panel panel);

} // namespace rendertest
