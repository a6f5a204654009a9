#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <gtest/gtest.h>
#include <lcms2.h>

#include "displayFixture.h"
#include "json_spirit_value.h"
#include "pngWriter.h"

#include "image/OrvPSImage.h"
#include "image/ProfilesPaths.h"
#include "plugin/OrvPSImageUI.h"
#include "tests/compat/lcms/profileFixtures.h"
#include "toolkit/fltk/GetIndexByName.h"

namespace {

// An RGB matrix-shaper (sRGB primaries, gamma 2.2) with the tags 'rTRC', 'gTRC' and 'bTRC'.
cms::ProfileHandle rgbProfile()
{
    cmsCIExyY white;
    cmsWhitePointFromTemp(&white, 6504.0);
    const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    const cms::ToneCurveHandle curve(cmsBuildGamma(nullptr, 2.2));
    cmsToneCurve* const curves[3] = {curve.get(), curve.get(), curve.get()};
    return cms::ProfileHandle(cmsCreateRGBProfile(&white, &primaries, curves));
}

cms::ProfileHandle greyProfile()
{
    const cms::ToneCurveHandle curve(cmsBuildGamma(nullptr, 2.2));
    return cms::ProfileHandle(cmsCreateGrayProfile(cmsD50_xyY(), curve.get()));
}

// Writes `profile` to `path` with the description `text`.
void save(const cms::ProfileHandle& profile, const char* text, const std::string& path)
{
    const cms::MluHandle mlu(cmsMLUalloc(nullptr, 1));
    cmsMLUsetASCII(mlu.get(), "en", "US", text);
    cmsWriteTag(profile.get(), cmsSigProfileDescriptionTag, mlu.get());
    fixtures::writeBytes(path, fixtures::profileBytes(profile.get()));
}

// The profile list of this process: a display profile and a host profile folder in a temporary
// folder, and nothing from the system. Built before the first panel; the folder lives as long as the
// process.
struct ProfileFiles {
    fixtures::TempFolder root;
    std::string display = root / "display/alpha.icc";
    std::string folder = root / "host/Color/Profiles";
    std::string grey = folder + "/a-grey.icc";
    std::string alpha = folder + "/b-alpha.icc";
    std::string shared = folder + "/c-shared.icc";
    std::string lut = folder + "/d-lut.icc";
    std::string vendor = folder + "/e-vendor.icc";
    std::string broken = folder + "/f-broken.icc";
    std::string beta = folder + "/g-beta.ICM";
    std::string under = folder + "/h-under.icc";
    std::string noBlue = folder + "/i-noblue.icc";

    ProfileFiles()
    {
        testutil::openDisplay(); // before HOME moves: the display's authority may live there
        save(rgbProfile(), "Alpha RGB", display);
        save(greyProfile(), "Shared Name", grey);
        save(rgbProfile(), "Alpha RGB", alpha);
        save(rgbProfile(), "Shared Name", shared);
        save(fixtures::lutProfile(), "Lut RGB", lut);
        save(rgbProfile(), "Vendor/Wide", vendor);
        fixtures::writeBytes(broken, fixtures::Bytes{'x'});
        save(rgbProfile(), "Beta RGB", beta);
        save(rgbProfile(), "_Under RGB", under);
        cms::ProfileHandle withoutBlue = rgbProfile();
        cmsWriteTag(withoutBlue.get(), cmsSigBlueTRCTag, nullptr);
        save(withoutBlue, "No Blue RGB", noBlue);

        setenv("NIMBREL_DISPLAY_PROFILE", display.c_str(), 1);
        setenv("NIMBREL_HOST_DATA_DIR", (root / "host").c_str(), 1);
        setenv("XDG_DATA_DIRS", (root / "data").c_str(), 1);
        setenv("HOME", (root / "home").c_str(), 1);
        unsetenv("XDG_DATA_HOME");
        orv::ProfilesPaths::Instance();
    }
};

const ProfileFiles& files()
{
    static const ProfileFiles instance;
    return instance;
}

// The panel with the document image wired as the controller wires them, in its order.
class DocumentOptionsTest : public ::testing::Test {
protected:
    const ProfileFiles& f = files();
    ::Fl_Double_Window window{300, 70};
    OrvPSImageUI* panel = nullptr;
    OrvPSImage document;
    // What the panel sent and what the document announced.
    std::vector<std::string> panelEvents;
    std::vector<std::string> documentEvents;

