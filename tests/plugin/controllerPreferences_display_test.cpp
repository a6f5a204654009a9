// The controller's set-up and its preferences file: what a saved file restores, what a damaged one
// leaves alone, and that saving never destroys the file it replaces.

#include <signal.h>
#include <sys/resource.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include "displayFixture.h"
#include "json_spirit_reader.h"
#include "json_spirit_value.h"

#include "operators/NimbrelUI.h"
#include "operators/OrvMappingBase.h"
#include "operators/compressorMappingUI.h"
#include "operators/receptorMappingUI.h"
#include "plugin/nimbrel_plugin.h"
#include "tests/plugin/controllerFixture.h"
#include "toolkit/fltk/Fl_Double_Window.h"
#include "toolkit/fltk/Fl_Light_Button.h"
#include "toolkit/fltk/Fl_Slider.h"

namespace {

using controllertest::HostedDocument;

// Each test starts with no preferences file and an empty alert list. The document is a member, so
// it exists before SetUp() and outlives the controllers made in the test body.
class ControllerPreferences : public ::testing::Test {
protected:
    void SetUp() override
    {
        testutil::openDisplay();
        controllertest::removePreferences();
        alerts.clear();
        // The handler captures nothing, so it can only reach a static list. That list outlives the
        // test, hence the clear() just before.
        nimbrel_plugin::alert = [](const char* message) { alerts.emplace_back(message); };
    }

    // A controller set up on a small document, as a Start does.
    std::unique_ptr<nimbrel_plugin> makeController()
    {
        // A controller takes its settings from the file as it stands at this moment, so a test
        // writes the file first and then calls this.
        auto controller = std::make_unique<nimbrel_plugin>();
        controller->init();
        return controller;
    }

