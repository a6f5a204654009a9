// The README's two commands (scripts/render.sh, scripts/test.sh) and the install script they share,
// run against stand-ins for cmake, ctest, xvfb-run, dpkg-query and apt-get that record how they are
// called. The scripts are copied into a folder of their own, so no real build tree is touched.

#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testFiles.h"

namespace {

// Each stand-in appends one line to $FAKE_LOG: its name and its arguments.
const char* const kFakeTools[][2] = {
    {"cmake", "echo \"cmake $*\" >> \"$FAKE_LOG\"\n"
              "while [ $# -gt 0 ]; do if [ \"$1\" = -B ]; then mkdir -p \"$2\"; fi; shift; done\n"},
    {"ctest", "echo \"ctest $*\" >> \"$FAKE_LOG\"\n"
              "if [ -n \"${FAKE_NO_TESTS:-}\" ]; then\n"
              "    echo 'No tests were found!!!'\n"
              "    case \" $* \" in *' --no-tests=error '*) exit 8 ;; esac\n"
              "fi\n"
              "exit 0\n"},
    {"xvfb-run", "echo \"xvfb-run $*\" >> \"$FAKE_LOG\"\n"
                 "while [ \"${1#-}\" != \"$1\" ]; do if [ \"$1\" = -s ]; then shift; fi; shift; done\n"
                 "exec \"$@\"\n"},
    {"nproc", "echo 6\n"},
    // Every package is installed but xvfb.
    {"dpkg-query", "case \"$*\" in *' xvfb') exit 1 ;; esac\nprintf 'install ok installed'\n"},
    {"apt-get", "echo \"apt-get $*\" >> \"$FAKE_LOG\"\n"},
    {"sudo", "exec \"$@\"\n"},
};

// What one call of run() yields. The status stays -1 until the process has been waited for, so a
// default ScriptRun never looks like a success.
struct ScriptRun {
    int status = -1;
    std::string out;
    std::vector<std::string> calls; // the log's lines
};

class ScriptsTest : public ::testing::Test {
protected:
    ScriptsTest()
    {
        ::mkdir(folder.path("bin").c_str(), 0700);
        ::mkdir(folder.path("root").c_str(), 0700);
        ::mkdir(folder.path("root/scripts").c_str(), 0700);
        for (const char* script : {"render.sh", "test.sh", "install-deps.sh", "lsan.supp"}) {
            hosttest::writeAll(folder.path(std::string("root/scripts/") + script),
                               hosttest::readAll(std::string(NIMBREL_SOURCE_DIR "/scripts/") + script));
        }
        for (const auto& tool : kFakeTools) {
            const std::string path = folder.path(std::string("bin/") + tool[0]);
            const std::string text = std::string("#!/bin/bash\n") + tool[1];
            hosttest::writeAll(path, std::vector<unsigned char>(text.begin(), text.end()));
            ::chmod(path.c_str(), 0755);
        }
    }
    // FTW_DEPTH visits a folder's contents before the folder itself, so remove() meets each folder
    // already empty. FTW_PHYS keeps the walk from following symbolic links out of the tree. The
    // folder member is still alive here, as members are destroyed after this body.
    ~ScriptsTest() override
    {
        // Everything the scripts and stand-ins made below the folder (build trees, output folders).
        ::nftw(
            folder.path("").c_str(),
            [](const char* path, const struct stat*, int, struct FTW* at) {
                // Level 0 is the temporary folder itself, which stays in place for the folder
                // member. A non-zero result from remove() ends the walk.
                return at->level > 0 ? ::remove(path) : 0;
            },
            16, FTW_DEPTH | FTW_PHYS);
    }

    // Runs a copied script under bash; args holds the script's path, then its own arguments. A
    // test may call this several times: the old log is removed first, so calls holds just this
    // run's lines, while build trees made by earlier runs remain.
    ScriptRun run(const std::vector<std::string>& args, const std::vector<std::string>& extra = {})
    {
        ::unlink(folder.path("log").c_str());
        std::vector<std::string> words = {"/bin/bash"};
        words.insert(words.end(), args.begin(), args.end());
        // The environment is built from nothing rather than inherited, so a variable set on the
        // tester's machine can't change the result. The bin folder comes first in PATH and hides
        // the real cmake and apt-get; the system folders still supply tools such as mkdir.
        std::vector<std::string> env = {"PATH=" + folder.path("bin") + ":/usr/bin:/bin",
                                        "FAKE_LOG=" + folder.path("log"), "HOME=" + folder.path("")};
        env.insert(env.end(), extra.begin(), extra.end());
        const std::string out = folder.path("out");
        ScriptRun r;
        r.status = hosttest::waitStatus(hosttest::spawnProcess(words, env, out, true));
        const std::vector<unsigned char> text = hosttest::readAll(out);
        r.out.assign(text.begin(), text.end());
        const std::vector<unsigned char> log = hosttest::readAll(folder.path("log"));
        std::istringstream lines(std::string(log.begin(), log.end()));
        for (std::string line; std::getline(lines, line);) {
            r.calls.push_back(line);
        }
        return r;
    }

