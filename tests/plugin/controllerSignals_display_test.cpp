// The order in which the controller's handlers run when the document image announces a change, and
// how often the expensive steps then run.

#include <iterator>
#include <memory>
#include <string>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"

#include "plugin/OrvPSImageUI.h"
#include "plugin/nimbrel_plugin.h"
#include "tests/compat/lcms/profileFixtures.h"
#include "tests/plugin/controllerFixture.h"
#include "toolkit/fltk/Fl_Choice.h"

namespace {

class ControllerSignals : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::openDisplay();
        controllertest::removePreferences();
        host.fill([](int p, int x, int y) { return double((x * 700 + y * 300 + p * 5000) % 32768); });
        controller = std::make_unique<nimbrel_plugin>();
        controller->init();
        controller->updatePyramids();
        controller->tonemap();
    }

    controllertest::HostedDocument host{96, 64, 16};
    std::unique_ptr<nimbrel_plugin> controller;
};

// A new input profile reaches the options panel first, then the display transform, and only then
// is the document read again and recomputed, once.
TEST_F(ControllerSignals, ProfileChangeShowsThenTransformsThenRecomputesOnce)
{
    nimbrel_plugin& c = *controller;
    const std::string profile = fixtures::kColordAdobe;
    ASSERT_NE(c.psImage.profile(), profile);
    const std::string shownBefore =
        c.documentOptions->profileChoice->text() ? c.documentOptions->profileChoice->text() : "";
    const lcms1::Transform* const transformBefore = c.displayTransform;
    const nimbrel_plugin::Passes before = c.passes;

    // The document image's listeners, one at a time, in the order they were connected.
    auto slots = c.psImage.sig_profile.slots();
    ASSERT_EQ(std::distance(slots.begin(), slots.end()), 2);
    auto listener = slots.begin();
    (*listener)(profile);
    const std::string shownAfter =
        c.documentOptions->profileChoice->text() ? c.documentOptions->profileChoice->text() : "";
    EXPECT_NE(shownAfter, shownBefore) << "the options panel shows the new profile first";
    EXPECT_EQ(c.displayTransform, transformBefore);
    EXPECT_EQ(c.passes.documentReads, before.documentReads);

    ++listener;
    (*listener)(profile);
    EXPECT_NE(c.displayTransform, transformBefore);
    EXPECT_EQ(c.passes.documentReads, before.documentReads + 1);
    EXPECT_EQ(c.passes.navigatorTonemaps, before.navigatorTonemaps + 1);
    EXPECT_EQ(c.passes.previewTonemaps, before.previewTonemaps + 1);
}

// Picking a profile in the panel, as the user does: one read, one navigator and one preview pass.
TEST_F(ControllerSignals, PickingAProfileRecomputesOnce)
{
    nimbrel_plugin& c = *controller;
    const nimbrel_plugin::Passes before = c.passes;
    c.documentOptions->sig_profile.emit(fixtures::kColordAdobe);
    EXPECT_EQ(c.psImage.profile(), fixtures::kColordAdobe);
    EXPECT_EQ(c.passes.documentReads, before.documentReads + 1);
    EXPECT_EQ(c.passes.navigatorTonemaps, before.navigatorTonemaps + 1);
    EXPECT_EQ(c.passes.previewTonemaps, before.previewTonemaps + 1);
}

// "Defaults" puts everything back and recomputes once, whatever it had to reset.
TEST_F(ControllerSignals, DefaultsRecomputesOnce)
{
    nimbrel_plugin& c = *controller;
    c.psImage.profile(fixtures::kColordAdobe);
    c.psImage.panorama(1);
    c.psImage.zenith(1);
    const nimbrel_plugin::Passes before = c.passes;
    c.setDefaults();
    EXPECT_EQ(c.psImage.panorama(), 0);
    EXPECT_EQ(c.psImage.zenith(), 0);
    EXPECT_NE(c.psImage.profile(), fixtures::kColordAdobe);
    EXPECT_EQ(c.passes.documentReads, before.documentReads + 1);
    EXPECT_EQ(c.passes.navigatorTonemaps, before.navigatorTonemaps + 1);
    EXPECT_EQ(c.passes.previewTonemaps, before.previewTonemaps + 1);
    EXPECT_EQ(c.state, 1);
}

} // namespace
