/*
 * Checks the helpers that tie the program to its system: sleeping, counting processors, starting
 * other programs, quoting and splitting paths, finding folders and preparing the environment.
 * Tests that start a program write a small shell script into a temporary folder, let the helper
 * run it, and then compare its exit status and the output or files it leaves. All tests share one
 * process, so environment variables, the working folder and the CPU affinity are put back after
 * use. Quoted paths are read back both by a real shell and by the argument splitter, which have to
 * agree.
 */
#include "image/utilities/platformUtilities.h"

#include <libintl.h>
#include <locale.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <FL/Fl_Text_Buffer.H>
#include <gtest/gtest.h>

#include "image/utilities/OrvException.h"
#include "platform/processes.h"
#include "platform/systemPaths.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for one test and puts the old value back afterwards.
class ScopedEnvironment {
    // An unset variable and an empty one are different states, so hadValue is kept beside the
    // text.
    std::string name;
    bool hadValue;
    std::string oldValue;

public:
    ScopedEnvironment(const char* name, const std::string& value) : name(name)
    {
        // In this body name is the parameter, which hides the member. The old value is copied
        // before setenv, which may invalidate the pointer that getenv gave.
        const char* old = getenv(name);
        hadValue = old != nullptr;
        oldValue = old ? old : "";
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (hadValue) {
            setenv(name.c_str(), oldValue.c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }
    // A copy would restore the old value a second time, at the end of its own life.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
};

// Runs each test in a fresh folder of its own, which is also the working folder: marks that a
// shell would leave behind by running parts of an argument appear there.
class PlatformUtilitiesTest : public ::testing::Test {
protected:
    fs::path folder;
    fs::path previousWorkingFolder;

    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so it needs a writable string, which afterwards
        // holds the path of the created folder.
        std::string pattern = (fs::temp_directory_path() / "nimbrel-utilities-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        previousWorkingFolder = fs::current_path();
        fs::current_path(folder);
    }
    void TearDown() override
    {
        // The working folder is left before it is deleted; otherwise the process would stay in a
        // folder that no longer exists.
        fs::current_path(previousWorkingFolder);
        fs::remove_all(folder);
    }

    // Creates an executable shell script in the test's folder. The temporary stream closes at the
    // end of its statement, so the text is complete and the file no longer open for writing when a
    // test runs it.
    fs::path writeScript(const std::string& name, const std::string& body) const
    {
        const fs::path path = folder / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        fs::permissions(path, fs::perms::owner_all);
        return path;
    }

    // A file that cannot be opened reads as an empty string, so a script that never ran shows up
    // as a failed comparison.
    static std::string contents(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST(SleepTest, SplitsMillisecondsIntoSecondsAndNanoseconds)
{
    struct Case {
        const char* what;
        int milliseconds;
        long seconds;
        long nanoseconds;
    };
    // Passing milliseconds × 10^6 as nanoseconds alone is out of nanosleep's range above 999 ms.
    const Case cases[] = {
        {"one and a half seconds", 1500, 1, 500000000},
        {"just below a second", 999, 0, 999000000},
        {"whole seconds", 2000, 2, 0},
        {"zero", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 1500 ms has to split into 1 s and 500 × 10^6 ns, with the nanoseconds staying below
        // 10^9.
        const timespec t = orv::detail::sleepInterval(c.milliseconds);
        EXPECT_EQ(t.tv_sec, c.seconds);
        EXPECT_EQ(t.tv_nsec, c.nanoseconds);
    }
    EXPECT_EQ(orv::sleep(1), 0);
    EXPECT_EQ(orv::sleep(-1), -1) << "a negative duration is nanosleep's error";
}

TEST(ProcessorCountTest, HonoursTheAffinityMask)
{
    // A count from sysconf or the hardware would ignore taskset and container limits.
    cpu_set_t saved;
    ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
    int first = 0;
    // The first permitted CPU is searched for because the test itself may run under a mask that
    // leaves out CPU 0.
    while (!CPU_ISSET(first, &saved)) {
        ++first;
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    // The count is only stored here; the full mask is restored before the comparison, so a wrong
    // count does not leave the process on one CPU.
    const unsigned restricted = orv::get_num_procs();
    ASSERT_EQ(sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(restricted, 1u);
    EXPECT_EQ(orv::get_num_procs(), static_cast<unsigned>(CPU_COUNT(&saved)));
}

// Each touch sits behind another shell construct: a semicolon, a dollar substitution and
// backticks. The mark that appears therefore tells which of them was interpreted.
const char* const kHostileUrl =
    "https://nimbrel.org/a b?q=\"x\"&y='z';touch MARK1;$(touch MARK2) `touch MARK3`|x";

TEST_F(PlatformUtilitiesTest, UrlReachesTheOpenerAsOneArgument)
{
    const fs::path log = folder / "arguments";
    // The script records the number of its arguments and the first one, then exits with 7, a
    // status that an ordinary success would not give.
    writeScript("xdg-open", "printf '%s' \"$#\" > '" + (folder / "count").string() +
                                "'\nprintf '%s' \"$1\" > '" + log.string() + "'\nexit 7\n");
    // The test's folder comes first, so the script is found before an installed xdg-open.
    const ScopedEnvironment path("PATH", folder.string() + ":" + getenv("PATH"));
    const int status = orv::openURLInBrowser(kHostileUrl);

    EXPECT_EQ(status, 7) << "the opener's exit status is returned";
    // The count is needed beside the text: a URL split at its blank would arrive as more than one
    // argument.
    EXPECT_EQ(contents(folder / "count"), "1");
    EXPECT_EQ(contents(log), kHostileUrl);
    for (const char* mark : {"MARK1", "MARK2", "MARK3"}) {
        EXPECT_FALSE(fs::exists(folder / mark)) << mark;
    }
}

TEST_F(PlatformUtilitiesTest, MissingOpenerIsReportedInTheResult)
{
    // PATH names only the test's folder, which holds no script here, so the search for an opener
    // must fail.
    const ScopedEnvironment path("PATH", folder.string());
    testing::internal::CaptureStderr();
    EXPECT_EQ(orv::openURLInBrowser("https://nimbrel.org/"), orv::platform::kCannotStart);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "nimbrel: no web browser could be started for https://nimbrel.org/\n");
    EXPECT_EQ(orv::openURLInBrowser(nullptr), -1);
}

// An opener that finds no browser prints a screenful; the user sees one line of ours instead.
TEST_F(PlatformUtilitiesTest, AFailingOpenersChatterBecomesOneLine)
{
    writeScript("xdg-open",
                "for i in 1 2 3 4 5 6 7 8; do echo \"noise $i\"; echo \"error $i\" >&2; done\nexit 3\n");
    const ScopedEnvironment path("PATH", folder.string() + ":" + getenv("PATH"));
    // The capture redirects the file descriptors themselves, so it also sees what a child process
    // prints, not just the output of this program.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(orv::openURLInBrowser("https://nimbrel.org/page"), 3);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, "nimbrel: no web browser could be started for https://nimbrel.org/page\n");
}

TEST(SeparatorTest, ConvertsEveryCharacterAndNothingElse)
{
    struct Case {
        const char* what;
        const char* text;
        const char* unixForm;
        const char* windowsForm;
    };
    const Case cases[] = {
        {"backslashes", "a\\b\\c", "a/b/c", "a\\b\\c"},
        {"slashes", "/x/y", "/x/y", "\\x\\y"},
        {"mixed and doubled", "C:\\\\dir/sub\\", "C://dir/sub/", "C:\\\\dir\\sub\\"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string s = c.text;
        win2unix(s);
        EXPECT_EQ(s, c.unixForm);
        s = c.text;
        unix2win(s);
        EXPECT_EQ(s, c.windowsForm);

        // The extra element holds the terminating NUL, which the char pointer overloads need to
        // find the end.
        std::vector<char> chars(c.text, c.text + std::strlen(c.text) + 1);
        win2unix(chars.data());
        EXPECT_STREQ(chars.data(), c.unixForm);
        unix2win(chars.data());
        EXPECT_STREQ(chars.data(), c.windowsForm) << "after a round through the other form";

        Fl_Text_Buffer buffer;
        buffer.text(c.text);
        unix2win(&buffer);
        // Fl_Text_Buffer::text() returns an allocated copy that the caller has to release with
        // free.
        char* text = buffer.text();
        EXPECT_STREQ(text, c.windowsForm);
        free(text);
    }
    // Null is accepted by the pointer overloads and does nothing; the casts pick the overload.
    win2unix(static_cast<char*>(nullptr));
    unix2win(static_cast<char*>(nullptr));
    unix2win(static_cast<Fl_Text_Buffer*>(nullptr));
}

TEST(MakePathTest, LeavesPathsAsTheyAre)
{
    for (const char* p : {"/Library/ColorSync/Profiles/x.icc", "relative/a b.icm", ""}) {
        std::string path = p;
        makePath(path);
        EXPECT_EQ(path, p);
    }
}

// Paths a shell would split, expand or execute if the quoting failed.
const char* const kShellPaths[] = {
    "/a b/c.jpg",
    "it's",
    "$HOME and ${x}",
    "a\"b",
    "$(touch MARK)",
    "back`touch MARK`tick",
    "semi;colon|pipe&",
    "new\nline",
    "",
    "-n",
    "trailing\\",
    "*",
    "~user",
    "\xe9t\xe9",
    "''",
    "'\\''",
};

TEST_F(PlatformUtilitiesTest, ShellPathReadsBackAsTheSamePath)
{
    for (const char* p : kShellPaths) {
        SCOPED_TRACE(p);
        std::string quoted = p;
        makeShellPath(quoted);
        std::string echoed;
        // The quoted path is pasted into a shell command. printf with '%s' adds no line break and
        // takes the path as data, so the output must equal the original bytes.
        EXPECT_EQ(
            orv::platform::runProgramReadingOutput({"/bin/sh", "-c", "printf '%s' " + quoted}, echoed, 255),
            0);
        EXPECT_EQ(echoed, p);

        // The metadata tool's argument splitting must agree with the shell on quoted paths.
        std::vector<std::string> words;
        // The leading option shows that the quoted path stays one separate word. An empty path
        // must still give a word, so the result is -j and an empty string.
        ASSERT_TRUE(orv::detail::splitArguments("-j " + quoted, words));
        EXPECT_EQ(words, (std::vector<std::string>{"-j", p}));
    }
    EXPECT_FALSE(fs::exists(folder / "MARK"));
}

TEST(SplitArgumentsTest, QuotesOnlyAndNoExpansion)
{
    struct Case {
        const char* what;
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"blanks, tabs and line breaks separate", " a\tb\n  c ", {"a", "b", "c"}},
        {"empty text", "", {}},
        {"empty quotes are a word", "'' \"\"", {"", ""}},
        {"quotes join", "a'b c'\"d e\"f", {"ab cd ef"}},
        {"backslash quotes the next character", "a\\ b \\'", {"a b", "'"}},
        {"backslash in double quotes", "\"\\$x \\\" \\\\ \\n\"", {"$x \" \\ \\n"}},
        {"nothing expands", "$HOME ~ * $(id) `id` ; |", {"$HOME", "~", "*", "$(id)", "`id`", ";", "|"}},
        {"escaped line break joins", "a\\\nb", {"ab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The word already present shows that the splitter appends to the list instead of
        // replacing it; it is removed again before the comparison.
        std::vector<std::string> words{"tool"};
        ASSERT_TRUE(orv::detail::splitArguments(c.text, words));
        words.erase(words.begin());
        EXPECT_EQ(words, c.words);
    }
    // Text that ends inside a quote or right after a backslash is refused. In the last one the
    // closing quote is escaped, so the string stays open. The list must then be left as it was.
    for (const char* bad : {"'open", "\"open", "a\\", "\"a\\\""}) {
        SCOPED_TRACE(bad);
        std::vector<std::string> words{"tool"};
        EXPECT_FALSE(orv::detail::splitArguments(bad, words));
        EXPECT_EQ(words, std::vector<std::string>{"tool"});
    }
}

TEST_F(PlatformUtilitiesTest, ExiftoolGetsEachWordAndItsOutputIsCollected)
{
    // The tool's own path contains a blank, so it must be passed on whole and not split like the
    // arguments. The brackets make the borders between arguments visible.
    const fs::path tool = writeScript("metadata tool", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"
                                                       "printf '%0600d' 0\nexit 3\n");
    std::string name = "my $(touch MARK) photo's.jpg";
    makeShellPath(name);
    // Text already in the string has to survive, since the output is appended.
    std::string output = "kept:";
    const int status = orv::callExiftool(tool.string(), "-json  -G " + name, output);

    EXPECT_EQ(status, 3);
    // 600 digits span several 255-byte chunks; a reader that kept only the last chunk fails.
    EXPECT_EQ(output, "kept:[-json][-G][my $(touch MARK) photo's.jpg]" + std::string(600, '0'));
    EXPECT_FALSE(fs::exists(folder / "MARK"));

    output.clear();
    // Neither a tool that cannot be started nor arguments that cannot be split may add to the
    // output.
    EXPECT_EQ(orv::callExiftool((folder / "absent").string(), "", output), orv::platform::kCannotStart);
    EXPECT_EQ(orv::callExiftool(tool.string(), "'unclosed", output), -1);
    EXPECT_EQ(output, "");
}

TEST(BundlePathTest, DerivesTheFoldersByString)
{
    struct Case {
        const char* what;
        const char* bundle;
        const char* profiles;
        const char* application;
    };
    // The profiles folder lies beside the bundle and the application folder inside it. A trailing
    // slash is ignored for the first but kept for the second, which gives the double slash.
    const Case cases[] = {
        {"application bundle", "/Applications/Tool.app", "/Applications/profiles",
         "/Applications/Tool.app/Contents/MacOS"},
        {"trailing slash", "/Applications/Tool.app/", "/Applications/profiles",
         "/Applications/Tool.app//Contents/MacOS"},
        {"bundle at the root", "/Tool.app", "/profiles", "/Tool.app/Contents/MacOS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(orv::detail::profilesDirectoryOf(c.bundle), c.profiles);
        EXPECT_EQ(orv::detail::applicationDirectoryOf(c.bundle), c.application);
    }

    // Contents/Linux and Contents/MacOS are cut off only as whole folder names: Linuxish merely
    // starts the same, so there the result is just the module's folder.
    const struct {
        const char* module;
        const char* bundle;
    } modules[] = {
        {"/opt/Nimbrel.plugin/Contents/Linux/Nimbrel.so", "/opt/Nimbrel.plugin"},
        {"/Applications/Tool.app/Contents/MacOS/Tool", "/Applications/Tool.app"},
        {"/usr/lib/Contents/Linuxish/x.so", "/usr/lib/Contents/Linuxish"},
        {"/usr/bin/tool", "/usr/bin"},
        {"/tool", "/"},
    };
    for (const auto& m : modules) {
        SCOPED_TRACE(m.module);
        EXPECT_EQ(orv::detail::bundleOfModule(m.module), m.bundle);
    }
    // The trailing slash does not count as a level of its own; .prefs is what gets removed.
    EXPECT_EQ(orv::detail::containingFolder("/home/u/.fltk/nimbrel.org/.prefs/"),
              "/home/u/.fltk/nimbrel.org");
}

TEST(BundlePathTest, FindsTheFileThatHoldsTheCode)
{
    // This code is linked into the test program, so its bundle is the program's folder.
    std::string bundle = "unset";
    orv::getBundlePath(bundle);
    // The path is resolved through symbolic links, and its part before the last slash is the
    // expected bundle.
    const std::string program = fs::canonical("/proc/self/exe").string();
    EXPECT_EQ(bundle, program.substr(0, program.rfind('/')));

    char buffer[orv::kPathBufferSize];
    orv::getApplicationDirectory(buffer, sizeof buffer);
    // The folder is formed by appending text, so it is expected here even though the test program
    // is no real bundle.
    EXPECT_EQ(std::string(buffer), bundle + "/Contents/MacOS");
    orv::getSystemPrefsDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), bundle + "/Contents/MacOS");
    orv::getOrvProfilesDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), orv::detail::profilesDirectoryOf(bundle));
}

TEST(PathBufferTest, CutsShortAndAlwaysTerminates)
{
    // A copy of size bytes plus NUL would write one byte past the caller's buffer.
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // A size of 4 leaves room for three characters and the NUL at index 3, so the filler at index
    // 4 must survive.
    orv::detail::copyToBuffer("abcdef", buffer, 4);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(buffer[4], '#');

    std::memset(buffer, '#', sizeof buffer);
    // With size 0 there is no room even for the NUL, so nothing may be written; a null target is
    // ignored as well.
    orv::detail::copyToBuffer("abc", buffer, 0);
    EXPECT_EQ(buffer[0], '#');
    orv::detail::copyToBuffer("abc", nullptr, 8);

    // The public function keeps the same rule: size 5 gives four characters, the NUL at index 4
    // and an untouched index 5.
    orv::getApplicationDirectory(buffer, 5);
    EXPECT_EQ(std::strlen(buffer), 4u);
    EXPECT_EQ(buffer[5], '#');
}

TEST_F(PlatformUtilitiesTest, UserFoldersFollowHome)
{
    // This folder does not exist yet, and its name contains a blank.
    const fs::path home = folder / "new home";
    const ScopedEnvironment h("HOME", home.string());
    char buffer[orv::kPathBufferSize];

    orv::getHomeDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), home.string());
    EXPECT_TRUE(fs::is_directory(home)) << "a missing home folder is created";

    orv::getProjectsDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), (home / "orvprojects").string());
    struct stat info {};
    ASSERT_EQ(stat(buffer, &info), 0);
    // The mask can be read only by setting a new one, so it is set to 0 and put back at once.
    const mode_t mask = umask(0);
    umask(mask);
    // The created folder's mode depends on the mask: 022 leaves 0744, while 077 leaves 0700.
    EXPECT_EQ(info.st_mode & 07777, 0744 & ~mask);
    orv::getProjectsDirectory(buffer, sizeof buffer); // an existing folder is fine

    orv::getUserPrefsDirectory(buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer), (home / ".fltk" / orv::kVendorName).string());
}