    DocumentOptionsTest()
    {
        panel = new OrvPSImageUI(10, 10, 30, 16);
        window.end();
        fltk::Fl_Light_Button* const zenith = panel->zenithButton;
        fltk::Fl_Light_Button* const nadir = panel->nadirButton;
        using Flag = void (OrvPSImage::*)(char);
        using Path = void (OrvPSImage::*)(std::string);
        panel->panoramaButton->sig_value.connect(sigc::mem_fun(document, Flag(&OrvPSImage::panorama)));
        zenith->sig_value.connect(sigc::mem_fun(document, Flag(&OrvPSImage::zenith)));
        nadir->sig_value.connect(sigc::mem_fun(document, Flag(&OrvPSImage::nadir)));
        panel->sig_profile.connect(sigc::mem_fun(document, Path(&OrvPSImage::profile)));
        document.sig_panorama.connect(sigc::mem_fun(*panel, &OrvPSImageUI::panorama));
        document.sig_zenith.connect([zenith](char on) { zenith->value(on); });
        document.sig_nadir.connect([nadir](char on) { nadir->value(on); });
        document.sig_profile.connect(sigc::mem_fun(*panel, &OrvPSImageUI::profile));

        panel->sig_profile.connect([this](const std::string& p) { panelEvents.push_back("profile " + p); });
        const auto logButton = [this](fltk::Fl_Light_Button* button, const char* name) {
            button->sig_value.connect(
                [this, name](char on) { panelEvents.push_back(name + std::string(" ") + char('0' + on)); });
        };
        logButton(panel->panoramaButton, "panorama");
        logButton(zenith, "zenith");
        logButton(nadir, "nadir");
        document.sig_profile.connect(
            [this](const std::string& p) { documentEvents.push_back("profile " + p); });
        document.sig_panorama.connect(
            [this](char on) { documentEvents.push_back("panorama " + std::to_string(on)); });
        document.sig_zenith.connect(
            [this](char on) { documentEvents.push_back("zenith " + std::to_string(on)); });
        document.sig_nadir.connect(
            [this](char on) { documentEvents.push_back("nadir " + std::to_string(on)); });
    }

    // A press and release inside the button, as the user clicks it.
    static void click(fltk::Fl_Light_Button* button)
    {
        Fl::e_x = button->x() + 3;
        Fl::e_y = button->y() + 3;
        button->handle(FL_PUSH);
        button->handle(FL_RELEASE);
    }

    // The user picks the item with label path `path` from the pull-down.
    void pick(const char* path)
    {
        const int index = fltk::GetIndexByName(panel->profileChoice, path);
        ASSERT_GE(index, 0) << path;
        panel->profileChoice->picked(panel->profileChoice->menu() + index);
    }

    int selected() const
    {
        const Fl_Menu_Item* item = panel->profileChoice->mvalue();
        return item ? int(item - panel->profileChoice->menu()) : -1;
    }
};

// Faults caught: grey, lut-based or incomplete RGB profiles offered, unreadable files offered or
// stopping the list, the list's order lost, equal descriptions listed twice, the menu rules not applied.
TEST_F(DocumentOptionsTest, OffersRgbMatrixShapersByDescriptionInListOrder)
{
    struct Item {
        const char* label; // null: an end marker
        bool title;
    };
    const Item expected[] = {{"Alpha RGB", false}, {"Shared Name", false}, {"Vendor", true},
                             {"Wide", false},      {nullptr, false},       {"Beta RGB", false},
                             {"Under RGB", false}};
    const int n = int(sizeof expected / sizeof expected[0]);
    const Fl_Menu_Item* items = panel->profileChoice->menu();
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(panel->profileChoice->size(), n + 1);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        if (expected[i].label) {
            ASSERT_NE(items[i].label(), nullptr);
            EXPECT_STREQ(items[i].label(), expected[i].label);
        } else {
            EXPECT_EQ(items[i].label(), nullptr);
        }
        EXPECT_EQ(items[i].submenu() != 0, expected[i].title);
    }
}

// Each item maps back to the first offered path of its description. Faults caught: the walk stopping
// at a profile that is not offered (the grey "Shared Name" sorts first and would become the input
// profile), comparing the item's own label with a description that holds "/" or a leading "_" (picking
// such an item would do nothing), the last path of a shared description instead of the first.
TEST_F(DocumentOptionsTest, PickingAnItemSetsTheDocumentsProfile)
{
    const struct {
        const char* item;
        std::string path;
    } cases[] = {
        {"Alpha RGB", f.display}, {"Shared Name", f.shared}, {"Vendor/Wide", f.vendor},
        {"Under RGB", f.under},   {"Beta RGB", f.beta},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        panelEvents.clear();
        documentEvents.clear();
        pick(c.item);
        EXPECT_EQ(document.profile(), c.path);
        EXPECT_EQ(panelEvents, (std::vector<std::string>{"profile " + c.path}));
        EXPECT_EQ(documentEvents, (std::vector<std::string>{"profile " + c.path}));
        EXPECT_EQ(selected(), fltk::GetIndexByName(panel->profileChoice, c.item));
    }
}