    HostedDocument host{40, 30, 16};
    static std::vector<std::string> alerts;
};

std::vector<std::string> ControllerPreferences::alerts;

// A copy of the restored settings by value, so it can still be compared once its controller is
// gone.
struct Dialog {
    int load;
    int x, y, w, h;
    double scale;
    NimbrelUI::Panel panel;
};

Dialog dialogOf(const nimbrel_plugin& c)
{
    // The values go in by position, in the field order load, x, y, w, h, scale, panel. Two swapped
    // ints would compile without a word.
    return {c.loadButton->value(), c.dialogWindow->x(),      c.dialogWindow->y(),      c.dialogWindow->w(),
            c.dialogWindow->h(),   c.scaleValuator->value(), c.operatorSwitch->panel()};
}

// What a file restores: each present key of the right kind, and only while "Load" is on.
TEST_F(ControllerPreferences, SavedKeysOfTheRightKindAreRestored)
{
    // The controller lives only for this statement. The table below writes 1000, 665 and 1.0 as
    // plain numbers, so the ASSERTs pin them first; the position has no fixed number and is taken
    // from here.
    const Dialog defaults = dialogOf(*makeController());
    ASSERT_EQ(defaults.load, 1);
    ASSERT_EQ(defaults.w, 1000);
    ASSERT_EQ(defaults.h, 665);
    ASSERT_EQ(defaults.scale, 1.0);
    ASSERT_EQ(defaults.panel, NimbrelUI::Compressor);

    struct Case {
        const char* what;
        const char* file;
        Dialog expected;
    };
    // A file without "load" counts as on, as the position row shows: it expects load 1 with x 7
    // and y 9. Kinds are strict, so the integer 2 leaves the zoom at 1.0 while the real 3.0 is
    // applied. A size of 300 by 200 comes up as 1000 by 665.
    const Case cases[] = {
        {"load off alone keeps every default",
         R"({"load": 0})",
         {0, defaults.x, defaults.y, 1000, 665, 1.0, NimbrelUI::Compressor}},
        {"only the width",
         R"({"load": 1, "dialog_w": 1200})",
         {1, defaults.x, defaults.y, 1200, 665, 1.0, NimbrelUI::Compressor}},
        {"position and height",
         R"({"dialog_x": 7, "dialog_y": 9, "dialog_h": 700})",
         {1, 7, 9, 1000, 700, 1.0, NimbrelUI::Compressor}},
        {"an integer zoom is not a zoom",
         R"({"scale": 2})",
         {1, defaults.x, defaults.y, 1000, 665, 1.0, NimbrelUI::Compressor}},
        {"a real zoom",
         R"({"scale": 3.0})",
         {1, defaults.x, defaults.y, 1000, 665, 3.0, NimbrelUI::Compressor}},
        {"a zoom set by Fit beyond the slider's range",
         R"({"scale": 15.0})",
         {1, defaults.x, defaults.y, 1000, 665, 15.0, NimbrelUI::Compressor}},
        {"the active operator",
         R"({"Nimbrel": {"Active": "Receptor"}})",
         {1, defaults.x, defaults.y, 1000, 665, 1.0, NimbrelUI::Receptor}},
        {"with load off nothing else is read",
         R"({"load": 0, "dialog_w": 1200, "scale": 3.0, "Nimbrel": {"Active": "Simplex"}})",
         {0, defaults.x, defaults.y, 1000, 665, 1.0, NimbrelUI::Compressor}},
        {"a window smaller than the dialog's minimum",
         R"({"dialog_w": 300, "dialog_h": 200})",
         {1, defaults.x, defaults.y, 1000, 665, 1.0, NimbrelUI::Compressor}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        controllertest::writePreferences(k.file);
        const auto controller = makeController();
        const Dialog got = dialogOf(*controller);
        EXPECT_EQ(got.load, k.expected.load);
        EXPECT_EQ(got.x, k.expected.x);
        EXPECT_EQ(got.y, k.expected.y);
        EXPECT_EQ(got.w, k.expected.w);
        EXPECT_EQ(got.h, k.expected.h);
        EXPECT_EQ(got.scale, k.expected.scale);
        // The slider's range has to stretch to a restored zoom: for the 15.0 row its maximum must
        // be at least 15.
        EXPECT_GE(controller->scaleValuator->maximum(), got.scale);
        EXPECT_EQ(got.panel, k.expected.panel);
        EXPECT_EQ(controller->state, 1);
    }
}

// Well-formed JSON whose only oddity is its depth: nested(2) gives the "Receptor" key the value
// [[]]. The test expects Compressor although "Active" says Receptor, so such a file must be
// dropped as a whole and not applied in part.
std::string nested(int depth)
{
    return R"({"Nimbrel": {"Active": "Receptor", "Receptor": )" + std::string(depth, '[') +
           std::string(depth, ']') + "}}";
}

// A damaged file never stops a run: the defaults (or the sound keys) and a dialog that opens.
TEST_F(ControllerPreferences, DamagedFilesGiveTheDefaults)
{
    // The length is given because the bytes include zeros; without it the string would end at the
    // first one, after 8 characters.
    const std::string garbage("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe{\"load\"", 24);
    struct Case {
        const char* what;
        std::string file;
        NimbrelUI::Panel panel;
    };
    // Size, zoom and panorama must come out the same for every row, so only the panel is listed.
    // The last row alone expects Receptor: its bad "dialog_w" must not take the sound "Nimbrel"
    // object down with it.
    const Case cases[] = {
        {"empty", "", NimbrelUI::Compressor},
        {"truncated", R"({"load": 1, "dialog_w": 12)", NimbrelUI::Compressor},
        {"binary garbage", garbage, NimbrelUI::Compressor},
        {"an array at the top", R"([{"load": 0}])", NimbrelUI::Compressor},
        {"a number at the top", "42", NimbrelUI::Compressor},
        {"every key of another kind",
         R"({"load": "0", "dialog_x": 1.5, "dialog_y": "3", "dialog_w": [1200], "dialog_h": {"h": 700},
             "scale": "2", "profile": 7, "360 Pano": "on", "Zenith": 1.0, "Nimbrel": [1, 2]})",
         NimbrelUI::Compressor},
        {"huge numbers",
         R"({"dialog_x": 99999999999999999999, "dialog_y": -9223372036854775808, "dialog_w": 4294968296,
             "dialog_h": 1e300, "scale": 1e308, "360 Pano": 18446744073709551615})",
         NimbrelUI::Compressor},
        {"a zoom below one and zero", R"({"scale": 0.0, "dialog_w": 0})", NimbrelUI::Compressor},
        {"not-a-number texts", R"({"scale": NaN, "dialog_w": Infinity})", NimbrelUI::Compressor},
        {"not-a-number strings", R"({"scale": "NaN", "dialog_w": "-Infinity"})", NimbrelUI::Compressor},
        {"deeply nested values", nested(100000), NimbrelUI::Compressor},
        {"sound keys beside damaged ones", R"({"dialog_w": "wide", "Nimbrel": {"Active": "Receptor"}})",
         NimbrelUI::Receptor},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        controllertest::writePreferences(k.file);
        const auto controller = makeController();
        const Dialog got = dialogOf(*controller);
        EXPECT_EQ(got.w, 1000);
        EXPECT_EQ(got.h, 665);
        EXPECT_EQ(got.scale, 1.0);
        EXPECT_EQ(got.panel, k.panel);
        EXPECT_EQ(controller->psImage.panorama(), 0);
        EXPECT_EQ(controller->state, 1);
        // The dialog opens.
        controller->dialogWindow->show();
        // Lets FLTK handle the pending window events before the window is asked whether it is up.
        Fl::check();
        EXPECT_TRUE(controller->dialogWindow->shown());
        controller->dialogWindow->hide();
    }
    // The last row's file is still there, so it is removed to check that no file at all also gives
    // the defaults, with "Load" on.
    controllertest::removePreferences();
    const auto controller = makeController();
    EXPECT_EQ(dialogOf(*controller).panel, NimbrelUI::Compressor);
    EXPECT_EQ(controller->loadButton->value(), 1);
}

