// The main job end to end: nimbrel-host --silent renders the sample photographs, converted to 8-bit,
// 16-bit and float inputs, with each operator chosen through the preferences file, and each panorama
// option once. The output must be written at the input's depth with a plausible picture in it; PNG
// renders of every result go to the build tree (render-artifacts/) for a person to look at.
// Also: the same bits from a team of one and a team of fifteen, Cancel in the progress window leaving
// no output, and the terminal progress bar following the tiles.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Document.h"
#include "host/ImageFile.h"
#include "tests/plugin/hostProcess.h"

namespace {

namespace fs = std::filesystem;
using nimbrel::host::Document;
using nimbrel::host::ImageFile;

using hosttest::kSanitized;

// Every run gets this long; a run that hangs (a team waiting for members it does not have) fails.
constexpr double kRunTimeout = kSanitized ? 600.0 : 120.0;

fs::path artifactDir()
{
    const fs::path dir = fs::path(NIMBREL_ARTIFACT_DIR) / "render-artifacts";
    fs::create_directories(dir);
    return dir;
}

// A private home with a preferences file choosing the operator and the document options.
using Home = hosttest::PrivateHome;
using hosttest::operatorPreferences;

hosttest::ProcessResult renderFile(const Home& home, const fs::path& input, const fs::path& output,
                                   std::vector<std::string> environment = {},
                                   std::vector<std::string> extra = {})
{
    std::vector<std::string> argv = {NIMBREL_HOST_PATH, "--silent", "--plugin", NIMBREL_PLUGIN_PATH};
    argv.insert(argv.end(), extra.begin(), extra.end());
    argv.push_back(input.string());
    argv.push_back(output.string());
    std::vector<std::string> env = home.environment();
    env.insert(env.end(), environment.begin(), environment.end());
    return hosttest::runProcess(argv, env, kRunTimeout);
}

// An HDR photograph as an 8- or 16-bit document: exposed so that its brightest 0.5 % clip, then
// encoded with a 1/2.2 power, as a camera's picture would be.
Document encoded(const Document& hdr, int depth)
{
    std::vector<float> peaks;
    peaks.reserve(std::size_t(hdr.width) * std::size_t(hdr.height));
    for (int y = 0; y < hdr.height; ++y) {
        for (int x = 0; x < hdr.width; ++x) {
            peaks.push_back(float(std::max({hdr.sample(0, x, y), hdr.sample(1, x, y), hdr.sample(2, x, y)})));
        }
    }
    const std::size_t at = peaks.size() * 995 / 1000;
    std::nth_element(peaks.begin(), peaks.begin() + std::ptrdiff_t(at), peaks.end());
    const double scale = 1.0 / std::max(double(peaks[at]), 1e-30);
    const double top = depth == 8 ? 255.0 : 32768.0;
    Document d(hdr.width, hdr.height, depth);
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < hdr.height; ++y) {
            for (int x = 0; x < hdr.width; ++x) {
                const double v = std::clamp(hdr.sample(p, x, y) * scale, 0.0, 1.0);
                d.setSample(p, x, y, std::pow(v, 1.0 / 2.2) * top);
            }
        }
    }
    return d;
}

void writeFile(const fs::path& path, Document document, nimbrel::host::FileFormat format)
{
    ImageFile file;
    file.document = std::move(document);
    file.format = format;
    nimbrel::host::writeImageFile(path.string(), file);
}

/// What a rendered picture looks like, on an 8-bit display scale (float outputs encoded with a 1/2.2
/// power first): the share of pixels at black and at white, the mean, and how many of the 256 levels
/// its luminance takes.
struct Picture {
    int depth = 0;
    bool finite = true;
    double low = 0.0, high = 0.0; // float samples' range
    double black = 0.0, white = 0.0, mean = 0.0;
    int levels = 0;
};

// Writes an 8-bit display picture (`value` gives 0 to 1 per plane and pixel) as a PNG at most
// `largest` pixels wide, each pixel the mean of a square of the original.
void writeThumbnail(const fs::path& png, int width, int height,
                    const std::function<double(int, int, int)>& value, int largest = 600)
{
    const int f = (width + largest - 1) / largest;
    const int w = width / f;
    const int h = height / f;
    Document view(w, h, 8);
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                double sum = 0.0;
                for (int j = 0; j < f; ++j) {
                    for (int i = 0; i < f; ++i) {
                        sum += value(p, x * f + i, y * f + j);
                    }
                }
                view.setSample(p, x, y, sum / (f * f) * 255.0);
            }
        }
    }
    writeFile(png, std::move(view), nimbrel::host::FileFormat::Png);
}

