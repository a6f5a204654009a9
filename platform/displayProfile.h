#pragma once

namespace orv {

/// The setting (an environment variable) that names the display profile's file explicitly.
constexpr const char* kDisplayProfileSetting = "NIMBREL_DISPLAY_PROFILE";

/// Writes the file path of the current display profile into `buffer` (at most `size` bytes,
/// NUL-terminated). The first usable source wins:
/// 1. the file named by the setting NIMBREL_DISPLAY_PROFILE;
/// 2. the profile that the X server publishes on the root window of the default screen
///    (property _ICC_PROFILE, the profile's bytes) when a display can be opened; the bytes are
///    written to <cache>/display.icc (rewritten only when they change);
/// 3. an installed sRGB profile: <data>/color/icc/colord/sRGB.icc, then <data>/color/icc/sRGB.icc,
///    for each system data folder in order;
/// 4. the built-in sRGB profile, written once to <cache>/sRGB.icc (again only when that file is
///    missing or unusable).
/// <cache> is $XDG_CACHE_HOME/nimbrel (default ~/.cache/nimbrel). A source is usable when its file
/// is a regular file that opens as an RGB profile able to serve as a transform's output, and its
/// path fits into `size` bytes with the NUL; a file that is missing, unreadable, truncated, of
/// another colour space or without output stages is passed over. A path is never cut short.
///
/// When no source is usable (not even the cache can be written), `buffer` holds an empty text.
/// Nothing is written when `buffer` is null or `size` < 1.
///
/// Host thread only (reads the environment, may write the cache).
void getDisplayProfilePath(char* buffer, int size);

/// Writes the path of the system's profile folder, "/usr/share/color/icc", into `buffer` (at most
/// `size` bytes, NUL-terminated, cut short to fit). The folder is not created.
///
/// @returns 0, or -1 when the path had to be cut short or nothing could be written (null `buffer`
///          or `size` < 1).
int getIccProfilesDirectory(char* buffer, int size);

} // namespace orv
