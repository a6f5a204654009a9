/*
 * Locates the application's folders, runs other programs and converts path text. The folder
 * getters start from the user's folders or from getBundlePath, which derives the bundle from the
 * path of the loaded module, and write through detail::copyToBuffer, which cuts the text to fit.
 * The functions in detail work on their arguments alone and touch neither files nor processes.
 * initEnvironment uses the same bundle path to find the message catalogues, so it has to run
 * before translated text is wanted.
 */
#include "image/utilities/platformUtilities.h"

#include <errno.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <FL/Fl_Text_Buffer.H>

#include "platform/processes.h"
#include "platform/processorCount.h"
#include "platform/systemPaths.h"

namespace orv {

namespace {

constexpr const char* kUrlOpener = "xdg-open";
constexpr const char* kProjectsFolder = "/orvprojects";
constexpr mode_t kProjectsFolderMode = 0744;
constexpr mode_t kHomeFolderMode = 0700;
constexpr const char* kProfilesFolder = "profiles";
// Used in both directions: bundleOfModule strips it and applicationDirectoryOf appends it.
constexpr const char* kExecutableSuffix = "/Contents/MacOS";
constexpr const char* kRootSuffix = "/Contents/MacOS/root";
constexpr const char* kTextDomain = "vediruda";
constexpr const char* kLocaleSuffix = "/Contents/Resources/locale";
// glibc knows no "MacRoman"; the catalogues are read as UTF-8.
constexpr const char* kCodeset = "UTF-8";
// The application name whose data folder lies inside the user's preferences folder.
constexpr const char* kPreferencesApplication = ".prefs";
constexpr std::size_t kToolChunkSize = 255;

bool endsWith(const std::string& text, const std::string& suffix)
{
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the suffix.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string homeDirectory()
{
    std::string home = platform::homeDirectory();
    if (!home.empty()) {
        mkdir(home.c_str(), kHomeFolderMode); // an existing folder is the normal case
    }
    return home;
}

// Empty when the module path is unknown, since getBundlePath then leaves its argument alone.
std::string bundlePath()
{
    std::string path;
    getBundlePath(path);
    return path;
}

void replaceAll(char* text, char from, char to)
{
    if (!text) {
        return;
    }
    for (; *text; ++text) {
        if (*text == from) {
            *text = to;
        }
    }
}

} // namespace

unsigned get_num_procs()
{
    return platform::processorCount();
}

int openURLInBrowser(const char* url)
{
    if (!url) {
        return -1;
    }
    // The opener's own messages (a dozen lines when no browser is installed) mean nothing to the
    // user; one line says what failed.
    const int status = platform::runProgramQuietly({kUrlOpener, url});
    if (status != 0) {
        std::fprintf(stderr, "nimbrel: no web browser could be started for %s\n", url);
    }
    return status;
}

// Takes milliseconds, unlike the POSIX sleep() that it hides inside this namespace. A signal ends
// the wait early with -1, and the time left is not reported.
int sleep(int milliseconds)
{
    const timespec interval = detail::sleepInterval(milliseconds);
    return nanosleep(&interval, nullptr);
}

// Changes the environment and locale of the whole process, which is not thread-safe, so call it
// before other threads start. setlocale picks up the user's language; the text domain then points
// gettext at the bundle's catalogues.
int initEnvironment()
{
    const std::string bundle = bundlePath();
    setenv("ROOTSYS", (bundle + kRootSuffix).c_str(), 1);
    setlocale(LC_ALL, "");
    textdomain(kTextDomain);
    bindtextdomain(kTextDomain, (bundle + kLocaleSuffix).c_str());
    bind_textdomain_codeset(kTextDomain, kCodeset);
    return 0;
}

int openImageInExternalApplication(const char* application, const char* image)
{
    if (!application || !image) {
        return -1;
    }
    return platform::startProgram({application, image});
}

void getHomeDirectory(char* buffer, int size)
{
    detail::copyToBuffer(homeDirectory(), buffer, size);
}

void getProjectsDirectory(char* buffer, int size)
{
    const std::string projects = homeDirectory() + kProjectsFolder;
    mkdir(projects.c_str(), kProjectsFolderMode); // result ignored: an existing folder is the normal case
    detail::copyToBuffer(projects, buffer, size);
}

void getBundlePath(std::string& path)
{
    // The function's own address tells which loaded module to look up.
    const std::string module = platform::modulePath(reinterpret_cast<const void*>(&getBundlePath));
    if (!module.empty()) {
        path = detail::bundleOfModule(module);
    }
}

void getOrvProfilesDirectory(char* buffer, int size)
{
    detail::copyToBuffer(detail::profilesDirectoryOf(bundlePath()), buffer, size);
}

void getApplicationDirectory(char* buffer, int size)
{
    detail::copyToBuffer(detail::applicationDirectoryOf(bundlePath()), buffer, size);
}

void getSystemPrefsDirectory(char* buffer, int size)
{
    getApplicationDirectory(buffer, size);
}

// Without a data path the buffer is not written at all, not even a terminator, so the caller
// should initialise it.
void getUserPrefsDirectory(char* buffer, int size)
{
    const std::string data = platform::preferencesDataPath(kVendorName, kPreferencesApplication);
    if (!data.empty()) {
        detail::copyToBuffer(detail::containingFolder(data), buffer, size);
    }
}

// The tool becomes argv[0] and the split words follow. An unclosed quote gives -1 before anything
// is started, with `output` untouched.
int callExiftool(const std::string& tool, const std::string& arguments, std::string& output)
{
    std::vector<std::string> argv{tool};
    if (!detail::splitArguments(arguments, argv)) {
        return -1;
    }
    return platform::runProgramReadingOutput(argv, output, kToolChunkSize);
}

namespace detail {

// Splits so that tv_nsec stays below one second: 1500 gives 1 s and 500000000 ns. A negative time
// gives negative fields, which nanosleep refuses.
timespec sleepInterval(int milliseconds)
{
    timespec interval{};
    interval.tv_sec = milliseconds / 1000;
    interval.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    return interval;
}

// Drops the file name, then at most one known suffix: "/opt/app/Contents/MacOS/prog" gives
// "/opt/app". A module without a folder gives "/".
std::string bundleOfModule(const std::string& modulePath)
{
    const std::string::size_type slash = modulePath.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : modulePath.substr(0, slash);
    for (const char* suffix : {"/Contents/Linux", kExecutableSuffix}) {
        if (endsWith(folder, suffix)) {
            folder.erase(folder.size() - std::strlen(suffix));
            break;
        }
    }
    return folder.empty() ? std::string("/") : folder;
}

std::string profilesDirectoryOf(const std::string& bundlePath)
{
    // The search starts at the last character but one, so a trailing slash is skipped: "/opt/app"
    // and "/opt/app/" both give "/opt/profiles".
    const std::string::size_type slash =
        bundlePath.size() >= 2 ? bundlePath.rfind('/', bundlePath.size() - 2) : std::string::npos;
    const std::string folder =
        slash == std::string::npos ? std::string("/") : bundlePath.substr(0, slash + 1);
    return folder + kProfilesFolder;
}

std::string applicationDirectoryOf(const std::string& bundlePath)
{
    return bundlePath + kExecutableSuffix;
}

std::string containingFolder(const std::string& dataPath)
{
    std::string folder = dataPath;
    // Trailing slashes go first; otherwise "/a/b/" would lose just its last slash and give "/a/b"
    // instead of "/a".
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    const std::string::size_type slash = folder.rfind('/');
    folder.erase(slash == std::string::npos ? 0 : slash);
    return folder;
}

void copyToBuffer(const std::string& text, char* buffer, int size)
{
    if (!buffer || size < 1) {
        return;
    }
    // `size` counts the terminator, so "abcdef" in a buffer of 4 becomes "abc". The cut is made by
    // bytes, not characters.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// Splits by the quoting rules of a POSIX shell but expands nothing. Neighbouring pieces join into
// one word: a'b c'd gives "ab cd". Words are gathered in `found` first, so `words` is unchanged
// when false is returned.
bool splitArguments(const std::string& text, std::vector<std::string>& words)
{
    std::vector<std::string> found;
    std::string word;
    bool inWord = false; // "" is a word of its own, so quoting alone starts one
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                found.push_back(word);
                word.clear();
                inWord = false;
            }
        } else if (c == '\'') {
            // Nothing is special between single quotes, not even a backslash, so the next quote
            // closes.
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string::npos) {
                return false;
            }
            word.append(text, i + 1, close - i - 1);
            i = close;
            inWord = true;
        } else if (c == '"') {
            // Inside double quotes a backslash quotes only these; elsewhere it stays.
            std::size_t j = i + 1;
            for (; j < text.size() && text[j] != '"'; ++j) {
                // strchr also matches the terminator of its list, so a NUL byte has to be ruled
                // out separately.
                if (text[j] == '\\' && j + 1 < text.size() && text[j + 1] != '\0' &&
                    std::strchr("\\\"$`\n", text[j + 1])) {
                    ++j;
                    if (text[j] == '\n') {
                        continue; // a quoted line break joins the lines
                    }
                }
                word += text[j];
            }
            if (j >= text.size()) {
                return false;
            }
            i = j;
            inWord = true;
        } else if (c == '\\') {
            // A backslash at the very end has nothing to quote.
            if (i + 1 >= text.size()) {
                return false;
            }
            ++i;
            // A quoted line break vanishes and neither starts nor ends a word.
            if (text[i] != '\n') {
                word += text[i];
                inWord = true;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to push it.
    if (inWord) {
        found.push_back(word);
    }
    words.insert(words.end(), found.begin(), found.end());
    return true;
}

} // namespace detail

} // namespace orv

// Leaves the path as it is, so the profile functions open exactly the bytes they joined.
void makePath(std::string&) {}

// For text going into a shell command, and to be applied once, since a second pass would quote the
// quotes. A quote inside closes the string, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'. An empty path becomes ''.
void makeShellPath(std::string& path)
{
    std::string quoted = "'";
    for (const char c : path) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    path = quoted;
}

// Works in place, one byte for one byte, so the length stays; null is ignored.
void win2unix(char* text)
{
    orv::replaceAll(text, '\\', '/');
}

void win2unix(std::string& text)
{
    std::replace(text.begin(), text.end(), '\\', '/');
}

void unix2win(char* text)
{
    orv::replaceAll(text, '/', '\\');
}

void unix2win(std::string& text)
{
    std::replace(text.begin(), text.end(), '/', '\\');
}

void unix2win(Fl_Text_Buffer* buffer)
{
    if (!buffer) {
        return;
    }
    int found = 0;
    int position = 0;
    while (buffer->search_forward(position, "/", &found)) {
        buffer->replace(found, found + 1, "\\");
        // The replacement is as long as what it replaces, so later positions stay valid and the
        // search resumes just behind it.
        position = found + 1;
    }
}