// The display value of a sample of a rendered document: 8- and 16-bit samples are encoded already,
// float ones are linear and get a 1/2.2 power.
double displayValue(const Document& d, int p, int x, int y)
{
    const double top = d.depth == 8 ? 255.0 : d.depth == 16 ? 32768.0 : 1.0;
    const double v = std::clamp(d.sample(p, x, y) / top, 0.0, 1.0);
    return d.depth == 32 ? std::pow(v, 1.0 / 2.2) : v;
}

Picture inspect(const fs::path& path, const fs::path& png, int largest = 600)
{
    const ImageFile file = nimbrel::host::readImageFile(path.string());
    const Document& d = file.document;
    Picture pic;
    pic.depth = d.depth;
    pic.low = 1e300;
    pic.high = -1e300;
    std::vector<int> histogram(256, 0);
    double sum = 0.0;
    for (int y = 0; y < d.height; ++y) {
        for (int x = 0; x < d.width; ++x) {
            double luminance = 0.0;
            for (int p = 0; p < 3; ++p) {
                const double s = d.sample(p, x, y);
                pic.finite = pic.finite && std::isfinite(s);
                pic.low = std::min(pic.low, s);
                pic.high = std::max(pic.high, s);
                luminance += displayValue(d, p, x, y) / 3.0;
            }
            const int level = std::clamp(int(luminance * 255.0 + 0.5), 0, 255);
            ++histogram[level];
            sum += luminance;
        }
    }
    const double n = double(d.width) * double(d.height);
    pic.black = histogram[0] / n;
    pic.white = histogram[255] / n;
    pic.mean = sum / n;
    pic.levels = int(std::count_if(histogram.begin(), histogram.end(), [](int c) { return c > 0; }));
    writeThumbnail(
        png, d.width, d.height, [&d](int p, int x, int y) { return displayValue(d, p, x, y); }, largest);
    return pic;
}

void expectPlausible(const Picture& pic, int depth, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(pic.depth, depth);
    EXPECT_TRUE(pic.finite);
    if (depth == 32) {
        EXPECT_GE(pic.low, 0.0);
        EXPECT_LE(pic.high, 1.0);
    }
    EXPECT_LT(pic.black, 0.25);
    EXPECT_LT(pic.white, 0.25);
    EXPECT_GT(pic.mean, 0.08);
    EXPECT_LT(pic.mean, 0.85);
    EXPECT_GE(pic.levels, 64);
}

class RenderPhotograph : public ::testing::TestWithParam<const char*> {};

// Faults: a depth written through the wrong conversion (black or white pictures, a float output
// beyond 1 or NaN), an operator or option from the preferences file not reaching the silent path,
// an output at another depth than the input's.
TEST_P(RenderPhotograph, WritesAPlausiblePictureAtEveryDepthWithEveryOperator)
{
    const std::string name = GetParam();
    const fs::path exr = fs::path(NIMBREL_HDR_DATA_DIR) / (name + ".exr");
    const ImageFile hdr = nimbrel::host::readImageFile(exr.string());
    const Home home(name);
    const fs::path work = home.root / "work";
    fs::create_directories(work);
    struct Input {
        int depth;
        fs::path path;
    };
    const Input inputs[] = {{32, exr}, {16, work / "in16.tif"}, {8, work / "in8.tif"}};
    Document input8 = encoded(hdr.document, 8);
    writeThumbnail(artifactDir() / (name + "-input.png"), input8.width, input8.height,
                   [&input8](int p, int x, int y) { return input8.sample(p, x, y) / 255.0; });
    writeFile(inputs[1].path, encoded(hdr.document, 16), nimbrel::host::FileFormat::Tiff);
    writeFile(inputs[2].path, std::move(input8), nimbrel::host::FileFormat::Tiff);
    for (const Input& input : inputs) {
        for (const char* active : {"Simplex", "Receptor", "Compressor"}) {
            const std::string what = name + " " + std::to_string(input.depth) + "-bit " + active;
            home.preferences(operatorPreferences(active));
            const fs::path out = work / "out.tif";
            fs::remove(out);
            const hosttest::ProcessResult run = renderFile(home, input.path, out);
            ASSERT_EQ(run.exitStatus, 0) << what << "\n" << run.err;
            EXPECT_EQ(run.out.find("exception."), std::string::npos) << what;
            expectPlausible(inspect(out, artifactDir() / (name + "-" + std::to_string(input.depth) + "bit-" +
                                                          active + ".png")),
                            input.depth, what);
        }
    }
}

