// nimbrel-host run as a program, with the test plug-in, on real files. Every run goes without a
// display, so the silent runs also go through the private virtual display.

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testFiles.h"

#include "host/Document.h"
#include "host/ImageFile.h"

// POSIX leaves this declaration to the program. runHost copies the list to build the child's
// environment.
extern char** environ;

namespace {

using nimbrel::host::Document;
using nimbrel::host::ImageFile;
using nimbrel::host::readImageFile;
using nimbrel::host::writeImageFile;

// The status stays -1 if the program could not be started, which matches no expected exit status,
// so such a run fails its test.
struct HostRun {
    int status = -1;
    std::string err;
};

/// Runs nimbrel-host with `args` (the plug-in is the test plug-in), DISPLAY unset, `extra` added to
/// the environment; standard error is captured.
HostRun runHost(const hosttest::TempFolder& folder, std::vector<std::string> args,
                const std::vector<std::string>& extra = {})
{
    // The first word is both the path that is started and the child's argv[0].
    std::vector<std::string> words = {NIMBREL_HOST_EXE, "--plugin", NIMBREL_TEST_PLUGIN};
    words.insert(words.end(), args.begin(), args.end());
    // These pointers refer to the strings in words, so words must not grow or change between here
    // and the spawn.
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    // posix_spawn finds the end of both lists by a null pointer; without it, it would read past
    // the array.
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // Settings for the test plug-in and TMPDIR are dropped along with DISPLAY, so values from
        // the developer's shell cannot change a run. The compared lengths include the "=" of the
        // two full names, while the plug-in entry is a prefix that covers every setting starting
        // with it.
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "NIMBREL_TEST_PLUGIN_", 20) != 0 &&
            std::strncmp(*e, "TMPDIR=", 7) != 0) {
            env.push_back(*e);
        }
    }
    // Added after the filter, so a TMPDIR or plug-in setting given by a test is the only one of
    // its name in the list.
    env.insert(env.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    const std::string errPath = folder.path(".stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to a file, not a pipe: the child cannot block on a full pipe while this
    // process waits for it, and it sees no terminal there.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    HostRun run;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        // An end by signal is reported the way a shell does it, as 128 plus the signal number: an
        // abort, signal 6 on Linux, gives 134. A normal exit gives its own status.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    // Read only after the wait, when the host has written all its messages. The file is then
    // removed, so a later folder.names() does not list it.
    const std::vector<unsigned char> bytes = hosttest::readAll(errPath);
    run.err.assign(bytes.begin(), bytes.end());
    ::unlink(errPath.c_str());
    return run;
}

// The value the test plug-in must produce for a colour sample, on the host's scale for the depth:
// 200 becomes 55 at 8 bits, 32768 becomes 0 at 16 bits, and 0.25 becomes -0.25 for float samples.
double inverse(int depth, double v)
{
    return depth == 8 ? 255.0 - v : depth == 16 ? 32768.0 - v : -v;
}

// Compares a whole output with its input. Size, depth and alpha are asserted first because the
// loops use the input's limits for both documents. A failed ASSERT leaves only this function, so
// the caller goes on with its next case.
void expectInverse(const ImageFile& in, const ImageFile& out)
{
    const Document& a = in.document;
    const Document& b = out.document;
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    ASSERT_EQ(a.depth, b.depth) << "the output keeps the input's depth";
    ASSERT_EQ(a.hasAlpha(), b.hasAlpha());
    // This compares the 16-bit alpha kept from the files themselves; plane 3 below compares alpha
    // as the host's samples.
    EXPECT_EQ(in.fileAlpha16, out.fileAlpha16) << "alpha unchanged";
    for (int p = 0; p < (a.hasAlpha() ? 4 : 3); ++p) {
        for (int y = 0; y < a.height; ++y) {
            for (int x = 0; x < a.width; ++x) {
                // Planes 0 to 2 are colour and must be inverted; plane 3 is alpha and must come
                // through as it was.
                const double expected = p == 3 ? a.sample(p, x, y) : inverse(a.depth, a.sample(p, x, y));
                ASSERT_EQ(b.sample(p, x, y), expected) << "plane " << p << " at " << x << "," << y;
            }
        }
    }
}

// The depth is what the input must have when read; expectInverse then demands the same of the
// output.
struct RoundTripCase {
    const char* what;
    const char* input; // a name in the test folder, or a path
    const char* output;
    int depth;
};

// The first two inputs are written by the test itself. The third is a photograph from the data
// folder, given by its full path.
const RoundTripCase kRoundTrips[] = {
    {"8-bit TIFF with alpha", "in8.tif", "out8.tif", 8},
    {"16-bit PNG with alpha", "in16.png", "out16.png", 16},
    {"32-bit OpenEXR photograph", NIMBREL_HDR_DATA_DIR "/StillLife.exr", "out32.exr", 32},
};

TEST(HostProgramTest, SilentRunsRoundTripFilesAtEveryDepth)
{
    hosttest::TempFolder folder;
    ImageFile eight;
    eight.document = hosttest::patterned(131, 67, 8, true);
    writeImageFile(folder.path("in8.tif"), eight);
    ImageFile sixteen;
    sixteen.document = hosttest::patterned(70, 101, 16, true);
    writeImageFile(folder.path("in16.png"), sixteen);
    for (const RoundTripCase& c : kRoundTrips) {
        SCOPED_TRACE(c.what);
        // A leading slash marks a full path, which is used as it is, so the data folder must be
        // configured as an absolute path.
        const std::string input = c.input[0] == '/' ? std::string(c.input) : folder.path(c.input);
        const HostRun run = runHost(folder, {"--silent", input, folder.path(c.output)});
        // Ends the test at the first failed run, since there may be no output to read back.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << "no progress bar when standard error is no terminal";
        const ImageFile in = readImageFile(input);
        const ImageFile out = readImageFile(folder.path(c.output));
        EXPECT_EQ(in.document.depth, c.depth);
        expectInverse(in, out);
    }
}

// The first file is the input and the second the output. A "%" in the expected text stands for the
// test folder, whose name is known only at run time.
struct BadRunCase {
    const char* what;
    std::vector<std::string> files; // names in the test folder, made by the test
    const char* expected;           // part of standard error
};

TEST(HostProgramTest, BadInputsAndOutputsEndWithAMessageAndNoOutput)
{
    hosttest::TempFolder folder;
    ImageFile good;
    good.document = hosttest::patterned(40, 30, 8, false);
    writeImageFile(folder.path("good.tif"), good);
    // Only the first half of the bytes is kept, so the file still starts like a real image.
    hosttest::truncateCopy(folder.path("good.tif"), folder.path("cut.tif"), 0.5);
    hosttest::truncateCopy(NIMBREL_HDR_DATA_DIR "/Desk.exr", folder.path("cut.exr"), 0.5);
    hosttest::writeAll(folder.path("text.png"), {'n', 'o', '\n'});
    const BadRunCase cases[] = {
        {"truncated TIFF",
         {"cut.tif", "o.tif"},
         "nimbrel-host: cannot read \"%/cut.tif\": the file is damaged"},
        {"truncated OpenEXR",
         {"cut.exr", "o.exr"},
         "cannot read \"%/cut.exr\": the file is damaged or truncated"},
        {"not an image", {"text.png", "o.png"}, "cannot read \"%/text.png\": not an image file"},
        {"missing input", {"none.tif", "o.tif"}, "cannot read \"%/none.tif\": no such file"},
        {"output folder missing", {"good.tif", "no/o.tif"}, "cannot write \"%/no/o.tif\": no such folder"},
        {"output cannot hold the depth", {"good.tif", "o.exr"}, "OpenEXR cannot hold the document's 8-bit"},
    };
    for (const BadRunCase& c : cases) {
        SCOPED_TRACE(c.what);
        const HostRun run = runHost(folder, {"--silent", folder.path(c.files[0]), folder.path(c.files[1])});
        EXPECT_EQ(run.status, 1);
        std::string expected = c.expected;
        if (expected.find('%') != std::string::npos) {
            // path("") ends with a slash, which is cut off because the expected text brings its
            // own: "/tmp/t/" becomes "/tmp/t", and "%/cut.tif" becomes "/tmp/t/cut.tif". The last
            // case has no "%" and is left alone.
            expected.replace(expected.find('%'), 1, folder.path("").substr(0, folder.path("").size() - 1));
        }
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
        // Exactly one line break means one message, with no second report of the same problem from
        // a library or a caller.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << "one line: " << run.err;
    }
    std::vector<std::string> names = folder.names();
    // Sorted so that the comparison does not depend on the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cut.exr", "cut.tif", "good.tif", "text.png"}))
        << "no output and no temporary file";
}

// The code is text because it reaches the plug-in through an environment variable.
struct ResultCase {
    const char* code;
    int status;
    const char* expected;
};

// The output is written only for result 0; each code maps to its own exit status.
TEST(HostProgramTest, ResultCodesGiveTheirExitStatusAndNoOutput)
{
    hosttest::TempFolder folder;
    ImageFile good;
    good.document = hosttest::patterned(100, 60, 8, false);
    writeImageFile(folder.path("in.png"), good);
    const ResultCase cases[] = {
        {"-128", 2, "cancelled by the user; \""},
        {"-108", 3, "out of memory"},
        {"-30100", 4, "reported bad parameters"},
        {"-42", 5, "result code -42"},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.code);
        const HostRun run = runHost(folder, {"--silent", folder.path("in.png"), folder.path("out.png")},
                                    {std::string("NIMBREL_TEST_PLUGIN_RESULT=") + c.code});
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        // Whatever the code, the message must also tell the user that the output was not written.
        EXPECT_NE(run.err.find("was not written"), std::string::npos) << run.err;
        EXPECT_FALSE(hosttest::exists(folder.path("out.png")));
    }
}

