#include "image/OrvPSImage.h"

#include <cmath>
#include <ios>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json_spirit_value.h"

#include "image/ProfilesPaths.h"

namespace {

using Level = orv::PyramidPreviewImage<float>;

int levelWidth(const Level& level)
{
    return level.levelSize.x + 1;
}

int levelHeight(const Level& level)
{
    return level.levelSize.y + 1;
}

/// The sample at level column x and row y of a document level (stored from its left overhang).
float& at(Level& level, int x, int y)
{
    return level.data(x - level.overhang.left(), y);
}

/// Fills the finest level's own columns with value(x, y).
template <class F>
void fillFinest(OrvPSImage& image, F value)
{
    Level& finest = image.pyramid.back();
    for (int y = 0; y < levelHeight(finest); ++y) {
        for (int x = 0; x < levelWidth(finest); ++x) {
            at(finest, x, y) = value(x, y);
        }
    }
}

struct LevelSizesCase {
    const char* what;
    int width;
    int height;
    std::vector<std::pair<int, int>> sizes; // coarsest first
};

// Faults caught: halving that rounds down (100 -> 50 -> 25 -> 12), stopping one level early or late
// (the stop is on the shorter side reaching 4 or less, tested before halving), levels in finest-first
// order, an overhang that is not min(width, 10).
// clang-format off
const LevelSizesCase kLevelSizes[] = {
    {"100 x 60", 100, 60, {{7, 4}, {13, 8}, {25, 15}, {50, 30}, {100, 60}}},
    {"3000 x 2000: ten levels", 3000, 2000,
     {{6, 4}, {12, 8}, {24, 16}, {47, 32}, {94, 63}, {188, 125}, {375, 250}, {750, 500}, {1500, 1000},
      {3000, 2000}}},
    {"4 x 100: the shorter side is already 4", 4, 100, {{4, 100}}},
    {"5 x 5", 5, 5, {{3, 3}, {5, 5}}},
};
// clang-format on

TEST(OrvPSImageTest, LevelSizesHalveWithRoundingUpToAShortSideOfFour)
{
    for (const LevelSizesCase& c : kLevelSizes) {
        SCOPED_TRACE(c.what);
        OrvPSImage image;
        image.calculatePyramidLevels(vigra::Size2D(c.width, c.height));
        ASSERT_EQ(image.pyramid.size(), c.sizes.size());
        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
            SCOPED_TRACE(k);
            const Level& level = image.pyramid[k];
            const int w = c.sizes[k].first;
            const int h = c.sizes[k].second;
            const int bx = std::min(w, 10);
            EXPECT_EQ(levelWidth(level), w);
            EXPECT_EQ(levelHeight(level), h);
            EXPECT_EQ(level.overhang, vigra::Rect2D(-bx, 0, bx, 0));
            EXPECT_EQ(level.data.width(), w + 2 * bx);
            EXPECT_EQ(level.data.height(), h);
            EXPECT_EQ(level.columnMap(0, 0), -bx);
        }
    }
}

// Faults caught: overhang columns left at zero, replicated from the wrong edge, wrapped without the
// option or replicated with it, filled only on the finest level (each coarser level refills its own).
TEST(OrvPSImageTest, OverhangReplicatesEdgesOrWrapsAroundForAPanorama)
{
    for (const char panorama : {char(0), char(1)}) {
        SCOPED_TRACE(int(panorama));
        OrvPSImage image;
        image.calculatePyramidLevels(vigra::Size2D(23, 9));
        fillFinest(image, [](int x, int y) { return float(x * x + 50 * y); });
        image.panorama(panorama);
        for (std::size_t k = 0; k < image.pyramid.size(); ++k) {
            SCOPED_TRACE(k);
            Level& level = image.pyramid[k];
            const int w = levelWidth(level);
            const int bx = level.overhang.right();
            for (int y = 0; y < levelHeight(level); ++y) {
                for (int x = -bx; x < 0; ++x) {
                    EXPECT_EQ(at(level, x, y), panorama ? at(level, x + w, y) : at(level, 0, y))
                        << x << "," << y;
                }
                for (int x = w; x < w + bx; ++x) {
                    EXPECT_EQ(at(level, x, y), panorama ? at(level, x - w, y) : at(level, w - 1, y))
                        << x << "," << y;
                }
            }
        }
    }
}

