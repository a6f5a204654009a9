#include "platform/displayProfile.h"

#include <sys/stat.h>

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "tests/compat/lcms/profileFixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::ScopedEnv;

std::string displayProfile(int size = 1024)
{
    std::string buffer(std::size_t(size), '#');
    orv::getDisplayProfilePath(buffer.data(), size);
    return std::string(buffer.c_str());
}

// Every test runs without a display and with its own cache, so that only the sources under test
// can answer.
class DisplayProfileTest : public ::testing::Test {
protected:
    fixtures::TempFolder cache;
    ScopedEnv noDisplay{"DISPLAY", nullptr};
    ScopedEnv ownCache{"XDG_CACHE_HOME", cache.path().c_str()};
    ScopedEnv systemData{"XDG_DATA_DIRS", nullptr};
};

// The setting wins when it names a usable profile, whatever bytes its path holds; otherwise it is
// passed over for the installed sRGB (colord's first). Faults caught: a path cut at a blank or a
// quote, a grey, truncated or missing file handed on as the display profile.
TEST_F(DisplayProfileTest, SettingIsUsedOnlyWhenUsable)
{
    fixtures::TempFolder folder;
    const std::string odd = folder / "my 'display' \"profile\" $(x);.icc";
    fixtures::writeBytes(odd, fixtures::readBytes(fixtures::kColordAdobe));
    const Bytes srgb = fixtures::readBytes(fixtures::kColordSRGB);
    fixtures::writeBytes(folder / "truncated.icc", Bytes(srgb.begin(), srgb.begin() + 300));
    fixtures::writeBytes(folder / "gray.icc", fixtures::readBytes(fixtures::kGray));
    fixtures::writeBytes(folder / "folder.icc/x", Bytes{'x'});
    {
        ScopedEnv setting(orv::kDisplayProfileSetting, odd.c_str());
        EXPECT_EQ(displayProfile(), odd);
    }
    struct Case {
        const char* what;
        std::string path;
    };
    const Case unusable[] = {
        {"truncated", folder / "truncated.icc"},
        {"grey", folder / "gray.icc"},
        {"missing", folder / "missing.icc"},
        {"a folder", folder / "folder.icc"},
        {"empty setting", ""},
    };
    for (const Case& c : unusable) {
        SCOPED_TRACE(c.what);
        ScopedEnv setting(orv::kDisplayProfileSetting, c.path.c_str());
        EXPECT_EQ(displayProfile(), fixtures::kColordSRGB);
    }
}

// A path that does not fit is never cut short: the next source that fits answers, or nothing.
TEST_F(DisplayProfileTest, PathsAreNeverTruncated)
{
    fixtures::TempFolder folder;
    const std::string longPath = folder / (std::string(200, 'p') + ".icc");
    fixtures::writeBytes(longPath, fixtures::readBytes(fixtures::kColordAdobe));
    ScopedEnv setting(orv::kDisplayProfileSetting, longPath.c_str());
    EXPECT_EQ(displayProfile(int(longPath.size()) + 1), longPath);
    EXPECT_EQ(displayProfile(int(longPath.size())), fixtures::kColordSRGB);
    EXPECT_EQ(displayProfile(10), "");
    orv::getDisplayProfilePath(nullptr, 1024); // nothing to write into: no crash
}

// Without any installed sRGB, the built-in one is written to the cache once and reused; a broken
// cache file is replaced.
TEST_F(DisplayProfileTest, BuiltInProfileIsWrittenOnceToTheCache)
{
    fixtures::TempFolder emptyData;
    ScopedEnv noInstalled("XDG_DATA_DIRS", emptyData.path().c_str());
    ScopedEnv noSetting(orv::kDisplayProfileSetting, nullptr);
    const std::string cached = cache / "nimbrel/sRGB.icc";

    EXPECT_EQ(displayProfile(), cached);
    const cms::ProfileHandle written = fixtures::openFile(cached);
    ASSERT_TRUE(written);
    EXPECT_EQ(cmsGetColorSpace(written.get()), cmsSigRgbData);

    // A usable file stays as it is: it is not written again.
    const Bytes other = fixtures::readBytes(fixtures::kColordAdobe);
    fixtures::writeBytes(cached, other);
    EXPECT_EQ(displayProfile(), cached);
    EXPECT_EQ(fixtures::readBytes(cached), other);

    // A broken one is replaced by the built-in profile.
    fixtures::writeBytes(cached, Bytes{'b', 'a', 'd'});
    EXPECT_EQ(displayProfile(), cached);
    EXPECT_TRUE(fixtures::openFile(cached));
}

// Without a home or cache folder nothing is usable once the installed profiles are gone: the
// buffer holds an empty text, never a path that cannot be opened.
TEST_F(DisplayProfileTest, NothingUsableGivesAnEmptyPath)
{
    fixtures::TempFolder emptyData;
    ScopedEnv noInstalled("XDG_DATA_DIRS", emptyData.path().c_str());
    ScopedEnv noSetting(orv::kDisplayProfileSetting, nullptr);
    fixtures::writeBytes(cache / "blocked", Bytes{'x'});
    ScopedEnv blockedCache("XDG_CACHE_HOME", (cache / "blocked").c_str()); // a file, not a folder
    EXPECT_EQ(displayProfile(), "");
}

TEST(IccProfilesDirectoryTest, WritesTheSystemFolder)
{
    char buffer[1024];
    EXPECT_EQ(orv::getIccProfilesDirectory(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "/usr/share/color/icc");
    char small[5];
    EXPECT_EQ(orv::getIccProfilesDirectory(small, sizeof small), -1);
    EXPECT_STREQ(small, "/usr");
    EXPECT_EQ(orv::getIccProfilesDirectory(nullptr, 10), -1);
}

} // namespace
