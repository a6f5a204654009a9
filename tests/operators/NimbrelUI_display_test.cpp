#include <cstring>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <gtest/gtest.h>
#include <vigra/basicimage.hxx>

#include "json_spirit_value.h"
#include "previewPyramid.h"

#include "image/utilities/json_spirit_helpers.h"
#include "operators/NimbrelUI.h"
#include "operators/compressorMappingUI.h"
#include "operators/receptorMappingUI.h"
#include "operators/simplexMappingUI.h"
#include "toolkit/fltk/Fl_Tabs.h"
#include "toolkit/widgets/Orv_Histogram_Display.h"

// The operator switch: which panel is active and shown, the "Nimbrel" section, the dispatch of the tone
// mapping and the relayed signals. The panels measure their labels, so every case needs a display.

namespace {

using json_spirit::Object;
using json_spirit::Pair;
using json_spirit::Value;

class TestSwitch : public NimbrelUI {
public:
    using NimbrelUI::NimbrelUI;
    fltk::Fl_Tabs* tabRow() const { return tabs; }
    ::Fl_Widget* page(Panel p) const
    {
        return p == Simplex ? simplexPage : p == Receptor ? receptorPage : compressorPage;
    }
};

class SwitchTest : public ::testing::Test {
protected:
    SwitchTest()
    {
        ui().init();
        ui().sig_tonemapChanged.connect([this] {
            ++tonemapSignals;
            shownAtTonemap = shownPanels();
        });
        ui().sig_postprocessingChanged.connect([this] { ++postprocessingSignals; });
        ui().sig_marginChanged.connect([this] { ++marginSignals; });
    }
    TestSwitch& ui() { return *frame.panel; }
    OrvMappingBase* panelOf(NimbrelUI::Panel p)
    {
        if (p == NimbrelUI::Simplex) {
            return ui().simplex();
        }
        if (p == NimbrelUI::Receptor) {
            return ui().receptor();
        }
        return ui().compressor();
    }
    /// The visible panels as one letter each ("S", "R", "C"), in their order.
    std::string shownPanels()
    {
        std::string shown;
        shown += ui().simplex()->visible() ? "S" : "";
        shown += ui().receptor()->visible() ? "R" : "";
        shown += ui().compressor()->visible() ? "C" : "";
        return shown;
    }
    /// Presses and releases the mouse on p's tab.
    void clickTab(NimbrelUI::Panel p)
    {
        fltk::Fl_Tabs& tabs = *ui().tabRow();
        for (int x = tabs.x(); x < tabs.x() + tabs.w(); ++x) {
            if (tabs.which(x, tabs.y() + 10) == ui().page(p)) {
                frame.mouse(FL_PUSH, x + 3, tabs.y() + 10);
                frame.mouse(FL_RELEASE, x + 3, tabs.y() + 10);
                return;
            }
        }
        FAIL() << "no tab for panel " << p;
    }
    int signals() const { return tonemapSignals + postprocessingSignals + marginSignals; }

