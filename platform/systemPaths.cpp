#include "platform/systemPaths.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include <FL/Fl_Preferences.H>

namespace orv::platform {

namespace {

// Longer than any path the store builds from a home folder and two short names.
constexpr int kPreferencesPathSize = 4096;

struct FreeDeleter {
    void operator()(char* p) const { free(p); }
};

} // namespace

std::string homeDirectory()
{
    const char* home = getenv("HOME");
    if (home && *home) {
        return home;
    }
    long bufferSize = sysconf(_SC_GETPW_R_SIZE_MAX);
    if (bufferSize <= 0) {
        bufferSize = 16384;
    }
    std::vector<char> buffer(static_cast<std::size_t>(bufferSize));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) {
        return std::string();
    }
    return found->pw_dir;
}

std::string modulePath(const void* address)
{
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) {
        return std::string();
    }
    const std::unique_ptr<char, FreeDeleter> resolved(realpath(info.dli_fname, nullptr));
    if (resolved) {
        return resolved.get();
    }
    // The main program is named as it was started (argv[0]), which may be relative to a working
    // folder since left; /proc knows its real file.
    if (std::strcmp(info.dli_fname, program_invocation_name) != 0) {
        return std::string();
    }
    char executable[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", executable, sizeof executable - 1);
    if (n <= 0) {
        return std::string();
    }
    executable[n] = '\0';
    return executable;
}

std::string preferencesDataPath(const char* vendor, const char* application)
{
    Fl_Preferences preferences(Fl_Preferences::USER, vendor, application);
    std::vector<char> path(kPreferencesPathSize, '\0');
    if (!preferences.getUserdataPath(path.data(), kPreferencesPathSize)) {
        return std::string();
    }
    return path.data();
}

} // namespace orv::platform
