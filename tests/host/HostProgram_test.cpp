// nimbrel-host run as a program, with the test plug-in, on real files. Every run goes without a
// display, so the silent runs also go through the private virtual display.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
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

/// Starts nimbrel-host with `args` (the plug-in is the test plug-in), DISPLAY unset, `extra` added to
/// the environment; standard error goes to a file in `folder`. Returns the process id (-1 on failure).
pid_t spawnHost(const hosttest::TempFolder& folder, std::vector<std::string> args,
                const std::vector<std::string>& extra = {})
{
    std::vector<std::string> words = {NIMBREL_HOST_EXE, "--plugin", NIMBREL_TEST_PLUGIN};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "NIMBREL_TEST_PLUGIN_", 20) != 0 &&
            std::strncmp(*e, "TMPDIR=", 7) != 0 && std::strncmp(*e, "NIMBREL_MAX_MEMORY=", 19) != 0) {
            env.push_back(*e);
        }
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return hosttest::spawnProcess(words, env, folder.path(".stderr"), false);
}

/// Waits for a host from spawnHost: its exit status (128 + the signal when a signal ended it) and
/// standard error (whose file is removed).
HostRun waitHost(const hosttest::TempFolder& folder, pid_t pid)
{
    HostRun run;
    run.status = hosttest::waitStatus(pid);
    const std::string errPath = folder.path(".stderr");
    const std::vector<unsigned char> bytes = hosttest::readAll(errPath);
    run.err.assign(bytes.begin(), bytes.end());
    ::unlink(errPath.c_str());
    return run;
}

/// Runs nimbrel-host to its end (see spawnHost).
HostRun runHost(const hosttest::TempFolder& folder, std::vector<std::string> args,
                const std::vector<std::string>& extra = {})
{
    return waitHost(folder, spawnHost(folder, std::move(args), extra));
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

    const HostRun interactive = runHost(folder, {folder.path("in.tif"), folder.path("out.tif")});
    EXPECT_EQ(interactive.status, 1);
    EXPECT_NE(interactive.err.find("no X display"), std::string::npos) << interactive.err;
    EXPECT_FALSE(hosttest::exists(folder.path("out.tif")));

    // The About box cannot be shown with --silent: the hint must not offer it.
    const HostRun about = runHost(folder, {"--about"});
    EXPECT_EQ(about.status, 1);
    EXPECT_NE(about.err.find("nimbrel-host: no X display: the About box needs one (set DISPLAY)\n"),
              std::string::npos)
        << about.err;
    // A display that is named but cannot be reached is named back, not called missing.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--about"},
          std::vector<std::string>{folder.path("in.tif"), folder.path("out.tif")}}) {
        const HostRun unreachable = runHost(folder, args, {"DISPLAY=:4917"});
        EXPECT_EQ(unreachable.status, 1);
        EXPECT_NE(unreachable.err.find("nimbrel-host: cannot open the X display \":4917\": "),
                  std::string::npos)
            << unreachable.err;
        EXPECT_EQ(unreachable.err.find("set DISPLAY"), std::string::npos) << unreachable.err;
    }

    const HostRun unknown = runHost(folder, {"--fast", folder.path("in.tif"), folder.path("out.tif")});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("unknown option --fast"), std::string::npos) << unknown.err;

    const HostRun oneFile = runHost(folder, {"--silent", folder.path("in.tif")});
    EXPECT_EQ(oneFile.status, 1);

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
    const std::string root = folder.path("x").substr(0, folder.path("x").size() - 2);
    ImageFile good;
    good.document = hosttest::patterned(8, 8, 8, false);
    writeImageFile(folder.path("in.tif"), good);
    const HostRun run = runHost(folder, {"--silent", folder.path("in.tif"), folder.path("out.tif")},
                                {"NIMBREL_TEST_PLUGIN_ABORT=1", "TMPDIR=" + root});
    EXPECT_EQ(run.status, 128 + SIGABRT) << run.err;
    bool running = true;
    for (int waited = 0; waited < 100 && running; ++waited) {
        running = processUses(root + "/nimbrel-host-");
        if (running) {
            ::usleep(50 * 1000);
        }
    }
    EXPECT_FALSE(running) << "the private Xvfb outlived the host";
    EXPECT_FALSE(hosttest::exists(folder.path("out.tif")));
    std::vector<std::string> names = folder.names();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>{"in.tif"}) << "the private display's folder is removed";
}