// Faults caught: the option rebuilding from overwritten samples (the finest level's own columns must
// survive), coarser levels not recomputed (their edge columns come from the overhang), a rebuild that
// does not return to the same values when the option is switched back.
TEST(OrvPSImageTest, SwitchingThePanoramaRecomputesOnlyFromTheFinestLevel)
{
    OrvPSImage image;
    image.calculatePyramidLevels(vigra::Size2D(40, 12));
    fillFinest(image, [](int x, int y) { return float((x * 7) % 11) + 0.25f * float(y); });
    image.createPyramid();
    const std::vector<Level> before = image.pyramid;

    image.panorama(1);
    const Level& finest = image.pyramid.back();
    for (int y = 0; y < 12; ++y) {
        for (int x = 0; x < 40; ++x) {
            ASSERT_EQ(finest.data(x + 10, y), before.back().data(x + 10, y));
        }
    }
    const Level& coarse = image.pyramid[image.pyramid.size() - 2];
    EXPECT_NE(coarse.data(10, 0), before[before.size() - 2].data(10, 0)) << "left edge ignores the wrap";

    image.panorama(0);
    for (std::size_t k = 0; k < before.size(); ++k) {
        for (int j = 0; j < before[k].data.height(); ++j) {
            for (int i = 0; i < before[k].data.width(); ++i) {
                ASSERT_EQ(image.pyramid[k].data(i, j), before[k].data(i, j)) << k << ": " << i << "," << j;
            }
        }
    }
}

// f(x, y) = x² + 2y on a single 5 × 4 level: dx = 4x and dy = 4 inside, top row mean 6, bottom row 12.
// Faults caught: halved differences, overhang columns counted in the row means, a divisor of w·h,
// interior taken as the whole level.
TEST(OrvPSImageTest, StatisticsOfALevel)
{
    OrvPSImage image;
    image.calculatePyramidLevels(vigra::Size2D(5, 4));
    ASSERT_EQ(image.pyramid.size(), 1u);
    fillFinest(image, [](int x, int y) { return float(x * x + 2 * y); });
    image.createPyramid();
    const Level& level = image.pyramid[0];
    double sum = 0.0;
    for (int y = 1; y <= 2; ++y) {
        for (int x = 1; x <= 3; ++x) {
            sum += std::sqrt(16.0 * x * x + 16.0);
        }
    }
    EXPECT_DOUBLE_EQ(level.meanGradient, sum / 6.0);
    EXPECT_EQ(level.zenithMean, 6.0);
    EXPECT_EQ(level.nadirMean, 12.0);
}

// A level of fewer than three rows or columns has no interior: 0/0 would give NaN, and NaN would reach
// every operator that scales by the mean gradient.
TEST(OrvPSImageTest, LevelWithoutInteriorHasNoGradient)
{
    const vigra::Size2D sizes[] = {{2, 50}, {50, 2}, {1, 1}, {1, 7}};
    for (const vigra::Size2D& size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        OrvPSImage image;
        image.calculatePyramidLevels(size);
        fillFinest(image, [](int x, int y) { return float(3 * x + y); });
        image.createPyramid();
        for (const Level& level : image.pyramid) {
            EXPECT_EQ(level.meanGradient, 0.0);
        }
    }
}

TEST(OrvPSImageTest, BorderNeedsThePanorama)
{
    struct Case {
        char panorama, zenith, nadir;
        orv::BorderCondition expected;
    };
    // Faults caught: poles without the panorama, the two bits swapped, a flag other than 1 read as off.
    const Case cases[] = {
        {0, 0, 0, orv::BorderNone},  {0, 1, 0, orv::BorderNone},        {0, 0, 1, orv::BorderNone},
        {0, 1, 1, orv::BorderNone},  {1, 0, 0, orv::BorderNone},        {1, 1, 0, orv::BorderZenith},
        {1, 0, 1, orv::BorderNadir}, {1, 1, 1, orv::BorderZenithNadir}, {2, 5, 0, orv::BorderZenith},
    };
    OrvPSImage image;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.panorama) + std::to_string(c.zenith) + std::to_string(c.nadir));
        image.panorama(c.panorama);
        image.zenith(c.zenith);
        image.nadir(c.nadir);
        EXPECT_EQ(image.border(), c.expected);
    }
}

/// Records the option signals of an image in the order they arrive.
struct SignalLog {
    std::vector<std::string> events;

    explicit SignalLog(OrvPSImage& image)
    {
        image.sig_profile.connect([this](std::string path) { events.push_back("profile " + path); });
        image.sig_panorama.connect([this](char on) { events.push_back("panorama " + std::to_string(on)); });
        image.sig_zenith.connect([this](char on) { events.push_back("zenith " + std::to_string(on)); });
        image.sig_nadir.connect([this](char on) { events.push_back("nadir " + std::to_string(on)); });
    }
};

const std::string kKnownProfile = "/nowhere/known-profile.icc";

