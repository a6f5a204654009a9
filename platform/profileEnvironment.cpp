/*
 * Turns environment settings and the home directory into the base folders that the profile lookups
 * and the cache path are built on. Settings are read afresh on each call and nothing is cached, so
 * a later change of the environment shows in the next result. An empty string stands for "not
 * known" throughout, and callers test for it before they append a subfolder.
 */
#include "platform/profileEnvironment.h"

#include <algorithm>
#include <cstdlib>

#include "platform/systemPaths.h"

namespace orv::detail {

namespace {

constexpr const char* kCacheName = "/nimbrel";

// An XDG folder setting counts only when it is an absolute path.
std::string absoluteSetting(const char* name)
{
    // An unset variable, an empty one and a relative path all end as an empty string, so callers
    // need one test before using their default.
    std::string value = environment(name);
    if (value.empty() || value[0] != '/') {
        return std::string();
    }
    stripTrailingSlashes(value);
    return value;
}

} // namespace

std::string environment(const char* name)
{
    // The text is copied at once because a later change to the environment may invalidate the
    // pointer from getenv.
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void stripTrailingSlashes(std::string& path)
{
    while (!path.empty() && path.back() == '/') {
        path.pop_back();
    }
}

std::string homeFolder()
{
    std::string home = platform::homeDirectory();
    // A home of "/" stays as it is, since stripping it would leave the empty string that means
    // unknown.
    if (home != "/") {
        stripTrailingSlashes(home);
    }
    return home;
}

std::vector<std::string> dataFolders()
{
    std::vector<std::string> folders;
    const std::string setting = environment("XDG_DATA_DIRS");
    std::size_t start = 0;
    // Splits at colons; "/a/:rel:/a" yields just "/a", as "rel" is relative and the second "/a" a
    // duplicate. An end of setting.size() puts start one past it, which ends the loop.
    while (start <= setting.size()) {
        std::size_t end = setting.find(':', start);
        if (end == std::string::npos) {
            end = setting.size();
        }
        std::string folder = setting.substr(start, end - start);
        stripTrailingSlashes(folder);
        if (!folder.empty() && setting[start] == '/' &&
            std::find(folders.begin(), folders.end(), folder) == folders.end()) {
            folders.push_back(folder);
        }
        start = end + 1;
    }
    if (folders.empty()) {
        folders = {"/usr/local/share", "/usr/share"};
    }
    return folders;
}

std::string dataHomeFolder()
{
    const std::string setting = absoluteSetting("XDG_DATA_HOME");
    if (!setting.empty()) {
        return setting;
    }
    const std::string home = homeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string cacheFolder()
{
    std::string base = absoluteSetting("XDG_CACHE_HOME");
    if (base.empty()) {
        const std::string home = homeFolder();
        if (home.empty()) {
            return std::string();
        }
        base = home + "/.cache";
    }
    return base + kCacheName;
}

} // namespace orv::detail