/// The names in `folder`, sorted.
std::vector<std::string> sortedNames(const hosttest::TempFolder& folder)
{
    std::vector<std::string> names = folder.names();
    std::sort(names.begin(), names.end());
    return names;
}

// A document that cannot fit is refused from its header, with exit status 3, before anything is
// allocated for it: the crafted files below claim 60000 x 60000 pixels in a few dozen bytes.
TEST(HostProgramTest, DocumentsThatCannotFitAreRefusedAsOutOfMemory)
{
    hosttest::TempFolder folder;
    hosttest::writeAll(folder.path("big.png"), hosttest::pngHeaderOnly(60000, 60000));
    hosttest::writeAll(folder.path("big.tif"),
                       hosttest::directoryFirstTiff(60000, 60000, 1, std::vector<unsigned char>{}));
    hosttest::writeAll(folder.path("huge.tif"),
                       hosttest::directoryFirstTiff(1000000, 1000000, 1, std::vector<unsigned char>{}));
    ImageFile good;
    good.document = hosttest::patterned(300, 200, 8, false);
    writeImageFile(folder.path("good.png"), good);
    const struct {
        const char* what;
        std::vector<std::string> options;
        const char* input;
        const char* expected;
    } cases[] = {
        {"crafted PNG, option",
         {"--max-memory=1G"},
         "big.png",
         "the image is 60000 x 60000 pixels and a run needs about 2"},
        {"crafted TIFF, option",
         {"--max-memory", "1G"},
         "big.tif",
         "but 1.0 GB are allowed (a larger limit: --max-memory SIZE)"},
        {"crafted TIFF, the machine's memory", {}, "huge.tif", "are available"},
        // (The setting is tried on a small file: a crafted one would cost gigabytes where it is ignored.)
        {"a sound file over the limit, setting",
         {"NIMBREL_MAX_MEMORY=1M"},
         "good.png",
         "300 x 200 pixels and a run needs about 3.8 MB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args;
        std::vector<std::string> env;
        for (const std::string& o : c.options) {
            (o.find('=') != std::string::npos && o[0] != '-' ? env : args).push_back(o);
        }
        args.insert(args.end(), {"--silent", folder.path(c.input), folder.path("out.png")});
        const HostRun run = runHost(folder, args, env);
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_NE(run.err.find("nimbrel-host: cannot read \"" + folder.path(c.input) + "\": "),
                  std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
    const HostRun raised =
        runHost(folder, {"--max-memory=64M", "--silent", folder.path("good.png"), folder.path("out.png")});
    EXPECT_EQ(raised.status, 0) << raised.err;
    ::unlink(folder.path("out.png").c_str());
    const HostRun bad =
        runHost(folder, {"--max-memory=lots", "--silent", folder.path("good.png"), folder.path("out.png")});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("--max-memory needs a size, such as 512M or 8G (not \"lots\")"), std::string::npos)
        << bad.err;
    EXPECT_EQ(sortedNames(folder), (std::vector<std::string>{"big.png", "big.tif", "good.png", "huge.tif"}));
}

// A replaced output keeps its permissions (it got those of a new file), and the input is never replaced
// by its own result, also when OUTPUT reaches it through a link.
TEST(HostProgramTest, ReplacedFilesKeepTheirModeAndTheInputIsNeverItsOwnOutput)
{
    hosttest::TempFolder folder;
    ImageFile input;
    input.document = hosttest::patterned(20, 10, 8, false);
    writeImageFile(folder.path("in.tif"), input);
    const std::vector<unsigned char> original = hosttest::readAll(folder.path("in.tif"));
    hosttest::writeAll(folder.path("out.tif"), {1, 2, 3});
    ASSERT_EQ(::chmod(folder.path("out.tif").c_str(), 0604), 0);
    const HostRun replace = runHost(folder, {"--silent", folder.path("in.tif"), folder.path("out.tif")});
    ASSERT_EQ(replace.status, 0) << replace.err;
    struct stat st;
    ASSERT_EQ(::stat(folder.path("out.tif").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    expectInverse(readImageFile(folder.path("in.tif")), readImageFile(folder.path("out.tif")));

    // A link as OUTPUT stays a link; the file it names gets the result.
    ASSERT_EQ(::symlink("out.tif", folder.path("to-out.tif").c_str()), 0);
    ::unlink(folder.path("out.tif").c_str());
    hosttest::writeAll(folder.path("out.tif"), {1});
    const HostRun throughLink =
        runHost(folder, {"--silent", folder.path("in.tif"), folder.path("to-out.tif")});
    ASSERT_EQ(throughLink.status, 0) << throughLink.err;
    ASSERT_EQ(::lstat(folder.path("to-out.tif").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    expectInverse(readImageFile(folder.path("in.tif")), readImageFile(folder.path("out.tif")));

    ASSERT_EQ(::symlink("in.tif", folder.path("soft.tif").c_str()), 0);
    ASSERT_EQ(::link(folder.path("in.tif").c_str(), folder.path("hard.tif").c_str()), 0);
    for (const char* output : {"in.tif", "soft.tif", "hard.tif"}) {
        SCOPED_TRACE(output);
        const HostRun run = runHost(folder, {"--silent", folder.path("in.tif"), folder.path(output)});
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find("cannot write \"" + folder.path(output) + "\": it is the input file"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(hosttest::readAll(folder.path("in.tif")), original) << "the input is kept";
    }
    EXPECT_EQ(sortedNames(folder),
              (std::vector<std::string>{"hard.tif", "in.tif", "out.tif", "soft.tif", "to-out.tif"}));
}

// A name of up to 255 bytes is a good name: the temporary name beside it must fit as well. A longer one
// is refused before the filter runs.
TEST(HostProgramTest, LongOutputNamesWorkAndTooLongOnesAreRefusedBeforeTheFilter)
{
    hosttest::TempFolder folder;
    ImageFile input;
    input.document = hosttest::patterned(8, 8, 8, false);
    writeImageFile(folder.path("in.tif"), input);
    for (const std::size_t length : {std::size_t(248), std::size_t(255)}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".tif";
        const HostRun run = runHost(folder, {"--silent", folder.path("in.tif"), folder.path(name)});
        EXPECT_EQ(run.status, 0) << run.err;
        expectInverse(readImageFile(folder.path("in.tif")), readImageFile(folder.path(name)));
        ::unlink(folder.path(name).c_str());
    }
    const std::string tooLong = std::string(252, 'n') + ".tif";
    const HostRun run = runHost(folder, {"--trace", "--silent", folder.path("in.tif"), folder.path(tooLong)});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("\": the file name is longer than 255 bytes\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("PluginMain"), std::string::npos) << "the filter did not run: " << run.err;
    EXPECT_EQ(sortedNames(folder), std::vector<std::string>{"in.tif"});
}

bool waitForFile(const std::string& path)
{
    for (int i = 0; i < 400 && !hosttest::exists(path); ++i) {
        ::usleep(50 * 1000);
    }
    return hosttest::exists(path);
}

// A host stopped by a signal removes its temporary output and its private display's folder, then ends by
// that signal; a host killed outright leaves a folder that the next run removes.
TEST(HostProgramTest, SignalsLeaveNoFileBehind)
{
    hosttest::TempFolder folder;
    const std::string tmp = folder.path("tmp");
    ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);
    ImageFile input;
    input.document = hosttest::patterned(16, 16, 8, false);
    writeImageFile(folder.path("in.tif"), input);
    const std::string marker = folder.path("started");
    auto tmpNames = [&tmp] {
        std::vector<std::string> names;
        DIR* d = ::opendir(tmp.c_str());
        while (dirent* e = d ? ::readdir(d) : nullptr) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.push_back(e->d_name);
            }
        }
        if (d) {
            ::closedir(d);
        }
        return names;
    };
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
        SCOPED_TRACE(strsignal(sig));
        const pid_t pid = spawnHost(folder, {"--silent", folder.path("in.tif"), folder.path("out.tif")},
                                    {"NIMBREL_TEST_PLUGIN_WAIT=" + marker, "TMPDIR=" + tmp});
        ASSERT_TRUE(waitForFile(marker));
        EXPECT_EQ(tmpNames().size(), 1u) << "the private display's folder, while the filter runs";
        ::kill(pid, sig);
        const HostRun run = waitHost(folder, pid);
        ::unlink(marker.c_str());
        EXPECT_EQ(run.status, 128 + sig) << run.err;
        if (sig == SIGKILL) {
            EXPECT_EQ(tmpNames().size(), 1u) << "nothing can clean up after SIGKILL";
            const HostRun next = runHost(folder, {"--silent", folder.path("in.tif"), folder.path("out.tif")},
                                         {"TMPDIR=" + tmp});
            EXPECT_EQ(next.status, 0) << next.err;
            ::unlink(folder.path("out.tif").c_str());
        }
        EXPECT_TRUE(tmpNames().empty()) << tmpNames().front();
        EXPECT_EQ(sortedNames(folder), (std::vector<std::string>{"in.tif", "tmp"}));
    }

    // While the output is written: the temporary file goes, and the output is not made.
    ImageFile large;
    large.document = hosttest::patterned(1500, 1500, 16, false);
    writeImageFile(folder.path("large.tif"), large);
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.path("").c_str(), IN_CREATE), 0);
    const pid_t pid =
        spawnHost(folder, {"--silent", folder.path("large.tif"), folder.path("out.tif")}, {"TMPDIR=" + tmp});
    bool seen = false;
    alignas(inotify_event) char events[4096];
    struct pollfd p = {watch, POLLIN, 0};
    while (!seen && ::poll(&p, 1, 20000) == 1) {
        const ssize_t n = ::read(watch, events, sizeof events);
        for (ssize_t at = 0; at < n;) {
            const inotify_event* e = reinterpret_cast<const inotify_event*>(events + at);
            if (e->len > 0 && e->name[0] == '.' && std::strcmp(e->name, ".stderr") != 0) {
                seen = true;
            }
            at += ssize_t(sizeof(inotify_event) + e->len);
        }
    }
    ::kill(pid, SIGTERM);
    ::close(watch);
    const HostRun run = waitHost(folder, pid);
    EXPECT_TRUE(seen) << "the temporary output was never made";
    EXPECT_EQ(run.status, 128 + SIGTERM) << run.err;
    EXPECT_EQ(sortedNames(folder), (std::vector<std::string>{"in.tif", "large.tif", "tmp"}));
    EXPECT_TRUE(tmpNames().empty());
    ::rmdir(tmp.c_str());
}

/// The length of a file's header: what a reader needs before the first sample.
std::size_t headerLength(const std::vector<unsigned char>& b, const std::string& ext)
{
    auto find = [&b](std::initializer_list<unsigned char> what, std::size_t from) {
        const auto at = std::search(b.begin() + std::ptrdiff_t(from), b.end(), what.begin(), what.end());
        return std::size_t(at - b.begin());
    };
    if (ext == "png") {
        return 33; // signature and header chunk
    }
    if (ext == "jpg") {
        return find({0xFF, 0xDA}, 2) + 2;
    }
    if (ext == "hdr") {
        return find({'\n'}, find({'\n', '\n'}, 0) + 2) + 1; // the header and the resolution line
    }
    if (ext == "exr") {
        std::size_t at = 8; // magic and version, then attributes: name, type, size, value; an empty name ends
        while (at < b.size() && b[at] != 0) {
            at = find({0}, find({0}, at) + 1) + 1;
            at += 4 + std::size_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | b[at + 3] << 24);
        }
        return at + 1;
    }
    return 8; // TIFF: the byte order and the directory's offset
}

/// A small copy of a photograph at the depth: tone-mapped (v / (1 + v), square root) for integer depths.
ImageFile smallCopy(const ImageFile& photo, int depth, bool alpha)
{
    const Document& src = photo.document;
    const int w = 48;
    const int h = 32;
    ImageFile copy;
    copy.document = Document(w, h, depth, alpha && src.hasAlpha());
    for (int p = 0; p < (copy.document.hasAlpha() ? 4 : 3); ++p) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const double v = src.sample(p, x * src.width / w, y * src.height / h);
                const double t = std::sqrt(std::max(v, 0.0) / (1.0 + std::max(v, 0.0)));
                copy.document.setSample(p, x, y, depth == 8 ? t * 255 : depth == 16 ? t * 32768 : v);
            }
        }
    }
    return copy;
}

