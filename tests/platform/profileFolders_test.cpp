#include "platform/profileFolders.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/compat/lcms/profileFixtures.h"

namespace {

using fixtures::Bytes;
using fixtures::ScopedEnv;

TEST(ProfileFoldersTest, ProfileNamesEndInIccOrIcm)
{
    struct Case {
        const char* name;
        bool profile;
    };
    const Case cases[] = {
        {"a.icc", true},  {"b.ICM", true}, {"/x/y/C.Icc", true}, {".icc", true},  {"c.icc.bak", false},
        {"d.txt", false}, {"icc", false},  {"/x.icc/y", false},  {"e.ic", false}, {"f.iccm", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orv::isProfileFileName(c.name), c.profile) << c.name;
    }
}

// The folder list follows the XDG settings and ignores relative entries. Faults caught: a doubled
// "/" from a trailing slash (the same profile listed under two paths), a relative folder scanned
// from the current directory, a folder scanned twice.
TEST(ProfileFoldersTest, SystemFoldersFollowTheXdgSettings)
{
    ScopedEnv data("XDG_DATA_DIRS", "/opt/share/:relative:/usr/share:/opt/share");
    ScopedEnv dataHome("XDG_DATA_HOME", "/home/u/.data/");
    ScopedEnv home("HOME", "/home/u");
    const std::vector<std::string> expected = {"/opt/share/color/icc", "/usr/share/color/icc",
                                               "/home/u/.data/icc", "/home/u/.color/icc",
                                               "/var/lib/colord/icc"};
    EXPECT_EQ(orv::systemProfileFolders(), expected);

    ScopedEnv noData("XDG_DATA_DIRS", nullptr);
    ScopedEnv noDataHome("XDG_DATA_HOME", nullptr);
    const std::vector<std::string> defaults = {"/usr/local/share/color/icc", "/usr/share/color/icc",
                                               "/home/u/.local/share/icc", "/home/u/.color/icc",
                                               "/var/lib/colord/icc"};
    EXPECT_EQ(orv::systemProfileFolders(), defaults);
}

TEST(ProfileFoldersTest, HostFoldersAreRecommendedThenItsParent)
{
    ScopedEnv setting("NIMBREL_HOST_DATA_DIR", "/opt/host data/");
    const std::vector<std::string> expected = {"/opt/host data/Color/Profiles/Recommended",
                                               "/opt/host data/Color/Profiles"};
    EXPECT_EQ(orv::hostProfileFolders(), expected);

    // Without the setting: the running program's data folder, <bin>/../share/<name>.
    ScopedEnv noSetting("NIMBREL_HOST_DATA_DIR", nullptr);
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    const std::string data = (self.parent_path().parent_path() / "share" / self.filename()).string();
    EXPECT_EQ(orv::hostProfileFolders().back(), data + "/Color/Profiles");
}

int collect(const char* path, void* refCon)
{
    static_cast<std::vector<std::string>*>(refCon)->push_back(path);
    return 0;
}

int stopAtSecond(const char*, void* refCon)
{
    int& seen = *static_cast<int*>(refCon);
    return ++seen == 2 ? 42 : 0;
}

// The walk enters every subfolder, reports profile files only, and survives a link loop and an
// unreadable folder. Paths are reported as found, not resolved: a linked file is reported under the
// link's path.
TEST(ProfileFoldersTest, IterationWalksEverySubfolder)
{
    fixtures::TempFolder root;
    const std::string icc = root / "data/color/icc";
    for (const char* name :
         {"top.icc", "a/b/c/deep.ICM", "a/readme.txt", "a/x.icc.bak", "folder.icc/in.icc"}) {
        fixtures::writeBytes(icc + "/" + name, Bytes{'x'});
    }
    std::filesystem::create_directory_symlink(icc + "/a", icc + "/a/b/loop");
    std::filesystem::create_symlink(icc + "/top.icc", icc + "/link.icc");
    fixtures::writeBytes(icc + "/locked/hidden.icc", Bytes{'x'});
    std::filesystem::permissions(icc + "/locked", std::filesystem::perms::none);

    ScopedEnv data("XDG_DATA_DIRS", (root / "data").c_str());
    ScopedEnv home("HOME", (root / "home").c_str());
    ScopedEnv dataHome("XDG_DATA_HOME", nullptr);
    std::vector<std::string> found;
    EXPECT_EQ(orv::iterateProfileFolders(collect, &found), 0);
    std::filesystem::permissions(icc + "/locked", std::filesystem::perms::owner_all);

    std::vector<std::string> ours;
    std::copy_if(found.begin(), found.end(), std::back_inserter(ours),
                 [&root](const std::string& p) { return p.rfind(root.path(), 0) == 0; });
    std::sort(ours.begin(), ours.end());
    std::vector<std::string> expected = {icc + "/a/b/c/deep.ICM", icc + "/folder.icc/in.icc",
                                         icc + "/link.icc", icc + "/top.icc"};
    if (geteuid() == 0) {
        expected.push_back(icc + "/locked/hidden.icc"); // permissions do not stop root
        std::sort(expected.begin(), expected.end());
    }
    EXPECT_EQ(ours, expected);

    int seen = 0;
    EXPECT_EQ(orv::iterateProfileFolders(stopAtSecond, &seen), 42);
    EXPECT_EQ(seen, 2);
}

} // namespace
