#include "image/ProfilesPaths.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/compat/lcms/profileFixtures.h"

namespace {

using fixtures::Bytes;

std::ptrdiff_t position(const orv::ProfilesPaths& paths, const std::string& path)
{
    const orv::ProfilesPaths::const_iterator found = std::find(paths.begin(), paths.end(), path);
    return found == paths.end() ? -1 : std::distance(paths.begin(), found);
}

// Only "*.{icm,icc}" entries of the folder itself, in any case. Faults caught: a case-sensitive
// match (b.ICM lost), a substring match (c.icc.bak taken), folders named like profiles or their
// contents taken, a missing separator between folder and name.
TEST(ProfilesPathsTest, ExtendAddsTheFoldersProfileFilesOnly)
{
    fixtures::TempFolder folder;
    const Bytes bytes{'x'};
    for (const char* name : {"a.icc", "b.ICM", "c.icc.bak", "d.txt", "dir.icc/e.icc", "sub/f.icm"}) {
        fixtures::writeBytes(folder / name, bytes);
    }
    orv::ProfilesPaths& paths = orv::ProfilesPaths::Instance();
    paths.extend(folder.path().c_str());
    EXPECT_EQ(paths.count(folder / "a.icc"), 1u);
    EXPECT_EQ(paths.count(folder / "b.ICM"), 1u);
    for (const char* name : {"c.icc.bak", "d.txt", "dir.icc", "dir.icc/", "dir.icc/e.icc", "sub/f.icm"}) {
        EXPECT_EQ(paths.count(folder / name), 0u) << name;
    }
    const std::size_t before = paths.size();
    paths.extend((folder / "missing").c_str());
    paths.extend(nullptr);
    EXPECT_EQ(paths.size(), before);
}

// Plain byte order (capitals first), each path once whatever the number of reports.
TEST(ProfilesPathsTest, HoldsEachPathOnceInByteOrder)
{
    fixtures::TempFolder folder;
    fixtures::writeBytes(folder / "a.icc", Bytes{'x'});
    fixtures::writeBytes(folder / "A.icc", Bytes{'x'});
    orv::ProfilesPaths& paths = orv::ProfilesPaths::Instance();
    paths.extend(folder.path().c_str());
    const std::size_t size = paths.size();
    EXPECT_EQ(orv::MyCMProfileIterateProc((folder / "a.icc").c_str(), &paths), 0);
    paths.extend(folder.path().c_str());
    EXPECT_EQ(paths.size(), size);
    EXPECT_EQ(orv::MyCMProfileIterateProc("", &paths), 0);
    EXPECT_EQ(paths.size(), size);
    const std::ptrdiff_t upper = position(paths, folder / "A.icc");
    const std::ptrdiff_t lower = position(paths, folder / "a.icc");
    ASSERT_GE(upper, 0);
    EXPECT_LT(upper, lower);
}

// The first Instance() in a process of its own, with every source pointed at a test folder (plus
// the real system folders, so Debian's profiles are found in their subfolders). The child exits 0
// only when all checks hold; each failure prints its reason.
int buildAndCheck(const std::string& root)
{
    int failures = 0;
    const auto check = [&failures](bool ok, const std::string& what) {
        if (!ok) {
            std::fprintf(stderr, "failed: %s\n", what.c_str());
            ++failures;
        }
    };
    const std::string display = root + "/elsewhere/my 'display' \"profile\".icc";
    fixtures::writeBytes(display, fixtures::readBytes(fixtures::kColordAdobe));
    const std::string host = root + "/host";
    fixtures::writeBytes(host + "/Color/Profiles/Recommended/recommended.icc", Bytes{'x'});
    fixtures::writeBytes(host + "/Color/Profiles/parent.icm", Bytes{'x'});
    const std::string data = root + "/data";
    fixtures::writeBytes(data + "/color/icc/vendor/deep/nested.ICC", Bytes{'x'});
    fixtures::writeBytes(data + "/color/icc/vendor/notes.txt", Bytes{'x'});
    setenv("NIMBREL_DISPLAY_PROFILE", display.c_str(), 1);
    setenv("NIMBREL_HOST_DATA_DIR", host.c_str(), 1);
    setenv("XDG_DATA_DIRS", (data + ":/usr/share").c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    unsetenv("DISPLAY");

    orv::ProfilesPaths& first = orv::ProfilesPaths::Instance();
    check(first.count(display) == 1, "the display profile is listed although no scan reaches it");
    check(first.count(host + "/Color/Profiles/Recommended/recommended.icc") == 1, "Recommended folder");
    check(first.count(host + "/Color/Profiles/parent.icm") == 1, "host profile folder");
    check(first.count(data + "/color/icc/vendor/deep/nested.ICC") == 1, "nested system folder");
    check(first.count(data + "/color/icc/vendor/notes.txt") == 0, "a text file is not a profile");
    check(first.count(fixtures::kColordSRGB) == 1, "Debian's colord sRGB");
    check(first.count(fixtures::kFreeSRGB) == 1, "Debian's icc-profiles-free sRGB");
    check(std::is_sorted(first.begin(), first.end()), "byte order");

    // Profiles installed later are not seen: the second call does not scan again.
    fixtures::writeBytes(host + "/Color/Profiles/later.icc", Bytes{'x'});
    fixtures::writeBytes(data + "/color/icc/later.icc", Bytes{'x'});
    const std::size_t size = first.size();
    orv::ProfilesPaths& second = orv::ProfilesPaths::Instance();
    check(&second == &first, "the same instance");
    check(second.size() == size, "no rescan");
    check(second.count(host + "/Color/Profiles/later.icc") == 0, "no rescan of the host folder");
    // The child ends with exit(), past the fixture's destructor.
    std::error_code error;
    std::filesystem::remove_all(root, error);
    return failures;
}

TEST(ProfilesPathsDeathTest, FirstInstanceReadsEverySourceAndIsNotRebuilt)
{
    // "threadsafe" runs the statement in a freshly started copy of the test program, where no
    // instance exists yet, whatever other tests this process has run.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    fixtures::TempFolder root;
    EXPECT_EXIT(std::exit(buildAndCheck(root.path()) == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

} // namespace
