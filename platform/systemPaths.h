#pragma once

#include <string>

namespace orv::platform {

/// The user's home folder: $HOME when set and not empty, else the password database's entry for
/// the real user; an empty text when neither is known. No trailing "/" is removed or added.
///
/// Host thread only: reads the environment, which another thread may be changing.
std::string homeDirectory();

/// The absolute path, links resolved, of the executable or shared library that holds the code or
/// data at address; an empty text when no loaded file holds it.
///
/// Safe on any thread.
std::string modulePath(const void* address);

/// The folder that the toolkit's preferences store keeps for additional data of the user's
/// preferences of vendor and application, with a trailing "/" (on this system
/// ~/.fltk/<vendor>/<application>/). The store creates the folder when it is missing; nothing is
/// written into the preferences file itself.
///
/// @returns the path, or an empty text when the store cannot give one.
///
/// Host thread only (the toolkit's preferences store is not thread-safe).
std::string preferencesDataPath(const char* vendor, const char* application);

} // namespace orv::platform