bool sameSamples(const Document& a, const Document& b)
{
    if (a.width != b.width || a.height != b.height || a.depth != b.depth || a.hasAlpha() != b.hasAlpha()) {
        return false;
    }
    for (int p = 0; p < (a.hasAlpha() ? 4 : 3); ++p) {
        if (std::memcmp(a.plane(p), b.plane(p), a.planeBytes()) != 0) {
            return false;
        }
    }
    return true;
}

// Cut and bit-flipped copies of a real photograph in every format: each run ends in one clear line and
// exit status 1, or in the right image; never in a success with a made-up picture, never with a file
// left behind. Formats whose samples carry a checksum (PNG, and OpenEXR's zip blocks) must also give the
// right samples whenever a flipped copy is accepted; elsewhere a flipped sample is an image like any other.
TEST(HostProgramTest, DamagedCopiesOfAPhotographEndInAClearErrorOrTheRightImage)
{
    hosttest::TempFolder folder;
    const ImageFile photo = readImageFile(NIMBREL_HDR_DATA_DIR "/StillLife.exr");
    const struct {
        const char* ext;
        int depth;
        bool alpha;
        bool checksummed;
    } formats[] = {{"tif", 16, true, false},
                   {"png", 8, false, true},
                   {"jpg", 8, false, false},
                   {"exr", 32, true, true},
                   {"hdr", 32, false, false}};
    for (const auto& f : formats) {
        const std::string source = folder.path(std::string("photo.") + f.ext);
        writeImageFile(source, smallCopy(photo, f.depth, f.alpha));
        const ImageFile sound = readImageFile(source);
        const std::vector<unsigned char> bytes = hosttest::readAll(source);
        struct Variant {
            std::string what;
            std::vector<unsigned char> bytes;
            bool truncated;
        };
        std::vector<Variant> variants;
        const std::size_t cuts[] = {headerLength(bytes, f.ext), bytes.size() / 10, bytes.size() / 2,
                                    bytes.size() * 99 / 100};
        for (const std::size_t cut : cuts) {
            variants.push_back({"cut at " + std::to_string(cut),
                                {bytes.begin(), bytes.begin() + std::ptrdiff_t(cut)},
                                true});
        }
        for (int k = 1; k <= 8; ++k) {
            const std::size_t at = k <= 2 ? std::size_t(k) * 9 : bytes.size() * std::size_t(k - 2) / 7;
            Variant v{"bit " + std::to_string(k % 8) + " of byte " + std::to_string(at) + " flipped", bytes,
                      false};
            v.bytes[at] ^= std::uint8_t(1u << (k % 8));
            variants.push_back(v);
        }
        for (const Variant& v : variants) {
            SCOPED_TRACE(std::string(f.ext) + ": " + v.what);
            const std::string damagedPath = folder.path(std::string("damaged.") + f.ext);
            const std::string output = folder.path("out.tif"); // exact at every depth
            hosttest::writeAll(damagedPath, v.bytes);
            const HostRun run = runHost(folder, {"--silent", damagedPath, output});
            if (run.status == 1) {
                EXPECT_EQ(run.err.rfind("nimbrel-host: cannot read \"" + damagedPath + "\": ", 0), 0u)
                    << run.err;
                EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
                EXPECT_FALSE(hosttest::exists(output));
            } else {
                ASSERT_EQ(run.status, 0) << run.err;
                const ImageFile accepted = readImageFile(damagedPath);
                if (v.truncated || f.checksummed) {
                    EXPECT_TRUE(sameSamples(accepted.document, sound.document)) << "a made-up picture";
                } else {
                    EXPECT_EQ(accepted.document.width, sound.document.width);
                    EXPECT_EQ(accepted.document.height, sound.document.height);
                }
                expectInverse(accepted, readImageFile(output));
                ::unlink(output.c_str());
            }
            ::unlink(damagedPath.c_str());
        }
        ::unlink(source.c_str());
        EXPECT_TRUE(folder.names().empty()) << folder.names().front();
    }
}

} // namespace
