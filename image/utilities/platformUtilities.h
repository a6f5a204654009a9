#pragma once

#include <time.h>

#include <string>
#include <vector>

class Fl_Text_Buffer;

namespace orv {

/// The maker's vendor name: the folder of the user's preferences and of the preferences file.
constexpr const char* kVendorName = "nimbrel.org";

/// Size of the path buffers that callers hand to the folder operations.
constexpr int kPathBufferSize = 1024;

/// The number of processors this process may use: the size of its CPU affinity set (so `taskset`
/// and container limits count), at least 1. Thread teams are made of this size, or one more.
///
/// Host thread, before a team starts.
unsigned get_num_procs();

/// Opens url in the user's default web browser by running `xdg-open` (searched in PATH) with url
/// as its only argument. The program is started directly, not through a shell, so blanks, quotes,
/// semicolons and "$(...)" in url are plain characters. Waits for `xdg-open`, which returns once
/// the browser has been asked.
///
/// The opener's own output is discarded; when it fails, one line on standard error says that no
/// browser could be started for url.
///
/// @returns the exit status of `xdg-open`; 127 when it could not be started; -1 for a null url.
///
/// Host thread (it blocks until `xdg-open` ends).
int openURLInBrowser(const char* url);

/// Suspends the calling thread for milliseconds: milliseconds / 1000 seconds and
/// (milliseconds mod 1000) × 1,000,000 nanoseconds.
///
/// @returns the result of nanosleep: 0, or -1 when interrupted or for a negative duration.
int sleep(int milliseconds);

/// Prepares the process of a stand-alone application built on the image model; the plug-in binds
/// its own catalogue elsewhere.
/// 1. ROOTSYS := <bundle> + "/Contents/MacOS/root", replacing any value (see getBundlePath);
/// 2. the locale of every category from the environment;
/// 3. the text domain "vediruda", bound to <bundle> + "/Contents/Resources/locale" with the codeset
///    UTF-8 (the C library has no MacRoman).
///
/// @returns 0.
///
/// Changes process-wide state: call before any other thread starts.
int initEnvironment();

/// Opens the image file with the application program at the path application: the program is
/// started with image as its only argument, without a shell and without waiting for it to end.
///
/// @returns 0 when the application started, else the error number of the failed start (-1 for a
///          null argument).
int openImageInExternalApplication(const char* application, const char* image);

/// The user's home folder ($HOME, else the password database), created with mode 0700 when it is
/// missing. Writes the path into buffer (at most size bytes, NUL-terminated, cut short to fit);
/// nothing is written when buffer is null or size < 1. Failures are not reported.
void getHomeDirectory(char* buffer, int size);

/// The home folder + "/orvprojects", created with mode 0744 when missing (a failure to create it is
/// ignored); written into buffer like getHomeDirectory().
void getProjectsDirectory(char* buffer, int size);

/// The path of the bundle that holds this code: the folder of the executable or shared library it
/// is linked into (links resolved), without a final "/Contents/Linux" or "/Contents/MacOS" folder
/// when it sits in one — Nimbrel.plugin for Nimbrel.plugin/Contents/Linux/Nimbrel.so. path is left
/// unchanged when the file cannot be found.
void getBundlePath(std::string& path);

/// The folder next to the bundle: its containing folder with a trailing "/" + "profiles"
/// (/Applications/profiles for /Applications/Tool.app); written into buffer like getHomeDirectory().
void getOrvProfilesDirectory(char* buffer, int size);

/// The bundle path + "/Contents/MacOS"; written into buffer like getHomeDirectory().
void getApplicationDirectory(char* buffer, int size);

/// The same as getApplicationDirectory().
void getSystemPrefsDirectory(char* buffer, int size);

/// The folder of the user's preferences for kVendorName, without a trailing "/": the folder that
/// holds the toolkit preferences store's data folder for kVendorName and the application ".prefs"
/// (~/.fltk/nimbrel.org on this system; the store creates the data folder). Written into buffer
/// like getHomeDirectory(); left untouched when the store gives no path.
///
/// Host thread only.
void getUserPrefsDirectory(char* buffer, int size);

/// Runs the metadata tool and appends what it writes to its standard output to output, read in
/// chunks of up to 255 bytes until end of file, then waits for it to end.
///
/// tool is the tool's path (a name without "/" is searched in PATH). arguments is split into words
/// by the quoting rules of a POSIX shell and nothing else: blanks, tabs and line breaks separate
/// words; single quotes, double quotes and backslashes quote; "$", "`", ";", "|", "*" and "~" are
/// plain characters. So a path quoted by makeShellPath() arrives as one argument, and no command
/// can be smuggled in. Each word reaches the tool as one argument; no shell runs.
///
/// @returns the tool's exit status; 127 when it could not be started; -1 when arguments holds an
///          unterminated quote (the tool is not started) or the pipe failed.
int callExiftool(const std::string& tool, const std::string& arguments, std::string& output);

namespace detail {

/// The interval orv::sleep() asks nanosleep for.
timespec sleepInterval(int milliseconds);

/// The bundle of a module file: its folder, without a final "/Contents/Linux" or "/Contents/MacOS".
std::string bundleOfModule(const std::string& modulePath);

/// The containing folder of bundlePath with a trailing "/" + "profiles". The containing folder ends
/// at the last "/" before the path's final character; "/" when there is none.
std::string profilesDirectoryOf(const std::string& bundlePath);

/// bundlePath + "/Contents/MacOS".
std::string applicationDirectoryOf(const std::string& bundlePath);

/// The folder that holds the toolkit's data folder: dataPath without its trailing "/"s and its
/// last component, and without the "/" before it.
std::string containingFolder(const std::string& dataPath);

/// Copies text into buffer: at most size - 1 bytes, then a NUL. Nothing happens when buffer is
/// null or size < 1.
void copyToBuffer(const std::string& text, char* buffer, int size);

/// Splits a command's argument text into words by shell quoting alone (see callExiftool()).
///
/// @returns false, leaving words unchanged, when a quote is not closed or the text ends in a lone
///          backslash.
bool splitArguments(const std::string& text, std::vector<std::string>& words);

} // namespace detail

} // namespace orv

/// Turns path into the form the platform's file functions expect; on this system that is the path
/// itself, so nothing changes.
void makePath(std::string& path);

/// Quotes path for a POSIX shell, so that the shell reads it back as exactly one word equal to
/// path, whatever bytes it holds: the result is path in single quotes, each "'" written as '\''.
void makeShellPath(std::string& path);

/// Replaces every "\" by "/". A null text is left alone.
void win2unix(char* text);
void win2unix(std::string& text);

/// Replaces every "/" by "\". A null text or buffer is left alone.
void unix2win(char* text);
void unix2win(std::string& text);
/// Searches the buffer forward from its start and replaces each "/" in place.
///
/// Host thread only (a toolkit object).
void unix2win(Fl_Text_Buffer* buffer);
