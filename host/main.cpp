// nimbrel-host: loads the filter plug-in and drives it over an image file as an image editor would.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "host/CommandLine.h"
#include "host/Driver.h"
#include "host/ImageFile.h"
#include "host/PluginLoader.h"
#include "host/Prefault.h"
#include "host/ProgressBar.h"
#include "host/Session.h"
#include "host/SignalCleanup.h"
#include "host/VirtualDisplay.h"

namespace {

using namespace nimbrel::host;

// Hands the status back so that callers can print and return in one statement; without one given,
// the run counts as a host error.
int fail(const std::string& message, int status = kExitHostError)
{
    std::fprintf(stderr, "nimbrel-host: %s\n", message.c_str());
    return status;
}

std::string quoted(const std::string& s)
{
    return "\"" + s + "\"";
}

/// Stage times of one run on standard error when NIMBREL_TIMINGS is set, in the plug-in's own form, so
/// one run shows where the time of a render goes, file to file.
class StageClock {
public:
    StageClock() : on_(std::getenv("NIMBREL_TIMINGS") != nullptr), last_(std::chrono::steady_clock::now()) {}
    void lap(const char* stage)
    {
        if (!on_) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        std::fprintf(stderr, "nimbrel-host: %-14s %8.3f s\n", stage,
                     std::chrono::duration<double>(now - last_).count());
        last_ = now;
    }

private:
    bool on_;
    std::chrono::steady_clock::time_point last_;
};

/// Makes sure an X display is there: the user's, or a private Xvfb for a silent run, launched but not
/// yet waited for (see VirtualDisplay::launch). `remedy` says what the user can do without one.
std::unique_ptr<VirtualDisplay> launchDisplay(bool silent, const char* what, const char* remedy)
{
    if (VirtualDisplay::displayUsable()) {
        return nullptr;
    }
    if (!silent) {
        const char* name = std::getenv("DISPLAY");
        if (name != nullptr && *name != '\0') {
            throw DisplayError("cannot open the X display " + quoted(name) + ": " + what +
                               " needs one (is the X server running, and may this user connect to it?)");
        }
        throw DisplayError(std::string("no X display: ") + what + " needs one (" + remedy + ")");
    }
    return VirtualDisplay::launch();
}

/// launchDisplay, waited for.
std::unique_ptr<VirtualDisplay> ensureDisplay(bool silent, const char* what, const char* remedy)
{
    std::unique_ptr<VirtualDisplay> display = launchDisplay(silent, what, remedy);
    if (display) {
        display->waitReady();
    }
    return display;
}

int about(const CommandLine& line)
{
    // Passing false for `silent` means a missing display is an error here: an About box on a
    // private virtual server would be seen by nobody.
    std::unique_ptr<VirtualDisplay> display = ensureDisplay(false, "the About box", "set DISPLAY");
    PluginMainProc entry = reinterpret_cast<PluginMainProc>(loadPluginMain(line.plugin));
    // The About call works on no image, but a Session needs a document, so it gets one of 0 by 0.
    // It is declared before the session, which refers to it, and is therefore destroyed after it.
    Document none(0, 0, 8);
    SessionOptions options;
    options.trace = line.trace ? stderr : nullptr;
    Session session(none, options);
    const std::int16_t result = runAbout(session, entry);
    return result == 0 ? int(kExitDone) : fail(resultMeaning(result), exitStatusFor(result));
}

int render(const CommandLine& line)
{
    // The private display's server comes up while the input is read; a problem with the display is
    // reported only after those of the input and the output, as when it is started after them.
    StageClock clock;
    std::unique_ptr<VirtualDisplay> display;
    std::exception_ptr displayProblem;
    try {
        display = launchDisplay(line.silent, "the filter's dialog",
                                "set DISPLAY, or render without the dialog with --silent");
    } catch (const DisplayError&) {
        displayProblem = std::current_exception();
    }
    ImageFile image = readImageFile(line.input, line.maxMemory);
    clock.lap("decode");
    const std::string note = checkOutput(line.output, image);
    if (!note.empty()) {
        std::fprintf(stderr, "nimbrel-host: %s\n", note.c_str());
    }
    if (displayProblem) {
        std::rethrow_exception(displayProblem);
    }
    if (display) {
        display->waitReady();
    }
    clock.lap("display");
    PluginMainProc entry = reinterpret_cast<PluginMainProc>(loadPluginMain(line.plugin));

    SessionOptions options;
    options.replay = line.silent;
    options.playInfo = line.silent ? kPlayModeSilent : std::int16_t(kPlayModeDisplayDialog);
    options.trace = line.trace ? stderr : nullptr;
    options.keepLog = false;
    const Document& doc = image.document;
    std::int16_t result = 0;
    {
        Session session(image.document, options);
        ProgressBar bar(stderr, line.progress || ::isatty(STDERR_FILENO) == 1,
                        3u * std::uint64_t(doc.width) * std::uint64_t(doc.height));
        session.onSamplesWritten([&bar](std::uint64_t n) { bar.advance(n); });
        try {
            result = runFilter(session, entry);
        } catch (const ProtocolError& e) {
            bar.finish();
            return fail(std::string(e.what()) + "; " + quoted(line.output) + " was not written");
        }
        bar.finish();
        clock.lap("plug-in");
        if (line.trace) {
            std::fprintf(
                stderr,
                "nimbrel-host: %d data block(s) and %d descriptor(s) left alive, %d handle misuse(s), "
                "%d overlapping pixel transfer(s)\n",
                session.handles().aliveCount(HandleKind::Block),
                session.handles().aliveCount(HandleKind::Descriptor), session.handles().misuses(),
                session.log().concurrentTransfers());
        }
    }
    if (result != 0) {
        return fail(resultMeaning(result) + "; " + quoted(line.output) + " was not written",
                    exitStatusFor(result));
    }
    image.tiffCompression = line.tiffCompression;
    image.exrCompression = line.exrCompression;
    writeImageFile(line.output, image);
    clock.lap("encode");
    // The private server winds down while the document's memory is given back.
    if (display) {
        display->requestStop();
    }
    Document& written = image.document;
    releaseInParallel({&written.planes[0], &written.planes[1], &written.planes[2], &written.alpha});
    return kExitDone;
}

} // namespace

int main(int argc, char** argv)
{
    SignalCleanup::install();
    CommandLine line;
    try {
        line = parseCommandLine(argc - 1, argv + 1);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "nimbrel-host: %s\nTry 'nimbrel-host --help' for more information.\n", e.what());
        return kExitHostError;
    }
    if (line.help) {
        std::fputs(usageText().c_str(), stdout);
        return kExitDone;
    }
    if (line.plugin.empty()) {
        line.plugin = defaultPluginPath();
    }
    try {
        return line.about ? about(line) : render(line);
    } catch (const OutOfMemoryError& e) {
        return fail(e.what(), kExitOutOfMemory);
    } catch (const ImageFileError& e) {
        return fail(e.what());
    } catch (const PluginLoadError& e) {
        return fail(e.what());
    } catch (const DisplayError& e) {
        return fail(e.what());
    } catch (const std::bad_alloc&) {
        return fail("out of memory", kExitOutOfMemory);
    } catch (const std::exception& e) {
        return fail(e.what());
    } catch (...) {
        return fail("the run failed with an unexpected error");
    }
}
