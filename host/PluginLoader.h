#pragma once

#include <stdexcept>
#include <string>

namespace nimbrel::host {

/// A plug-in that cannot be loaded or has no entry point, with a message in the user's words.
class PluginLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Loads the plug-in at `path` with dlopen (RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE) the first time it is
/// asked for and returns the address of its `PluginMain`; later calls for the same path return the
/// same address without loading again. A plug-in is never unloaded: its static objects live for the
/// process. Throws PluginLoadError.
///
/// Thread-safe.
void* loadPluginMain(const std::string& path);

} // namespace nimbrel::host