// Faults caught: keys misspelled or in another order, flags written as bools or reals, saveParams
// replacing a key instead of appending, readParams emitting nothing or in another order, the panorama
// read without rebuilding the pyramid.
TEST(OrvPSImageTest, SaveAndReadRestoreTheOptionsWithTheirSignals)
{
    orv::ProfilesPaths::Instance().insert(kKnownProfile);
    OrvPSImage image;
    image.calculatePyramidLevels(vigra::Size2D(20, 6));
    fillFinest(image, [](int x, int) { return float(x); });
    image.createPyramid();
    image.profile(kKnownProfile);
    image.panorama(1);
    image.zenith(1);
    image.nadir(0);

    json_spirit::Object params;
    params.emplace_back("profile", json_spirit::Value("already here"));
    image.saveParams(params);
    ASSERT_EQ(params.size(), 5u);
    EXPECT_EQ(params[1], json_spirit::Pair("profile", json_spirit::Value(kKnownProfile)));
    EXPECT_EQ(params[2], json_spirit::Pair("360 Pano", json_spirit::Value(1)));
    EXPECT_EQ(params[3], json_spirit::Pair("Zenith", json_spirit::Value(1)));
    EXPECT_EQ(params[4], json_spirit::Pair("Nadir", json_spirit::Value(0)));

    // The first "profile" pair wins the lookup; drop it so that the saved one is read.
    params.erase(params.begin());
    image.defaults();
    ASSERT_EQ(image.panorama(), 0);
    ASSERT_EQ(at(image.pyramid.back(), -1, 0), 0.0f);
    SignalLog log(image);
    image.readParams(params);
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"profile " + kKnownProfile, "panorama 1", "zenith 1", "nadir 0"}));
    EXPECT_EQ(image.profile(), kKnownProfile);
    EXPECT_EQ(image.border(), orv::BorderZenith);
    EXPECT_EQ(at(image.pyramid.back(), -1, 0), 19.0f) << "pyramid not rebuilt for the panorama";
}

// Faults caught: a flag taken from the whole integer (256 would read as on), values of another kind
// converted instead of skipped, an unknown profile applied, an absent key resetting its option.
TEST(OrvPSImageTest, ReadingSkipsUnknownProfilesAndOtherKindsAndKeepsTheLowByte)
{
    struct Case {
        const char* what;
        json_spirit::Object params;
        std::vector<std::string> events;
        char panorama, zenith, nadir;
        std::string profile;
    };
    const std::string initial = "/nowhere/initial.icc";
    // clang-format off
    const Case cases[] = {
        {"Zenith 256 reads as off", {{"Zenith", json_spirit::Value(256)}},
         {"zenith 0"}, 1, 0, 1, initial},
        {"low byte of 257 and of -255", {{"360 Pano", json_spirit::Value(257)}, {"Nadir", json_spirit::Value(-255)}},
         {"panorama 1", "nadir 1"}, 1, 1, 1, initial},
        {"other kinds are skipped",
         {{"profile", json_spirit::Value(3)}, {"360 Pano", json_spirit::Value(0.0)},
          {"Zenith", json_spirit::Value("0")}, {"Nadir", json_spirit::Value(false)}},
         {}, 1, 1, 1, initial},
        {"unknown profile is skipped", {{"profile", json_spirit::Value("/nowhere/unknown.icc")}},
         {}, 1, 1, 1, initial},
        {"empty object", {}, {}, 1, 1, 1, initial},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OrvPSImage image;
        image.profile(initial);
        image.panorama(1);
        image.zenith(1);
        image.nadir(1);
        SignalLog log(image);
        image.readParams(c.params);
        EXPECT_EQ(log.events, c.events);
        EXPECT_EQ(image.panorama(), c.panorama);
        EXPECT_EQ(image.zenith(), c.zenith);
        EXPECT_EQ(image.nadir(), c.nadir);
        EXPECT_EQ(image.profile(), c.profile);
    }
}

// Faults caught: defaults emitting in another order, or leaving an option on.
TEST(OrvPSImageTest, DefaultsTurnEveryOptionOffAndApplyTheDisplayProfile)
{
    OrvPSImage image;
    image.panorama(1);
    image.zenith(1);
    image.nadir(1);
    image.profile("/nowhere/other.icc");
    SignalLog log(image);
    image.defaults();
    ASSERT_EQ(log.events.size(), 4u);
    EXPECT_EQ(log.events[0], "panorama 0");
    EXPECT_EQ(log.events[1], "zenith 0");
    EXPECT_EQ(log.events[2], "nadir 0");
    EXPECT_EQ(log.events[3], "profile " + image.profile());
    EXPECT_NE(image.profile(), "/nowhere/other.icc");
    EXPECT_EQ(image.border(), orv::BorderNone);
}

} // namespace