// Everything the user set comes back in the next run, and a file written with "Load" off stays off.
TEST_F(ControllerPreferences, EverySettingSurvivesARoundTrip)
{
    {
        // Each block ends its controller before the next one starts, so settings can pass from run
        // to run only through the file. This first save gives the text that the defaults produce.
        const auto controller = makeController();
        controller->saveParams();
    }
    const std::string defaults = controllertest::readPreferences();
    ASSERT_NE(defaults, "<none>");

    {
        const auto controller = makeController();
        controller->operatorSwitch->panel(NimbrelUI::Receptor);
        controller->operatorSwitch->receptor()->compression(0.35);
        controller->operatorSwitch->receptor()->brightness(7.0);
        controller->operatorSwitch->receptor()->saturation(1.4);
        controller->operatorSwitch->compressor()->compression(8.0);
        controller->operatorSwitch->compressor()->contrast(4.0);
        controller->operatorSwitch->compressor()->smoothing(3.0);
        controller->operatorSwitch->compressor()->contrastExpand(0);
        controller->psImage.panorama(1);
        controller->psImage.nadir(1);
        controller->scaleValuator->value(4.0);
        // The size has to be above the 1000 by 665 minimum, or the next run would raise it and the
        // round trip would not match.
        controller->dialogWindow->resize(30, 40, 1111, 777);
        controller->saveParams();
    }
    const std::string changed = controllertest::readPreferences();
    // Without this, a save that ignored the settings would still pass the comparison of texts
    // further down.
    EXPECT_NE(changed, defaults);
    {
        const auto controller = makeController();
        EXPECT_EQ(controller->operatorSwitch->panel(), NimbrelUI::Receptor);
        EXPECT_EQ(controller->operatorSwitch->receptor()->brightness(), 7.0);
        EXPECT_EQ(controller->operatorSwitch->compressor()->compression(), 8.0);
        EXPECT_EQ(controller->psImage.panorama(), 1);
        EXPECT_EQ(controller->psImage.nadir(), 1);
        EXPECT_EQ(controller->scaleValuator->value(), 4.0);
        EXPECT_EQ(controller->dialogWindow->w(), 1111);
        // What the next run writes is what it read.
        controller->saveParams();
        // Comparing the whole text also covers settings with no check of their own above, such as
        // the saturation of 1.4: one that is saved but not read back would be written at its
        // default.
        EXPECT_EQ(controllertest::readPreferences(), changed);

        controller->loadButton->value(0);
        controller->saveParams();
    }
    {
        // The previous run ended with Receptor and a width of 1111, yet with "Load" off this one
        // must show Compressor and 1000. It then saves again, so the run after it proves that the
        // 0 itself is carried on and does not fall back to 1.
        const auto controller = makeController();
        EXPECT_EQ(controller->loadButton->value(), 0);
        EXPECT_EQ(controller->operatorSwitch->panel(), NimbrelUI::Compressor);
        EXPECT_EQ(controller->dialogWindow->w(), 1000);
        controller->saveParams();
    }
    const auto controller = makeController();
    EXPECT_EQ(controller->loadButton->value(), 0);
    EXPECT_TRUE(alerts.empty());
}