    testutil::PanelWindow<TestSwitch> frame;
    int tonemapSignals = 0;
    int postprocessingSignals = 0;
    int marginSignals = 0;
    std::string shownAtTonemap;
};

const char* letter(NimbrelUI::Panel p)
{
    return p == NimbrelUI::Simplex ? "S" : p == NimbrelUI::Receptor ? "R" : "C";
}

TEST_F(SwitchTest, BuildsTheTabRowAboveThePanels)
{
    // Faults caught: panels left at (0, 0) over the tab row (their children not moved), a panel other
    // than Simplex shown at the start.
    EXPECT_EQ(ui().panel(), NimbrelUI::Simplex);
    EXPECT_EQ(ui().base(), ui().simplex());
    EXPECT_EQ(shownPanels(), "S");
    EXPECT_STREQ(ui().page(NimbrelUI::Simplex)->label(), "Simplex");
    EXPECT_STREQ(ui().page(NimbrelUI::Receptor)->label(), "Receptor");
    EXPECT_STREQ(ui().page(NimbrelUI::Compressor)->label(), "Compressor");
    for (NimbrelUI::Panel p : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
        SCOPED_TRACE(letter(p));
        OrvMappingBase* panel = panelOf(p);
        EXPECT_EQ(panel->y(), 25);
        ASSERT_GT(panel->children(), 0);
        EXPECT_EQ(panel->child(0)->x(), 0);
        EXPECT_EQ(panel->child(0)->y(), 25);
    }
}

TEST_F(SwitchTest, EveryPanelsFrameIsTheSameShell)
{
    // The frame group of each panel (its only child, holding everything else) has no label alignment of
    // its own. Faults caught: a panel that builds its own frame and keeps the group default
    // (FL_ALIGN_TOP), a frame of the wrong height, a post-processing block left outside the frame.
    struct {
        NimbrelUI::Panel panel;
        int frameHeight;
    } const cases[] = {{NimbrelUI::Simplex, 350}, {NimbrelUI::Receptor, 470}, {NimbrelUI::Compressor, 435}};
    for (const auto& c : cases) {
        SCOPED_TRACE(letter(c.panel));
        OrvMappingBase* panel = panelOf(c.panel);
        ASSERT_EQ(panel->children(), 1);
        ::Fl_Group* frame = panel->child(0)->as_group();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->align(), FL_ALIGN_CENTER);
        EXPECT_EQ(frame->w(), 416);
        EXPECT_EQ(frame->h(), c.frameHeight);
        EXPECT_TRUE(frame->contains(panel->histogramDisplay()));
    }
}

TEST_F(SwitchTest, TabClickShowsThePanelThenAsksForToneMapping)
{
    // Faults caught: the signal emitted before the panel is shown, emitted twice, or not at all; the
    // other panels left visible.
    const struct {
        NimbrelUI::Panel tab;
        const char* shown;
    } cases[] = {{NimbrelUI::Receptor, "R"}, {NimbrelUI::Compressor, "C"}, {NimbrelUI::Simplex, "S"}};
    int expected = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        clickTab(c.tab);
        ++expected;
        EXPECT_EQ(ui().panel(), c.tab);
        EXPECT_EQ(ui().base(), panelOf(c.tab));
        EXPECT_EQ(shownPanels(), c.shown);
        EXPECT_EQ(tonemapSignals, expected);
        EXPECT_EQ(shownAtTonemap, c.shown);
        EXPECT_EQ(postprocessingSignals, 0);
    }
}

TEST_F(SwitchTest, SettersSelectWithoutSignals)
{
    // Faults caught: panel(p) emitting, an out-of-range value not falling back to Compressor, defaults()
    // keeping the active panel, ev_range() reaching a panel other than the active one.
    const struct {
        const char* what;
        NimbrelUI::Panel set;
        NimbrelUI::Panel expected;
    } cases[] = {{"Receptor", NimbrelUI::Receptor, NimbrelUI::Receptor},
                 {"Compressor", NimbrelUI::Compressor, NimbrelUI::Compressor},
                 {"Simplex", NimbrelUI::Simplex, NimbrelUI::Simplex},
                 {"out of range", static_cast<NimbrelUI::Panel>(7), NimbrelUI::Compressor}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui().panel(c.set);
        EXPECT_EQ(ui().panel(), c.expected);
        EXPECT_EQ(ui().base(), panelOf(c.expected));
        EXPECT_EQ(ui().histogramDisplay(), panelOf(c.expected)->histogramDisplay());
        EXPECT_EQ(shownPanels(), letter(c.expected));
    }
    ui().panel(NimbrelUI::Compressor);
    ui().defaults();
    EXPECT_EQ(ui().panel(), NimbrelUI::Simplex);
    EXPECT_EQ(shownPanels(), "S");
    EXPECT_EQ(signals(), 0);
}

