// Tile borders of the final render must not show: on the sample photographs and on a synthesised
// high-contrast scene, every operator's output changes across a 300-pixel border no more than across
// the columns and rows beside it, and a 360-degree panorama's left and right edges join.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "displayFixture.h"

#include "host/ImageFile.h"
#include "operators/NimbrelUI.h"
#include "plugin/PluginMain.h"
#include "plugin/nimbrel_plugin.h"
#include "tests/plugin/controllerFixture.h"
#include "tests/plugin/renderFixture.h"
#include "toolkit/fltk/Fl_Double_Window.h"

namespace {

using controllertest::HostedDocument;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

const char* panelName(NimbrelUI::Panel panel)
{
    return panel == NimbrelUI::Simplex ? "Simplex" : panel == NimbrelUI::Receptor ? "Receptor" : "Compressor";
}

// The output's log2 luminance, from a rendered 32-bit document (0 to 1 linear).
std::vector<double> outputLuminance(const nimbrel::host::Document& d)
{
    std::vector<double> l(std::size_t(d.width) * std::size_t(d.height));
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            const double mean = (d.sample(0, x, y) + d.sample(1, x, y) + d.sample(2, x, y)) / 3.0;
            l[std::size_t(y) * std::size_t(d.width) + std::size_t(x)] = std::log2(std::max(mean, 1e-6));
        }
    }
    return l;
}

/// How much more the output changes across the tile borders than beside them: the mean absolute step
/// across every border column pair (299 | 300, 599 | 600, ...) and row pair, divided by the mean step
/// across the pairs one to the left and one to the right (above and below). About 1 without seams;
/// a seam of a tenth of the local contrast already gives about 1.1.
struct SeamMeasure {
    double across = 0.0;
    double beside = 0.0;
    double ratio() const { return beside > 0.0 ? across / beside : (across > 0.0 ? 1e9 : 1.0); }
};

SeamMeasure measureSeams(const std::vector<double>& l, int w, int h)
{
    auto at = [&](int x, int y) { return l[std::size_t(y) * std::size_t(w) + std::size_t(x)]; };
    SeamMeasure m;
    for (int b = 300; b + 1 < w; b += 300) {
        for (int y = 0; y < h; ++y) {
            m.across += std::abs(at(b, y) - at(b - 1, y));
            m.beside += 0.5 * (std::abs(at(b - 1, y) - at(b - 2, y)) + std::abs(at(b + 1, y) - at(b, y)));
        }
    }
    for (int b = 300; b + 1 < h; b += 300) {
        for (int x = 0; x < w; ++x) {
            m.across += std::abs(at(x, b) - at(x, b - 1));
            m.beside += 0.5 * (std::abs(at(x, b - 1) - at(x, b - 2)) + std::abs(at(x, b + 1) - at(x, b)));
        }
    }
    return m;
}

// Renders `source` (32-bit RGB) with `panel` and returns the output document.
nimbrel::host::Document render(const nimbrel::host::Document& source, NimbrelUI::Panel panel,
                               const std::string& preferences = "")
{
    if (preferences.empty()) {
        controllertest::removePreferences();
    } else {
        controllertest::writePreferences(preferences);
    }
    HostedDocument host(source.width, source.height, 32);
    for (int p = 0; p < 3; ++p) {
        host.document.planes[p] = source.planes[p];
    }
    nimbrel_plugin controller;
    controller.dialogWindow->hide(); // as on the silent path
    controller.init();
    rendertest::prepareForRender(controller, panel);
    DoFilter(&controller);
    EXPECT_EQ(host.result, kResultNoError);
    return host.document;
}

// A scene of about 30 EV: a dark room with a window, a lamp, fine texture and hard edges that cross
// the tile borders.
nimbrel::host::Document highContrastScene(int w, int h)
{
    nimbrel::host::Document d(w, h, 32);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            double ev = -12.0 + 3.0 * std::sin(x * 0.02) * std::cos(y * 0.017);
            if (x > w / 3 && x < w / 2 && y > h / 5 && y < h / 2) {
                ev = 10.0 + std::sin(x * 0.3); // the window
            }
            const double dx = x - 0.7 * w;
            const double dy = y - 0.6 * h;
            ev += 20.0 * std::exp(-(dx * dx + dy * dy) / 800.0); // the lamp
            ev += 0.5 * std::sin(x * 1.7 + y * 0.9);             // texture
            for (int p = 0; p < 3; ++p) {
                d.setSample(p, x, y, std::exp2(ev) * (0.8 + 0.15 * p));
            }
        }
    }
    return d;
}

class RenderSeams : public ::testing::Test {
protected:
    void SetUp() override { testutil::openDisplay(); }
};