std::vector<const char*> photographs()
{
    if (kSanitized) {
        return {"Desk"};
    }
    return {"StillLife", "CandleGlass", "Desk", "Ocean", "GoldenGate"};
}

INSTANTIATE_TEST_SUITE_P(Samples, RenderPhotograph, ::testing::ValuesIn(photographs()));

// The README's main job: StillLife rendered with the default settings (no preferences file), float in,
// float TIFF out. Also leaves the README's two small pictures (the input, exposed and encoded as a
// camera would, and the result) in render-artifacts/.
TEST(RenderHost, TheMainJobRendersStillLifeWithTheDefaults)
{
    const Home home("mainjob");
    const fs::path exr = fs::path(NIMBREL_HDR_DATA_DIR) / "StillLife.exr";
    const fs::path out = home.root / "StillLife.tif";
    const hosttest::ProcessResult run = renderFile(home, exr, out);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    expectPlausible(inspect(out, artifactDir() / "readme-StillLife-result.png", 240), 32, "defaults");
    const Document input = encoded(nimbrel::host::readImageFile(exr.string()).document, 8);
    writeThumbnail(
        artifactDir() / "readme-StillLife-input.png", input.width, input.height,
        [&input](int p, int x, int y) { return input.sample(p, x, y) / 255.0; }, 240);
}

// Faults: a panorama option read but not applied by the silent path, or a render that fails with it.
TEST(RenderHost, RendersWithEachPanoramaOption)
{
    const Home home("panorama");
    const fs::path exr = fs::path(NIMBREL_HDR_DATA_DIR) / "GoldenGate.exr";
    const fs::path plain = home.root / "plain.tif";
    home.preferences(operatorPreferences("Compressor"));
    ASSERT_EQ(renderFile(home, exr, plain).exitStatus, 0);
    const ImageFile reference = nimbrel::host::readImageFile(plain.string());
    for (const char* options :
         {"\"360 Pano\": 1", "\"360 Pano\": 1, \"Zenith\": 1", "\"360 Pano\": 1, \"Nadir\": 1"}) {
        SCOPED_TRACE(options);
        home.preferences(operatorPreferences("Compressor", options));
        const fs::path out = home.root / "out.tif";
        const hosttest::ProcessResult run = renderFile(home, exr, out);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        std::string file = std::string("GoldenGate-panorama-") + options;
        file.erase(
            std::remove_if(file.begin(), file.end(), [](char c) { return !std::isalnum(c) && c != '-'; }),
            file.end());
        expectPlausible(inspect(out, artifactDir() / (file + ".png")), 32, options);
        const ImageFile result = nimbrel::host::readImageFile(out.string());
        EXPECT_NE(result.document.planes[1], reference.document.planes[1])
            << "the option changes the picture";
    }
}

// Faults: tiles depending on the thread that rendered them; a team of one waiting forever for
// workers (the timeout catches it).
TEST(RenderHost, OneThreadAndFifteenGiveTheSameBits)
{
    const Home home("threads");
    home.preferences(operatorPreferences("Compressor"));
    const fs::path exr = fs::path(NIMBREL_HDR_DATA_DIR) / (kSanitized ? "Desk.exr" : "StillLife.exr");
    const fs::path one = home.root / "one.tif";
    const fs::path fifteen = home.root / "fifteen.tif";
    const hosttest::ProcessResult a = renderFile(home, exr, one, {"OMP_THREAD_LIMIT=1"});
    ASSERT_FALSE(a.timedOut) << "a team of one hangs";
    ASSERT_EQ(a.exitStatus, 0) << a.err;
    const hosttest::ProcessResult b = renderFile(home, exr, fifteen, {"OMP_THREAD_LIMIT=15"});
    ASSERT_EQ(b.exitStatus, 0) << b.err;
    const ImageFile x = nimbrel::host::readImageFile(one.string());
    const ImageFile y = nimbrel::host::readImageFile(fifteen.string());
    ASSERT_EQ(x.document.depth, 32);
    for (int p = 0; p < 3; ++p) {
        EXPECT_TRUE(x.document.planes[p] == y.document.planes[p]) << "plane " << p;
    }
}