TEST(HostProgramTest, CommandLineAndDisplayProblemsAreExplained)
{
    hosttest::TempFolder folder;
    ImageFile good;
    good.document = hosttest::patterned(4, 4, 8, false);
    writeImageFile(folder.path("in.tif"), good);

    // Without --silent the host wants a window, and runHost has removed DISPLAY, so it must stop
    // before writing.
    const HostRun interactive = runHost(folder, {folder.path("in.tif"), folder.path("out.tif")});
    EXPECT_EQ(interactive.status, 1);
    EXPECT_NE(interactive.err.find("no X display"), std::string::npos) << interactive.err;
    EXPECT_FALSE(hosttest::exists(folder.path("out.tif")));

    // The About box cannot be shown with --silent: the hint must not offer it.
    const HostRun about = runHost(folder, {"--about"});
    EXPECT_EQ(about.status, 1);
    // The line break is part of the expected text: any hint added after "(set DISPLAY)" on that
    // line would make the search fail.
    EXPECT_NE(about.err.find("nimbrel-host: no X display: the About box needs one (set DISPLAY)\n"),
              std::string::npos)
        << about.err;

    const HostRun unknown = runHost(folder, {"--fast", folder.path("in.tif"), folder.path("out.tif")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("unknown option --fast"), std::string::npos) << unknown.err;

    // One file is too few for a silent run, as the output is missing.
    const HostRun oneFile = runHost(folder, {"--silent", folder.path("in.tif")});
    EXPECT_EQ(oneFile.status, 1);

    // With --progress the percentage is written even though standard error is a file here; without
    // it, the round-trip test expects silence.
    const HostRun progress =
        runHost(folder, {"--silent", "--progress", folder.path("in.tif"), folder.path("p.tif")});
    EXPECT_EQ(progress.status, 0) << progress.err;
    EXPECT_NE(progress.err.find("100%"), std::string::npos) << progress.err;
}

/// True while a process's command line names something under `folder`.
bool processUses(const std::string& folder)
{
    // If /proc cannot be opened, the loop below ends at once and the answer is false.
    DIR* proc = ::opendir("/proc");
    bool found = false;
    while (dirent* entry = proc ? ::readdir(proc) : nullptr) {
        // Process folders are named by number; other entries of /proc are skipped.
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        const std::string process = std::string("/proc/") + entry->d_name;
        std::string stat;
        // A process may end between the listing and this read. The string then stays empty, which
        // matches nothing below.
        std::getline(std::ifstream(process + "/stat"), stat);
        // The command name stands in parentheses and may itself hold spaces or a ")", so the state
        // letter is looked for after the last one, as in "42 (Xvfb) Z 1".
        const std::string::size_type name = stat.rfind(')');
        // A zombie has already ended and only waits for its parent to collect it, so it must not
        // count as running.
        const bool zombie = name != std::string::npos && stat.compare(name, 3, ") Z") == 0;
        std::string line;
        // The arguments are separated by zero bytes, which std::string keeps, so one search covers
        // them all.
        std::getline(std::ifstream(process + "/cmdline"), line, '\n');
        if (!zombie && line.find(folder) != std::string::npos) {
            found = true;
        }
    }
    if (proc) {
        ::closedir(proc);
    }
    return found;
}

// A host that dies in the middle of a silent run (here the plug-in aborts) must not leave its private
// Xvfb running: it stayed behind for good, one server per crash.
TEST(HostProgramTest, APrivateDisplayEndsWithAHostThatDies)
{
    hosttest::TempFolder folder;
    // Takes "/x" off the end, which leaves the folder without a trailing slash.
    const std::string root = folder.path("x").substr(0, folder.path("x").size() - 2);
    ImageFile good;
    good.document = hosttest::patterned(8, 8, 8, false);
    writeImageFile(folder.path("in.tif"), good);
    // TMPDIR puts the host's temporary folder inside the test folder. That gives the server's
    // command line a path which belongs to this test alone, and processUses can search for it.
    const HostRun run = runHost(folder, {"--silent", folder.path("in.tif"), folder.path("out.tif")},
                                {"NIMBREL_TEST_PLUGIN_ABORT=1", "TMPDIR=" + root});
    EXPECT_EQ(run.status, 128 + SIGABRT) << run.err;
    bool running = true;
    // The server ends some time after the host, so it is polled: up to 100 waits of 50 ms, about 5
    // seconds, and the loop stops as soon as it is gone.
    for (int waited = 0; waited < 100 && running; ++waited) {
        running = processUses(root + "/nimbrel-host-");
        if (running) {
            ::usleep(50 * 1000);
        }
    }
    EXPECT_FALSE(running) << "the private Xvfb outlived the host";
    EXPECT_FALSE(hosttest::exists(folder.path("out.tif")));
    // Nobody is left to remove the server's folder after such an end.
    for (const std::string& name : folder.names()) {
        // True for names that begin with the prefix. The two files go first because rmdir removes
        // only an empty folder.
        if (name.rfind("nimbrel-host-", 0) == 0) {
            ::unlink(folder.path(name + "/Xauthority").c_str());
            ::unlink(folder.path(name + "/Xvfb.log").c_str());
            ::rmdir(folder.path(name).c_str());
        }
    }
}

} // namespace
