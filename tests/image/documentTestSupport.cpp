/*
 * Gives the document tests their surroundings and an independent result to compare with.
 * PrivateFolders redirects the process environment, and HostedDocument publishes a session through
 * plug-in globals. referencePyramid reads the document through orv::gamma_, builds the finest
 * level, then works towards the coarsest; each level needs its overhang filled before the next one
 * is derived from it.
 */
#include "tests/image/documentTestSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "image/gamma.h"
#include "platform/hostapi/HostInterface.h"

namespace documenttest {

PrivateFolders::PrivateFolders(const char* name, bool keepDisplay) : name(name), keepDisplay(keepDisplay) {}

void PrivateFolders::SetUp()
{
    // The process id keeps test programs that run at the same time in separate folders.
    root = std::filesystem::temp_directory_path() / ("nimbrel-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "cache");
    std::filesystem::create_directories(root / "home");
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    ::setenv("HOME", (root / "home").c_str(), 1);
    ::unsetenv("NIMBREL_DISPLAY_PROFILE");
    if (!keepDisplay) {
        ::unsetenv("DISPLAY");
    }
}

void PrivateFolders::TearDown()
{
    // The error_code overload reports a failed removal here instead of throwing, so leftovers
    // cannot fail the test run.
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

HostedDocument::HostedDocument(int width, int height, int depth, nimbrel::host::SessionOptions options)
    : document(width, height, depth)
{
    session = std::make_unique<nimbrel::host::Session>(document, options);
    session->bigDocument().PluginUsing32BitCoordinates = 1;
    // The globals point into this object, so one HostedDocument should live at a time: a second
    // would redirect them, and whichever is destroyed first sets them to null for both.
    gFilterRecord = &session->record();
    sPSChannelPortsSuite = &session->channelPorts();
    gResult = &result;
}

HostedDocument::~HostedDocument()
{
    // Runs before the members are destroyed, so the globals do not outlive what they point to. The
    // session then goes before the document, being declared after it.
    gFilterRecord = nullptr;
    sPSChannelPortsSuite = nullptr;
    gResult = nullptr;
}

void HostedDocument::fill(const std::function<double(int, int, int)>& value)
{
    for (int p = 0; p < 3; ++p) {
        for (int y = 0; y < document.height; ++y) {
            for (int x = 0; x < document.width; ++x) {
                document.setSample(p, x, y, value(p, x, y));
            }
        }
    }
}

void fillGamma(const std::function<std::uint16_t(int, int)>& table)
{
    for (int c = 0; c < 3; ++c) {
        for (int e = 0; e < 65536; ++e) {
            orv::gamma_[c][e] = table(c, e);
        }
    }
}

// The initialisers use the parameters, which hide the members of the same name. A 7 x 4 level gets
// bx = 7 and 21 * 4 = 84 samples.
DenseLevel::DenseLevel(int width, int height)
    : width(width), height(height), bx(std::min(width, 10)),
      samples(std::size_t(width + 2 * std::min(width, 10)) * std::size_t(height), 0.0f)
{}

namespace {

// Scales a sample to a table index: 255 * 257 and 32768 * (65535 / 32768) both give 65535, the
// last entry. Samples of other depths are returned as they are, without the table.
double linear(const nimbrel::host::Document& document, int c, int x, int y)
{
    const double sample = document.sample(c, x, y);
    int index = 0;
    switch (document.depth) {
    case 8:
        index = int(sample * 257.0);
        break;
    case 16:
        index = int(sample * (65535.0 / 32768.0));
        break;
    default:
        return sample;
    }
    return double(orv::gamma_[c][index & 0xFFFF]);
}

// Reads the level's own columns, not the overhang. The gradient uses differences across two
// samples without halving them, so a ramp rising by 1 per column has a mean of 2.
void statistics(DenseLevel& level)
{
    const int w = level.width;
    const int h = level.height;
    double sum = 0.0;
    for (int y = 1; y + 1 < h; ++y) {
        for (int x = 1; x + 1 < w; ++x) {
            const float dx = level.at(x + 1, y) - level.at(x - 1, y);
            const float dy = level.at(x, y + 1) - level.at(x, y - 1);
            sum += std::sqrt(double(dx) * double(dx) + double(dy) * double(dy));
        }
    }
    // Below three columns or rows there is no interior sample, and the division could be 0 / 0.
    level.meanGradient = (w < 3 || h < 3) ? 0.0 : sum / double((h - 2) * (w - 2));
    double top = 0.0;
    double bottom = 0.0;
    for (int x = 0; x < w; ++x) {
        top += double(level.at(x, 0));
        bottom += double(level.at(x, h - 1));
    }
    level.zenithMean = top / w;
    level.nadirMean = bottom / w;
}

// Reads inside the level and writes outside it. As bx is at most the width, a wrapped column lands
// inside: with width 7, column -7 copies column 0 and column 7 does too.
void overhang(DenseLevel& level, bool panorama)
{
    for (int y = 0; y < level.height; ++y) {
        for (int x = -level.bx; x < 0; ++x) {
            level.at(x, y) = panorama ? level.at(x + level.width, y) : level.at(0, y);
        }
        for (int x = level.width; x < level.width + level.bx; ++x) {
            level.at(x, y) = panorama ? level.at(x - level.width, y) : level.at(level.width - 1, y);
        }
    }
}

// One dense line from positions first .. first + n - 1 onto first' .. first' + m - 1, level sizes Ns
// and Nd: a copy for equal sizes, else the four-tap tent (the document pyramid only ever halves).
std::vector<float> resample(const std::vector<float>& in, int inFirst, int Ns, int outFirst, int m, int Nd)
{
    std::vector<float> out(std::size_t(m), 0.0f);
    const int n = int(in.size());
    // Copies from the start of the line whatever inFirst and outFirst are, so both must begin at
    // the same position and the input must hold at least m values.
    if (Ns == Nd) {
        std::copy(in.begin(), in.begin() + m, out.begin());
        return out;
    }
    for (int j = 0; j < m; ++j) {
        // The output sample's centre in source coordinates; k becomes the first input whose centre
        // is not below it, or the last input. Halving 16 to 8, output 2 has p = 5 and k = 5, as
        // centre 4.5 lies below and 5.5 does not.
        const double p = ((double(outFirst + j) + 0.5) * double(Ns)) / double(Nd);
        int k = 0;
        while (k < n - 1 && double(inFirst + k) + 0.5 < p) {
            ++k;
        }
        // Two taps on either side of p. For p = 5 they are inputs 3 to 6, D is 3 and the weights
        // are 1.5, 2.5, 2.5 and 1.5. At the ends a clamped tap repeats an input, which then counts
        // twice.
        const int t[4] = {std::max(k - 2, 0), std::max(k - 1, 0), k, std::min(k + 1, n - 1)};
        const double D = double(t[3] - t[0]);
        const double w[4] = {
            D - ((p - 0.5) - double(inFirst + t[0])), D - ((p - 0.5) - double(inFirst + t[1])),
            D - ((double(inFirst + t[2]) + 0.5) - p), D - ((double(inFirst + t[3]) + 0.5) - p)};
        const double weightSum = ((w[0] + w[1]) + w[2]) + w[3];
        // The parentheses fix the order of the additions, on which the rounding of the result
        // depends.
        const double sum = ((w[0] * double(in[std::size_t(t[0])]) + w[1] * double(in[std::size_t(t[1])])) +
                            w[2] * double(in[std::size_t(t[2])])) +
                           w[3] * double(in[std::size_t(t[3])]);
        out[std::size_t(j)] = static_cast<float>(sum / weightSum);
    }
    return out;
}

void halve(const DenseLevel& source, DenseLevel& target)
{
    // Vertical pass over every source column (overhang included), then horizontal over every row.
    const int sourceColumns = source.width + 2 * source.bx;
    std::vector<std::vector<float>> columns(static_cast<std::size_t>(sourceColumns));
    for (int x = -source.bx; x < source.width + source.bx; ++x) {
        std::vector<float> line(static_cast<std::size_t>(source.height));
        for (int y = 0; y < source.height; ++y) {
            line[std::size_t(y)] = source.at(x, y);
        }
        columns[std::size_t(x + source.bx)] =
            resample(line, 0, source.height, 0, target.height, target.height);
    }
    for (int y = 0; y < target.height; ++y) {
        std::vector<float> line(static_cast<std::size_t>(sourceColumns));
        for (int i = 0; i < sourceColumns; ++i) {
            line[std::size_t(i)] = columns[std::size_t(i)][std::size_t(y)];
        }
        const std::vector<float> row =
            resample(line, -source.bx, source.width, -target.bx, target.width + 2 * target.bx, target.width);
        // The overhang columns written here are provisional: overhang() refills them from the
        // target's own columns when referencePyramid reaches that level.
        for (int i = 0; i < target.width + 2 * target.bx; ++i) {
            target.at(i - target.bx, y) = row[std::size_t(i)];
        }
    }
}

} // namespace

std::vector<DenseLevel> referencePyramid(const nimbrel::host::Document& document, bool panorama)
{
    std::vector<DenseLevel> levels;
    int w = document.width;
    int h = document.height;
    levels.emplace_back(w, h);
    // Sizes round up, and halving ends once the shorter side is 4 or less: 37 x 23 gives 19 x 12,
    // 10 x 6 and 5 x 3.
    while (std::min(w, h) > 4) {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
        levels.emplace_back(w, h);
    }

    // Taken after the last emplace_back, since a growing vector would invalidate the reference.
    DenseLevel& finest = levels.front();
    double lo = double(FLT_MAX);
    double hi = double(FLT_MIN);
    for (int c = 0; c < 3; ++c) {
        for (int y = 0; y < document.height; ++y) {
            for (int x = 0; x < document.width; ++x) {
                const double v = linear(document, c, x, y);
                // Zero and negative values do not lower lo, which keeps the logarithm's argument
                // positive.
                if (v > double(FLT_MIN)) {
                    lo = std::min(lo, v);
                }
                if (v < double(FLT_MAX)) {
                    hi = std::max(hi, v);
                }
                finest.at(x, y) = static_cast<float>(double(finest.at(x, y)) + v);
            }
        }
    }
    // A document of one value would leave an empty range. 1.0 is the smallest non-zero table
    // entry; 32-bit samples bypass the table and get FLT_MIN.
    if (lo == hi) {
        lo = document.depth == 32 ? double(FLT_MIN) : 1.0;
    }
    for (int y = 0; y < finest.height; ++y) {
        for (int x = 0; x < finest.width; ++x) {
            // The bounds come from single channel values, the clamped value is the mean of three.
            // If the smallest positive value is 4, a black pixel is raised to 4 and stored as 2.
            const double L = std::clamp(double(finest.at(x, y)) / 3.0, lo, hi);
            finest.at(x, y) = static_cast<float>(std::log(L) / 0.6931471806);
        }
    }
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // The order matters: halve() reads the source's overhang for columns near the edges, so it
        // must be filled first.
        statistics(levels[k]);
        overhang(levels[k], panorama);
        if (k + 1 < levels.size()) {
            halve(levels[k], levels[k + 1]);
        }
    }
    std::reverse(levels.begin(), levels.end());
    return levels;
}

} // namespace documenttest
