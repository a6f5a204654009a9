/*
 * Fills the process-wide input tables and the controller's own output tables, then runs the steps
 * before a render; the input ramps outlast the controller.
 */
#include "tests/plugin/renderFixture.h"

#include <cstdint>

#include "image/gamma.h"
#include "plugin/nimbrel_plugin.h"

namespace rendertest {

void prepareForRender(nimbrel_plugin& controller, NimbrelUI::Panel panel)
{
    for (int c = 0; c < 3; ++c) {
        // The last index, 65535, is the largest std::uint16_t, so no entry wraps.
        for (int i = 0; i < 65536; ++i) {
            orv::gamma_[c][i] = std::uint16_t(i);
            controller.outputTables[c][i] = std::uint16_t(i);
        }
    }
    controller.operatorSwitch->panel(panel);
    // As the silent path does before its render.
    controller.updatePyramids();
    controller.tonemapNavigator();
    controller.finaliseNavigator();
}

} // namespace rendertest