// Indexes that name no item emit nothing (a stray index must not set some profile).
TEST_F(DocumentOptionsTest, IndexesOfNoItemEmitNothing)
{
    for (int index : {-1, 2, 4, 7, 8, 1000}) {
        SCOPED_TRACE(index);
        panel->profileCB(index);
    }
    EXPECT_TRUE(panelEvents.empty());
}

// The document's profile shows as its item; a profile without an item leaves the choice without a
// selection, and a file that does not open as a profile leaves the selection as it was (the display
// transform keeps the profile in effect). Faults caught: the previous selection kept for a profile
// without an item (the panel would show a profile the document does not use), the selection cleared for
// a file that does not open (the panel would show none while the old one is used), the description's
// menu rules not applied in the lookup.
TEST_F(DocumentOptionsTest, TheDocumentsProfileSelectsItsItem)
{
    const struct {
        const char* what;
        std::string path;
        const char* item; // null: no selection
    } cases[] = {
        {"display profile", f.display, "Alpha RGB"},
        {"same description elsewhere", f.alpha, "Alpha RGB"},
        {"submenu item", f.vendor, "Vendor/Wide"},
        {"leading underscore", f.under, "Under RGB"},
        {"a grey profile of a listed description", f.grey, "Shared Name"},
        {"description not listed", f.lut, nullptr},
        {"not a profile", f.broken, "Beta RGB"},
        {"missing file", f.root / "missing.icc", "Beta RGB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panel->profileChoice->value(fltk::GetIndexByName(panel->profileChoice, "Beta RGB"));
        document.profile(c.path);
        EXPECT_EQ(selected(), c.item ? fltk::GetIndexByName(panel->profileChoice, c.item) : -1);
    }
    EXPECT_TRUE(panelEvents.empty());
}

// Clicks reach the document; the document's answer updates the panel without a second round.
// Faults caught: a switch not reaching its flag, the pole switches left active without the panorama,
// their values cleared when it goes off, a setter that emits (each click would be sent twice).
TEST_F(DocumentOptionsTest, SwitchesSetTheDocumentsOptions)
{
    const struct {
        const char* what;
        fltk::Fl_Light_Button* OrvPSImageUI::*button;
        char panorama, zenith, nadir;
        int border;
    } steps[] = {
        {"panorama on", &OrvPSImageUI::panoramaButton, 1, 0, 0, 0},
        {"zenith on", &OrvPSImageUI::zenithButton, 1, 1, 0, 1},
        {"nadir on", &OrvPSImageUI::nadirButton, 1, 1, 1, 3},
        {"panorama off", &OrvPSImageUI::panoramaButton, 0, 1, 1, 0},
        {"panorama on again", &OrvPSImageUI::panoramaButton, 1, 1, 1, 3},
        {"zenith off", &OrvPSImageUI::zenithButton, 1, 0, 1, 2},
    };
    document.defaults();
    EXPECT_FALSE(panel->zenithButton->active());
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        panelEvents.clear();
        documentEvents.clear();
        click(panel->*s.button);
        EXPECT_EQ(panelEvents.size(), 1u);
        EXPECT_EQ(documentEvents.size(), 1u);
        EXPECT_EQ(document.panorama(), s.panorama);
        EXPECT_EQ(document.zenith(), s.zenith);
        EXPECT_EQ(document.nadir(), s.nadir);
        EXPECT_EQ(int(document.border()), s.border);
        EXPECT_EQ(panel->panoramaButton->value(), s.panorama);
        EXPECT_EQ(panel->zenithButton->value(), s.zenith);
        EXPECT_EQ(panel->nadirButton->value(), s.nadir);
        EXPECT_EQ(panel->zenithButton->active() != 0, s.panorama != 0);
        EXPECT_EQ(panel->nadirButton->active() != 0, s.panorama != 0);
    }
}

