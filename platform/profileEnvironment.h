#pragma once

#include <string>
#include <vector>

// Folder settings shared by the profile services: the user's home and the XDG base folders.
// Host thread only: they read the environment, which another thread may be changing.
namespace orv::detail {

/// The value of the environment variable `name`, or an empty text when it is unset.
std::string environment(const char* name);

/// Removes every "/" at the end of `path` ("/usr/share/" → "/usr/share"; "/" → "").
void stripTrailingSlashes(std::string& path);

/// The user's home folder (orv::platform::homeDirectory) without trailing "/"; empty when unknown.
std::string homeFolder();

/// The system data folders: the absolute entries of $XDG_DATA_DIRS in order, without trailing
/// "/", each once; /usr/local/share and /usr/share when the variable is unset or has none.
std::vector<std::string> dataFolders();

/// The user's data folder: $XDG_DATA_HOME when absolute, else ~/.local/share; empty without a home.
std::string dataHomeFolder();

/// The program's cache folder: $XDG_CACHE_HOME/nimbrel when absolute, else ~/.cache/nimbrel; empty
/// without a home. The folder need not exist.
std::string cacheFolder();

} // namespace orv::detail