// Faults: a bar that jumps from 0 to 100 % (fed only at the end) or moves backwards.
TEST(RenderHost, TheTerminalProgressBarFollowsTheTiles)
{
    const Home home("progress");
    home.preferences(operatorPreferences("Receptor"));
    const fs::path exr = fs::path(NIMBREL_HDR_DATA_DIR) / "StillLife.exr";
    const hosttest::ProcessResult run = renderFile(home, exr, home.root / "out.tif", {}, {"--progress"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    std::vector<int> shown;
    const std::regex percent(R"(rendering \[[#-]*\] +([0-9]+)%)");
    for (auto it = std::sregex_iterator(run.err.begin(), run.err.end(), percent);
         it != std::sregex_iterator(); ++it) {
        shown.push_back(std::stoi((*it)[1]));
    }
    // 1240 x 846 is 15 tiles: the bar moves with them.
    ASSERT_GE(shown.size(), 5u) << run.err;
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(shown.back(), 100);
}

// Clicks the progress window's Cancel as a person would: the window sits at ((screen width − 295) / 2,
// (screen height − 50) / 3), its Cancel button at (210, 30, 80, 15).
std::string cancelPosition()
{
    const hosttest::ProcessResult geometry =
        hosttest::runProcess({"xdotool", "getdisplaygeometry"}, {}, 10.0);
    std::istringstream in(geometry.out);
    int w = 0;
    int h = 0;
    in >> w >> h;
    return std::to_string((w - 295) / 2 + 250) + " " + std::to_string((h - 50) / 3 + 37);
}

// Faults: a cancelled render written out as if it were finished, or a partial output file left; the
// dialog shown on the silent path.
TEST(RenderHost, CancelInTheProgressWindowLeavesNoOutput)
{
    const Home home("cancel");
    home.preferences(operatorPreferences("Compressor"));
    // Large enough that the render lasts while the clicks come.
    const int w = kSanitized ? 1500 : 4000;
    const int h = kSanitized ? 1200 : 3000;
    Document scene(w, h, 32);
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                scene.setSample(p, x, y,
                                std::exp2(10.0 * std::sin(x * 0.004) * std::cos(y * 0.003) + 0.1 * p));
            }
        }
    }
    const fs::path input = home.root / "scene.tif";
    writeFile(input, std::move(scene), nimbrel::host::FileFormat::Tiff);
    const fs::path outDir = home.root / "out";
    fs::create_directories(outDir);
    const fs::path output = outDir / "result.tif";

    std::istringstream position(cancelPosition());
    std::string cx;
    std::string cy;
    position >> cx >> cy;
    std::vector<std::string> env = home.environment();
    bool dialogSeen = false;
    // The clicks race the render: on a loaded machine the render may end before one lands. Such a run
    // must have finished soundly; then the next attempt clicks again.
    hosttest::ProcessResult run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = hosttest::runProcess(
            {NIMBREL_HOST_PATH, "--silent", "--plugin", NIMBREL_PLUGIN_PATH, input.string(), output.string()},
            env, kRunTimeout, [&](pid_t) {
                const hosttest::ProcessResult dialog = hosttest::runProcess(
                    {"xdotool", "search", "--onlyvisible", "--name", "^Nimbrel Plug-In 3.0.1$"}, {}, 5.0);
                dialogSeen = dialogSeen || !dialog.out.empty();
                hosttest::runProcess({"xdotool", "mousemove", cx, cy, "click", "1"}, {}, 5.0);
            });
        if (run.exitStatus != 0) {
            break;
        }
        EXPECT_TRUE(fs::exists(output)) << "a run the click missed wrote its result";
        fs::remove(output);
    }
    EXPECT_EQ(run.exitStatus, 2) << run.err;
    EXPECT_NE(run.err.find("cancelled by the user"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(output));
    EXPECT_TRUE(fs::is_empty(outDir)) << "no temporary file is left behind";
    EXPECT_FALSE(dialogSeen) << "the silent path shows no dialog";
}

} // namespace