// Mutations of a sound file (flipped bits, cuts, repeats, tokens of other kinds) through the whole
// read-then-apply path: every run starts, ends ready with a sane dialog, and writes a sound file.
TEST_F(ControllerPreferences, RandomlyDamagedFilesNeverStopARun)
{
    {
        const auto controller = makeController();
        controller->operatorSwitch->panel(NimbrelUI::Simplex);
        controller->psImage.panorama(1);
        controller->scaleValuator->value(3.0);
        controller->saveParams();
    }
    const std::string seed = controllertest::readPreferences();
    // Valid values of each JSON kind, the largest signed 64-bit integer, 2 to the power 64, which
    // fits no 64-bit integer, and a lone comma that breaks the syntax.
    const char* const tokens[] = {"1",
                                  "-1",
                                  "0",
                                  "2.5",
                                  "1e308",
                                  "\"x\"",
                                  "[]",
                                  "{}",
                                  "null",
                                  "true",
                                  "9223372036854775807",
                                  "18446744073709551616",
                                  "\"\\u0000\"",
                                  ","};
    // The standard fixes this generator's output for a given seed, and plain remainders are used
    // instead of library distributions, whose results may differ between libraries. The same edits
    // therefore come back on every run.
    std::mt19937 random(20270105);
    for (int run = 0; run < 400; ++run) {
        std::string file = seed;
        const int edits = 1 + int(random() % 4);
        // One to four edits. A cut at position 0 empties the file, and the loop must then stop,
        // since the next line would take a remainder by zero.
        for (int e = 0; e < edits && !file.empty(); ++e) {
            const std::size_t at = random() % file.size();
            switch (random() % 5) {
            case 0:
                file[at] = char(file[at] ^ (1 << (random() % 8)));
                break;
            case 1:
                file.resize(at);
                break;
            case 2:
                // Both this and substr() below stop at the end of the string, so a count of up to
                // 39 may reach past it. A count of 0 leaves the file as it is.
                file.erase(at, random() % 40);
                break;
            case 3:
                // substr() returns a separate copy, so the string is not inserted into itself
                // while it grows.
                file.insert(at, file.substr(at, random() % 40));
                break;
            default:
                file.insert(at, tokens[random() % (sizeof tokens / sizeof *tokens)]);
                break;
            }
        }
        // A failure prints the damaged text, and the break at the end of the loop keeps the report
        // to the first file that fails.
        SCOPED_TRACE(file);
        controllertest::writePreferences(file);
        const auto controller = makeController();
        EXPECT_EQ(controller->state, 1);
        // Only a lower bound, because an edit may leave a larger width that is perfectly valid.
        EXPECT_GE(controller->dialogWindow->w(), 1000);
        EXPECT_GE(controller->dialogWindow->h(), 665);
        const double scale = controller->scaleValuator->value();
        // NaN fails both halves, but infinity would pass the comparison, so isfinite() is needed
        // too.
        EXPECT_TRUE(std::isfinite(scale) && scale >= 1.0) << scale;
        controller->saveParams();
        // The saved file must parse as a JSON object again. The next pass overwrites it with a
        // fresh mutation of the seed, so damage does not pile up between runs.
        std::istringstream written(controllertest::readPreferences());
        json_spirit::Value root;
        EXPECT_TRUE(json_spirit::read(written, root) && root.type() == json_spirit::obj_type);
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_TRUE(alerts.empty());
}

// The path lives in the vendor folder of the toolkit's store and is cut to the buffer, never past it.
TEST_F(ControllerPreferences, PreferencesPathIsCutToTheBuffer)
{
    // The 8 spare bytes and the '#' filling show a write past the given size: the byte at index
    // size must still be '#'.
    char buffer[1024 + 8];
    std::memset(buffer, '#', sizeof buffer);
    getPrefsFile(buffer, 1024);
    EXPECT_EQ(std::string(buffer), controllertest::preferencesPath());

    const std::string full = controllertest::preferencesPath();
    // The size includes the terminating zero: 1 leaves an empty string, 2 the first character, 20
    // the first 19.
    for (int size : {1, 2, 20}) {
        SCOPED_TRACE(size);
        std::memset(buffer, '#', sizeof buffer);
        getPrefsFile(buffer, size);
        EXPECT_EQ(std::string(buffer), full.substr(0, std::size_t(size - 1)));
        EXPECT_EQ(buffer[size], '#');
    }

    // A home folder so deep that the path is longer than the buffer.
    const std::string home = std::getenv("HOME");
    // Folder names of 200 letters stay within the usual limit for one name, so the length comes
    // from depth. The loop ends at 1100 characters or more, past the 1024 of the buffer.
    std::string deep = home;
    while (deep.size() < 1100) {
        deep += "/" + std::string(200, 'd');
    }
    std::filesystem::create_directories(deep);
    ::setenv("HOME", deep.c_str(), 1);
    std::memset(buffer, '#', sizeof buffer);
    getPrefsFile(buffer, 1024);
    // Put together by hand from the deep folder, because HOME goes back to its old value next; the
    // later tests look for their file there.
    const std::string expected = deep + "/.fltk/nimbrel.org/nimbrel 3.0.1.prefs";
    ::setenv("HOME", home.c_str(), 1);
    EXPECT_EQ(std::strlen(buffer), 1023u);
    EXPECT_EQ(std::string(buffer), expected.substr(0, 1023));
    EXPECT_EQ(buffer[1024], '#');
}

// Names only, to spot a stray file left by a save. The iterator throws if the folder does not
// exist, so a file must have been written before the call.
std::vector<std::string> folderEntries()
{
    std::vector<std::string> names;
    const std::filesystem::path folder =
        std::filesystem::path(controllertest::preferencesPath()).parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// A write that fails half way (a full disk) or cannot replace the file shows the alert and leaves
// the old file as it was, with no stray file beside it.
TEST_F(ControllerPreferences, AFailedSaveKeepsTheOldFile)
{
    const std::string old = R"({"load": 1, "dialog_w": 1200})";
    controllertest::writePreferences(old);
    const auto controller = makeController();
    const std::vector<std::string> before = folderEntries();

    // A file-size limit makes the write fail after a few bytes, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process when the limit is passed. Ignored, it lets the write
    // return an error that saveParams() can report.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; an ordinary process could not raise the hard one again. The
    // old file has 29 bytes, so one cut at 16 would show in the comparison below.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    controller->saveParams();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    // Checked only once the limit and the handler are back: a failed ASSERT leaves the test at
    // once, and the limit holds for the whole process.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_NE(alerts[0].find(controllertest::preferencesPath()), std::string::npos);
    EXPECT_EQ(controllertest::readPreferences(), old);
    EXPECT_EQ(folderEntries(), before);

    // A folder in the file's place cannot be replaced.
    controllertest::removePreferences();
    // The inner folder keeps this one from being empty, so a plain remove() cannot clear it out of
    // the way either.
    std::filesystem::create_directories(std::filesystem::path(controllertest::preferencesPath()) / "inside");
    controller->saveParams();
    // The count runs on through the test: one alert from the failed write, a second from this
    // save, and no third from the sound save at the end.
    EXPECT_EQ(alerts.size(), 2u);
    EXPECT_TRUE(std::filesystem::is_directory(controllertest::preferencesPath()));
    std::filesystem::remove_all(controllertest::preferencesPath());

    // A sound save leaves only the file.
    controller->saveParams();
    EXPECT_EQ(alerts.size(), 2u);
    // The file was removed above, so the lists match only if this save created it again under the
    // same name and left nothing else.
    EXPECT_EQ(folderEntries(), before);
}

} // namespace
