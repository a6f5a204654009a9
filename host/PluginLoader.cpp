/*
 * Resolves a path to its canonical form and caches the entry address under it, so a symbolic link
 * or relative spelling of one plug-in yields the same address.
 */
#include "host/PluginLoader.h"

#include <dlfcn.h>
#include <stdlib.h>

#include <map>
#include <mutex>

namespace nimbrel::host {

void* loadPluginMain(const std::string& path)
{
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    // Held through dlopen, so two threads asking for one plug-in cannot both load it.
    std::lock_guard<std::mutex> lock(mutex);
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
        throw PluginLoadError("cannot load the plug-in \"" + path + "\": no such file");
    }
    const std::string key(resolved);
    ::free(resolved);
    const auto found = loaded.find(key);
    if (found != loaded.end()) {
        return found->second;
    }
    void* library = ::dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (library == nullptr) {
        const char* why = ::dlerror();
        throw PluginLoadError("cannot load the plug-in \"" + path + "\": " + (why ? why : "unknown error"));
    }
    void* entry = ::dlsym(library, "PluginMain");
    if (entry == nullptr) {
        throw PluginLoadError("\"" + path + "\" is not a filter plug-in: it has no PluginMain");
    }
    // Only a successful lookup is remembered; a failed path is tried afresh next time.
    loaded.emplace(key, entry);
    return entry;
}

} // namespace nimbrel::host