    std::string script(const char* name) const { return folder.path(std::string("root/scripts/") + name); }

    // Google Test builds a new fixture for each test, so no test sees another's trees or log.
    hosttest::TempFolder folder;
};

/// The word after `option` in a logged call, or "".
std::string valueAfter(const std::string& call, const std::string& option)
{
    std::istringstream words(call);
    // Words are compared whole and the first match wins: with "-j", the call "cmake --build t -j
    // 3" gives "3", while "-j3" would not match.
    for (std::string w; words >> w;) {
        if (w == option) {
            words >> w;
            return w;
        }
    }
    return std::string();
}

bool configures(const std::string& call)
{
    // True just for a match at position 0, so "cmake --build" calls, which also name a tree, are
    // not counted as configuring.
    return call.rfind("cmake -S ", 0) == 0;
}

// The test command reused the tree the main job had configured with the tests off: ctest found no test,
// said nothing was wrong, and the script reported that all tests passed.
TEST_F(ScriptsTest, TheTestCommandBuildsItsOwnTreesWithTestsAndFailsWhenAStageFindsNone)
{
    const ScriptRun render = run({script("render.sh"), "in.exr", folder.path("o.tif")});
    std::vector<std::string> renderTrees;
    for (const std::string& call : render.calls) {
        if (configures(call)) {
            renderTrees.push_back(valueAfter(call, "-B"));
            EXPECT_NE(call.find("-DCMAKE_BUILD_TYPE=Release"), std::string::npos) << call;
        }
    }
    // Must stop the test on failure, as renderTrees[0] is read in the loop below.
    ASSERT_EQ(renderTrees.size(), 1u) << render.out;

    const ScriptRun tests = run({script("test.sh")});
    EXPECT_EQ(tests.status, 0) << tests.out;
    EXPECT_NE(tests.out.find("all tests passed"), std::string::npos) << tests.out;
    std::vector<std::string> trees;
    int stages = 0;
    for (const std::string& call : tests.calls) {
        if (configures(call)) {
            trees.push_back(valueAfter(call, "-B"));
            EXPECT_NE(call.find("-DNIMBREL_BUILD_TESTS=ON"), std::string::npos) << call;
            EXPECT_NE(trees.back(), renderTrees[0]) << "the test trees are not the main job's";
        }
        if (call.rfind("ctest ", 0) == 0) {
            ++stages;
            EXPECT_NE(call.find("--no-tests=error"), std::string::npos) << call;
        }
    }
    // One tree per build type; fatal, because both elements are indexed next.
    ASSERT_EQ(trees.size(), 2u);
    EXPECT_NE(trees[0], trees[1]) << "each build type has its own tree";
    EXPECT_EQ(stages, 4) << "two stages (display and the rest) per build";

    const ScriptRun none = run({script("test.sh")}, {"FAKE_NO_TESTS=1"});
    EXPECT_NE(none.status, 0) << none.out;
    EXPECT_EQ(none.out.find("all tests passed"), std::string::npos) << none.out;
}

TEST_F(ScriptsTest, BuildsHonourTheParallelLevelAndTheInstallUpgradesNothing)
{
    const ScriptRun tests = run({script("test.sh")}, {"CMAKE_BUILD_PARALLEL_LEVEL=3"});
    ASSERT_EQ(tests.status, 0) << tests.out;
    int builds = 0;
    for (const std::string& call : tests.calls) {
        if (call.rfind("cmake --build ", 0) == 0) {
            ++builds;
            EXPECT_EQ(valueAfter(call, "-j"), "3") << call;
        }
    }
    EXPECT_EQ(builds, 2);
    std::vector<std::string> installs;
    for (const std::string& call : tests.calls) {
        if (call.rfind("apt-get install", 0) == 0) {
            installs.push_back(call);
        }
    }
    ASSERT_EQ(installs.size(), 1u) << tests.out;
    EXPECT_NE(installs[0].find(" --no-upgrade "), std::string::npos) << installs[0];
    EXPECT_EQ(installs[0].substr(installs[0].rfind(' ') + 1), "xvfb") << "only the missing package";
    // The check of the last word would miss a package named before xvfb; this one catches cmake
    // being asked for again.
    EXPECT_EQ(installs[0].find("cmake"), std::string::npos) << installs[0];
}

} // namespace
