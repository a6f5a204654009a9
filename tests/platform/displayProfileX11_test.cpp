/*
 * Publishes profiles on the X root window and checks which path the display profile lookup
 * returns. The cases run in sequence on one property and one cache folder, so each step starts
 * from what the previous one left. The order runs from no profile through two usable ones to bytes
 * that must be refused.
 */
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/displayProfile.h"
#include "tests/compat/lcms/profileFixtures.h"
#include "tests/platform/rootWindowProfile.h"

namespace {

using fixtures::Bytes;
using fixtures::ScopedEnv;

std::string displayProfile()
{
    char buffer[1024];
    orv::getDisplayProfilePath(buffer, sizeof buffer);
    return buffer;
}

// The display's published profile comes second, after the setting: its bytes land in the cache,
// unchanged, and are written again only when they change. Bytes that are no usable profile are
// passed over.
TEST(DisplayProfileX11Test, UsesTheRootWindowProfile)
{
    RootWindowProfile root;
    ASSERT_TRUE(root.open()) << "needs an X display (run under xvfb-run -a)";
    fixtures::TempFolder cache;
    ScopedEnv ownCache("XDG_CACHE_HOME", cache.path().c_str());
    ScopedEnv noSetting(orv::kDisplayProfileSetting, nullptr);
    ScopedEnv systemData("XDG_DATA_DIRS", nullptr);
    const std::string cached = cache / "nimbrel/display.icc";

    root.publish(Bytes());
    EXPECT_EQ(displayProfile(), fixtures::kColordSRGB) << "no published profile";

    const Bytes adobe = fixtures::readBytes(fixtures::kColordAdobe);
    root.publish(adobe);
    EXPECT_EQ(displayProfile(), cached);
    EXPECT_EQ(fixtures::readBytes(cached), adobe);
    struct stat first {};
    stat(cached.c_str(), &first);
    EXPECT_EQ(displayProfile(), cached);
    struct stat second {};
    stat(cached.c_str(), &second);
    // The inode identifies the file on disk, so a new file moved into its place would show up as a
    // different number.
    EXPECT_EQ(first.st_ino, second.st_ino) << "unchanged bytes were written again";

    const Bytes srgb = fixtures::readBytes(fixtures::kColordSRGB);
    root.publish(srgb);
    EXPECT_EQ(displayProfile(), cached);
    // The path is the same for both profiles, so only the contents show that the cache followed
    // the change.
    EXPECT_EQ(fixtures::readBytes(cached), srgb);

    {
        ScopedEnv setting(orv::kDisplayProfileSetting, fixtures::kFreeSRGB);
        EXPECT_EQ(displayProfile(), fixtures::kFreeSRGB) << "the setting comes first";
    }

    // The cache still holds the sRGB bytes from before, so this also shows that a refused profile
    // does not fall back to the old cached file.
    root.publish(fixtures::readBytes(fixtures::kGray));
    EXPECT_EQ(displayProfile(), fixtures::kColordSRGB) << "a grey profile is no display profile";
    root.publish(Bytes{'n', 'o', 'p', 'e'});
    EXPECT_EQ(displayProfile(), fixtures::kColordSRGB) << "garbage bytes";
}

} // namespace