TEST(InitEnvironmentTest, SetsRootsysLocaleAndTextDomain)
{
    // A different value is set first to show that initEnvironment overwrites it; leaving the scope
    // restores the earlier state.
    const ScopedEnvironment rootsys("ROOTSYS", "/somewhere/else");
    const std::string previousDomain = textdomain(nullptr);
    std::string bundle;
    orv::getBundlePath(bundle);

    EXPECT_EQ(orv::initEnvironment(), 0);
    // All results are fetched and the text domain and locale reset before the first ASSERT, which
    // would leave the function early. A null argument to the gettext calls only asks for the
    // current setting.
    const std::string domain = textdomain(nullptr);
    const char* boundFolder = bindtextdomain("vediruda", nullptr);
    const char* codeset = bind_textdomain_codeset("vediruda", nullptr);
    const char* root = getenv("ROOTSYS");
    textdomain(previousDomain.c_str());
    setlocale(LC_ALL, "C");

    ASSERT_NE(root, nullptr);
    EXPECT_EQ(std::string(root), bundle + "/Contents/MacOS/root");
    EXPECT_EQ(domain, "vediruda");
    ASSERT_NE(boundFolder, nullptr);
    EXPECT_EQ(std::string(boundFolder), bundle + "/Contents/Resources/locale");
    ASSERT_NE(codeset, nullptr);
    EXPECT_STREQ(codeset, "UTF-8");
}