TEST_F(SwitchTest, ReadsActiveThenEveryPanel)
{
    // Faults caught: a case-insensitive or kind-blind "Active", a wrong-kind "Active" that stops the
    // panels from loading, a "Nimbrel" of another kind read anyway, a signal emitted by loading.
    const struct {
        const char* what;
        bool nimbrelObject;
        Value active; // null: no "Active"
        NimbrelUI::Panel expected;
        bool loaded;
    } cases[] = {
        {"Compressor", true, Value("Compressor"), NimbrelUI::Compressor, true},
        {"Simplex", true, Value("Simplex"), NimbrelUI::Simplex, true},
        {"lower case", true, Value("receptor"), NimbrelUI::Receptor, true},
        {"no Active", true, Value(), NimbrelUI::Receptor, true},
        {"Active a number", true, Value(2), NimbrelUI::Receptor, true},
        {"Nimbrel not an object", false, Value("Compressor"), NimbrelUI::Receptor, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui().panel(NimbrelUI::Receptor);
        ui().simplex()->saturation(1.0);
        Object nimbrel;
        if (!c.active.is_null()) {
            nimbrel.push_back(Pair("Active", c.active));
        }
        Object& post =
            json_spirit::add_child_obj(json_spirit::add_child_obj(nimbrel, "Simplex"), "PostProcessing");
        post.push_back(Pair("Saturation", 1.5));
        Object root;
        if (c.nimbrelObject) {
            root.push_back(Pair("Nimbrel", nimbrel));
        } else {
            root.push_back(Pair("Nimbrel", json_spirit::Array{Value(nimbrel)}));
        }
        ui().readParams(root);
        EXPECT_EQ(ui().panel(), c.expected);
        EXPECT_EQ(shownPanels(), letter(c.expected));
        EXPECT_EQ(ui().simplex()->saturation(), c.loaded ? 1.5 : 1.0);
    }
    Object empty;
    ui().readParams(empty);
    EXPECT_EQ(ui().panel(), NimbrelUI::Receptor);
    EXPECT_EQ(signals(), 0);
}

TEST_F(SwitchTest, SavesActiveBeforeThePanelsAndReadsItBack)
{
    // Faults caught: "Active" written after the panels or with the wrong name, a panel's section
    // missing, the saved tree not selecting the same panel again.
    for (NimbrelUI::Panel p : {NimbrelUI::Receptor, NimbrelUI::Compressor, NimbrelUI::Simplex}) {
        SCOPED_TRACE(letter(p));
        ui().panel(p);
        Object root;
        ui().saveParams(root);
        ASSERT_EQ(root.size(), 1u);
        EXPECT_EQ(root[0].name_, "Nimbrel");
        const Object& nimbrel = root[0].value_.get_obj();
        std::vector<std::string> keys;
        for (const Pair& pair : nimbrel) {
            keys.push_back(pair.name_);
        }
        EXPECT_EQ(keys, (std::vector<std::string>{"Active", "Simplex", "Receptor", "Compressor"}));
        const char* names[] = {"Simplex", "Receptor", "Compressor"};
        EXPECT_EQ(nimbrel[0].value_.get_str(), names[p]);

        ui().panel(p == NimbrelUI::Simplex ? NimbrelUI::Receptor : NimbrelUI::Simplex);
        ui().readParams(root);
        EXPECT_EQ(ui().panel(), p);
    }
    EXPECT_EQ(signals(), 0);
}

/// The bytes of an image, so that NaN results compare too.
std::vector<unsigned char> bytesOf(const vigra::BasicImage<float>& image)
{
    std::vector<unsigned char> bytes(image.width() * image.height() * sizeof(float));
    std::memcpy(bytes.data(), image.data(), bytes.size());
    return bytes;
}

TEST_F(SwitchTest, ToneMapsWithTheVisiblePanel)
{
    // Faults caught: the dispatch (of the update entry or of the workers' const entry) taking a fixed
    // operator or the wrong page. The three operators give different images for the test pyramid, so
    // each result names its operator.
    ui().receptor()->logLuminanceMean(0.18);
    ui().receptor()->logLuminanceMax(40.0);
    ui().compressor()->contrastIntensityRange(0.25, 16.0);
    ui().compressor()->pyramidLevels(2);
    std::vector<std::vector<unsigned char>> results;
    for (NimbrelUI::Panel p : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
        SCOPED_TRACE(letter(p));
        ui().panel(p);
        testutil::Pyramid direct = testutil::previewPyramid();
        vigra::BasicImage<float> expected(9, 7, 0.0f);
        if (p == NimbrelUI::Simplex) {
            ui().simplex()->tonemapImage(expected, direct, true);
        } else if (p == NimbrelUI::Receptor) {
            ui().receptor()->tonemapImage(expected, direct, true);
        } else {
            ui().compressor()->tonemapImage(expected, direct, true);
        }
        testutil::Pyramid pyramid = testutil::previewPyramid();
        vigra::BasicImage<float> out(9, 7, 0.0f);
        ui().tonemapImage(out, pyramid, true);
        EXPECT_EQ(bytesOf(out), bytesOf(expected));
        const NimbrelUI& workers = ui();
        vigra::BasicImage<float> window(9, 7, 0.0f);
        workers.tonemapWindow(window, pyramid);
        EXPECT_EQ(bytesOf(window), bytesOf(expected));
        for (const auto& other : results) {
            EXPECT_NE(bytesOf(out), other);
        }
        results.push_back(bytesOf(out));
    }
}

TEST_F(SwitchTest, RelaysThePanelsSignals)
{
    // Faults caught: a relay missing or wired to the wrong signal of the switch.
    struct Relay {
        const char* what;
        sigc::signal<void>* source;
        int tonemap, postprocessing, margin;
    } const relays[] = {
        {"Simplex tone mapping", &ui().simplex()->sig_tonemapChanged, 1, 0, 0},
        {"Receptor tone mapping", &ui().receptor()->sig_tonemapChanged, 1, 0, 0},
        {"Compressor tone mapping", &ui().compressor()->sig_tonemapChanged, 1, 0, 0},
        {"Compressor margin", &ui().compressor()->sig_marginChanged, 0, 0, 1},
        {"Simplex post-processing", &ui().simplex()->sig_postprocessingChanged, 0, 1, 0},
        {"Receptor post-processing", &ui().receptor()->sig_postprocessingChanged, 0, 1, 0},
        {"Compressor post-processing", &ui().compressor()->sig_postprocessingChanged, 0, 1, 0},
    };
    for (const Relay& r : relays) {
        SCOPED_TRACE(r.what);
        tonemapSignals = postprocessingSignals = marginSignals = 0;
        r.source->emit();
        EXPECT_EQ(tonemapSignals, r.tonemap);
        EXPECT_EQ(postprocessingSignals, r.postprocessing);
        EXPECT_EQ(marginSignals, r.margin);
    }
}

TEST_F(SwitchTest, EveryPanelsDefaultsAsksForToneMapping)
{
    // The panels' "Defaults" button is the second child of their frame (after the hidden divider).
    // Faults caught: a panel's button not reaching the switch's signal once it is shown.
    for (NimbrelUI::Panel p : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
        SCOPED_TRACE(letter(p));
        ui().panel(p);
        tonemapSignals = postprocessingSignals = 0;
        const ::Fl_Group* shell = panelOf(p)->child(0)->as_group();
        ASSERT_NE(shell, nullptr);
        const ::Fl_Widget* button = shell->child(1);
        ASSERT_STREQ(button->label(), "Defaults");
        frame.click(*button);
        EXPECT_EQ(tonemapSignals, 1);
        EXPECT_EQ(postprocessingSignals, 0);
    }
}

} // namespace