// Faults: tiles solved without their margins or with their own statistics (a step at every border);
// tiles written one pixel off.
TEST_F(RenderSeams, TileBordersDoNotShow)
{
    struct Input {
        std::string name;
        nimbrel::host::Document document;
    };
    std::vector<Input> inputs;
    inputs.push_back({"synthetic", highContrastScene(kSanitized ? 650 : 1250, kSanitized ? 620 : 920)});
    const char* photographs[] = {"StillLife", "CandleGlass", "Desk", "Ocean", "GoldenGate"};
    for (const char* name : photographs) {
        if (kSanitized && std::string(name) != "Desk") {
            continue;
        }
        nimbrel::host::ImageFile file =
            nimbrel::host::readImageFile(std::string(NIMBREL_HDR_DATA_DIR) + "/" + name + ".exr");
        inputs.push_back({name, std::move(file.document)});
    }
    // Measured: 0.965 to 1.047 for every operator (the photographs' own content at the border columns
    // moves the ratio by a few per cent, the pixel-wise Simplex included). A seam of a tenth of the local
    // contrast adds about 0.1, so the bound is 1.10 absolute and 1.05 against the Simplex (which cannot
    // have seams) on the same input.
    for (const Input& input : inputs) {
        double simplexRatio = 0.0;
        for (NimbrelUI::Panel panel : {NimbrelUI::Simplex, NimbrelUI::Receptor, NimbrelUI::Compressor}) {
            const nimbrel::host::Document out = render(input.document, panel);
            const SeamMeasure m = measureSeams(outputLuminance(out), out.width, out.height);
            std::printf("seams %-11s %-10s across %.4f beside %.4f ratio %.4f\n", input.name.c_str(),
                        panelName(panel), m.across, m.beside, m.ratio());
            EXPECT_LE(m.ratio(), 1.10) << input.name << " " << panelName(panel);
            if (panel == NimbrelUI::Simplex) {
                simplexRatio = m.ratio();
            } else {
                EXPECT_LE(m.ratio(), simplexRatio * 1.05) << input.name << " " << panelName(panel);
            }
        }
    }
}

// A latitude-longitude scene whose content is periodic in x, so its own edges join.
nimbrel::host::Document panoramaScene(int w)
{
    const int h = w / 2;
    nimbrel::host::Document scene(w, h, 32);
    const double pi = 3.14159265358979323846;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double a = 2.0 * pi * x / w;
            const double ev = 6.0 * std::sin(a) + 4.0 * std::cos(3.0 * a) * std::sin(pi * y / h) +
                              (y < h / 4 ? 8.0 : 0.0) + std::sin(7.0 * a + y * 0.2);
            for (int p = 0; p < 3; ++p) {
                scene.setSample(p, x, y, std::exp2(ev) * (0.9 + 0.1 * p));
            }
        }
    }
    return scene;
}

// The step across the panorama's wrap (last column to first) against the steps beside it, and the
// seam measure of its tile borders, for the Compressor rendered with the options of `prefs`.
struct PanoramaJoin {
    double wrap = 0.0;
    double borders = 0.0;
};

PanoramaJoin measureJoin(const nimbrel::host::Document& scene, const std::string& options)
{
    const std::string prefs = "{\"load\": 1, " + options + ", \"Nimbrel\": {\"Active\": \"Compressor\"}}";
    const nimbrel::host::Document out = render(scene, NimbrelUI::Compressor, prefs);
    const std::vector<double> l = outputLuminance(out);
    const int w = out.width;
    auto at = [&](int x, int y) { return l[std::size_t(y) * std::size_t(w) + std::size_t(x)]; };
    double acrossEdge = 0.0;
    double besideEdge = 0.0;
    for (int y = 0; y < out.height; ++y) {
        acrossEdge += std::abs(at(0, y) - at(w - 1, y));
        besideEdge += 0.5 * (std::abs(at(1, y) - at(0, y)) + std::abs(at(w - 1, y) - at(w - 2, y)));
    }
    PanoramaJoin join;
    join.wrap = acrossEdge / besideEdge;
    join.borders = measureSeams(l, w, out.height).ratio();
    std::printf("panorama %s: wrap ratio %.4f, tile borders %.4f\n", options.c_str(), join.wrap,
                join.borders);
    return join;
}

// Faults: the panorama options not reaching the tiles (edges rendered apart), or the poles of the
// navigator pass not shared by the tiles. Measured on 1280 x 640 (five tiles across): wrap 0.96 to 1.11,
// tile borders 0.99 to 1.01.
TEST_F(RenderSeams, APanoramaWithPolesJoinsItsLeftAndRightEdges)
{
    const nimbrel::host::Document scene = panoramaScene(kSanitized ? 640 : 1280);
    for (const char* options :
         {"\"360 Pano\": 1, \"Zenith\": 1, \"Nadir\": 0", "\"360 Pano\": 1, \"Zenith\": 0, \"Nadir\": 1",
          "\"360 Pano\": 1, \"Zenith\": 1, \"Nadir\": 1"}) {
        const PanoramaJoin join = measureJoin(scene, options);
        EXPECT_LE(join.wrap, 1.3) << options;
        EXPECT_LE(join.borders, 1.10) << options;
    }
}

// Faults: a panorama without poles solved on strips that do not close on themselves (its edges end on
// different values, a step at the wrap), or on coarse levels whose extent depends on the tile (a step at
// every tile border). Measured before the mend on 600 x 300 and 1280 x 640: wrap 1.59 and 2.76, column
// borders 1.59 and 1.15 (with the rows' borders the measure below gave 1.03 at 1280 x 640); after it wrap
// 0.99 to 1.00 and tile borders 1.00, as without the option (column borders 0.99).
TEST_F(RenderSeams, APanoramaWithoutPolesJoinsItsLeftAndRightEdges)
{
    for (int width : {600, kSanitized ? 640 : 1280}) {
        const nimbrel::host::Document scene = panoramaScene(width);
        const PanoramaJoin join = measureJoin(scene, "\"360 Pano\": 1, \"Zenith\": 0, \"Nadir\": 0");
        EXPECT_LE(join.wrap, 1.3) << width;
        EXPECT_LE(join.borders, 1.10) << width;
    }
}

} // namespace
