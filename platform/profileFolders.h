#pragma once

#include <string>
#include <vector>

namespace orv {

/// Called with the absolute path of each profile file an iteration finds (NUL-terminated, valid
/// during the call only) and the iteration's reference constant. A non-zero result stops the
/// iteration.
using ProfileIterateProc = int (*)(const char* path, void* refCon);

/// True when `name` (a file name or path) ends in ".icc" or ".icm", letters in any case: the names
/// that the pattern "*.{icm,icc}" matches. "a.icc.bak" and "icc" do not match.
bool isProfileFileName(const std::string& name);

/// The folders where the system keeps colour profiles, in this order and each once: every
/// $XDG_DATA_DIRS entry + "/color/icc" (default /usr/local/share and /usr/share), $XDG_DATA_HOME +
/// "/icc" (default ~/.local/share/icc), ~/.color/icc and colord's /var/lib/colord/icc. Folders need
/// not exist. Relative entries of the XDG variables are ignored.
std::vector<std::string> systemProfileFolders();

/// The host application's two colour-profile folders, in the order they are read:
/// <data>/Color/Profiles/Recommended and <data>/Color/Profiles, where <data> is the host's data
/// folder: the setting NIMBREL_HOST_DATA_DIR when set, else <executable folder>/../share/<executable
/// name> of the running host program. The folders need not exist.
std::vector<std::string> hostProfileFolders();

/// Reports every profile file of the system profile folders (systemProfileFolders()) to `proc`,
/// walking each folder and all its subfolders, as the colour manager's folder iteration does on
/// other systems: regular files (or links to them) with a profile name (isProfileFileName). The
/// path is the folder's path joined with the names below it, without resolving links, so two paths
/// to one file are two reports. Links to folders are not entered (a loop cannot form); folders that
/// are missing or cannot be read are passed over. Files are not opened.
///
/// @returns 0 after a full walk, or the non-zero result of `proc` that stopped it.
///
/// Host thread only (reads the environment); `proc` runs on the calling thread.
int iterateProfileFolders(ProfileIterateProc proc, void* refCon);

} // namespace orv