// Setters, defaults and loading update the panel and the panel sends nothing back. Faults caught:
// the panel re-emitting what it was told (the document would re-read the image on every load), the
// panel missing an update.
TEST_F(DocumentOptionsTest, SettersDefaultsAndLoadingEmitNothingFromThePanel)
{
    document.panorama(1);
    document.zenith(1);
    document.nadir(1);
    document.profile(f.vendor);
    EXPECT_EQ(panel->nadirButton->value(), 1);
    EXPECT_EQ(selected(), fltk::GetIndexByName(panel->profileChoice, "Vendor/Wide"));

    document.defaults();
    EXPECT_EQ(panel->panoramaButton->value(), 0);
    EXPECT_EQ(panel->zenithButton->value(), 0);
    EXPECT_FALSE(panel->nadirButton->active());
    EXPECT_EQ(selected(), fltk::GetIndexByName(panel->profileChoice, "Alpha RGB"));

    json_spirit::Object params;
    params.emplace_back("profile", json_spirit::Value(f.beta));
    params.emplace_back("360 Pano", json_spirit::Value(1));
    params.emplace_back("Zenith", json_spirit::Value(0));
    params.emplace_back("Nadir", json_spirit::Value(1));
    documentEvents.clear();
    document.readParams(params);
    EXPECT_EQ(documentEvents,
              (std::vector<std::string>{"profile " + f.beta, "panorama 1", "zenith 0", "nadir 1"}));
    EXPECT_EQ(panel->panoramaButton->value(), 1);
    EXPECT_EQ(panel->zenithButton->value(), 0);
    EXPECT_EQ(panel->nadirButton->value(), 1);
    EXPECT_TRUE(panel->nadirButton->active());
    EXPECT_EQ(selected(), fltk::GetIndexByName(panel->profileChoice, "Beta RGB"));
    EXPECT_TRUE(panelEvents.empty());
}

int fittedWidth(const char* label)
{
    return 12 + testutil::labelWidth(label, FL_HELVETICA, 12) + 2 * Fl::box_dx(FL_UP_BOX) + 6;
}

// The choice on top, the switches in a row 5 pixels below, fitted to their labels with 5 pixels
// between them, whatever the panel was built with. Faults caught: the widths given at construction
// kept, the row not packed, the panel not laid out at once, the pole switches active while the
// panorama switch is off.
TEST_F(DocumentOptionsTest, LaysOutTheChoiceAboveTheSwitchRow)
{
    const OrvPSImageUI built(10, 149, 30, 16);
    const int wp = fittedWidth("360 Panorama");
    const int wz = fittedWidth("Zenith");
    const int wn = fittedWidth("Nadir");
    const struct {
        const char* what;
        const ::Fl_Widget* widget;
        int x, y, w, h;
    } cases[] = {
        {"panel", &built, 10, 149, std::max(215, wp + wz + wn + 10), 45},
        {"choice", built.profileChoice, 10, 149, 215, 20},
        {"360 Panorama", built.panoramaButton, 10, 174, wp, 20},
        {"Zenith", built.zenithButton, 15 + wp, 174, wz, 20},
        {"Nadir", built.nadirButton, 20 + wp + wz, 174, wn, 20},
    };
    EXPECT_FALSE(built.zenithButton->active());
    EXPECT_FALSE(built.nadirButton->active());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.widget->x(), c.x);
        EXPECT_EQ(c.widget->y(), c.y);
        EXPECT_EQ(c.widget->w(), c.w);
        EXPECT_EQ(c.widget->h(), c.h);
    }
}

// The panel as the user sees it, written next to the test program. Faults caught: the light not green.
TEST_F(DocumentOptionsTest, ScreenshotOfThePanel)
{
    document.panorama(1);
    document.zenith(1);
    document.profile(f.vendor);
    testutil::showAndWait(window);
    std::unique_ptr<unsigned char[]> pixels(testutil::readWindow(window));
    const std::string path = std::string(NIMBREL_SCREENSHOT_DIR) + "/document-options.png";
    EXPECT_TRUE(testutil::writePng(path, pixels.get(), window.w(), window.h())) << path;
    const auto greenPixels = [&](const ::Fl_Widget* w) {
        int count = 0;
        for (int y = w->y(); y < w->y() + w->h(); ++y) {
            for (int x = w->x(); x < w->x() + w->w(); ++x) {
                const unsigned char* p = pixels.get() + (y * window.w() + x) * 3;
                count += p[1] > 200 && p[0] < 80 && p[2] < 80;
            }
        }
        return count;
    };
    EXPECT_GT(greenPixels(panel->panoramaButton), 0);
    EXPECT_GT(greenPixels(panel->zenithButton), 0);
    EXPECT_EQ(greenPixels(panel->nadirButton), 0);
}

} // namespace