TEST(OrvExceptionTest, KeepsItsMessageThroughCopies)
{
    const std::string text = "Error opening image file.";
    // This copy and the assigned one outlive the block that holds the original.
    const OrvException* copyOfHeap = nullptr;
    OrvException copy("other");
    {
        const OrvException original(text);
        EXPECT_EQ(std::string(original.what()), text);
        const OrvException constructed(original);
        copy = original;
        EXPECT_EQ(std::string(constructed.what()), text);
        EXPECT_NE(constructed.what(), original.what()) << "a copy holds its own text";
        copyOfHeap = new OrvException(original);
    }
    // The original is gone; the copies must not point into it.
    EXPECT_EQ(std::string(copy.what()), text);
    EXPECT_EQ(std::string(copyOfHeap->what()), text);
    delete copyOfHeap;

    try {
        // Catching by the base class checks that the message is reached through std::exception
        // too.
        throw OrvException(text);
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

TEST_F(PlatformUtilitiesTest, ExternalApplicationGetsTheImage)
{
    const fs::path done = folder / "done";
    // The script writes to another name and then renames the file, so done appears only with its
    // full content.
    const fs::path app =
        writeScript("viewer", "printf '%s' \"$1\" > '" + (folder / "partial").string() + "'\nmv '" +
                                  (folder / "partial").string() + "' '" + done.string() + "'\n");
    EXPECT_EQ(orv::openImageInExternalApplication(app.c_str(), "a b;$(x).exr"), 0);
    // The application runs on its own; wait for its result file rather than for the process.
    for (int i = 0; i < 500 && !fs::exists(done); ++i) {
        orv::sleep(10);
    }
    EXPECT_EQ(contents(done), "a b;$(x).exr");
    EXPECT_NE(orv::openImageInExternalApplication((folder / "absent").c_str(), "x"), 0);
    EXPECT_EQ(orv::openImageInExternalApplication(nullptr, "x"), -1);
}

} // namespace
