/*
 * Resolves path names and environment values for the rest of the program. One helper does the
 * substitution for both ExpandPathName and Which, and reports an unset variable as an empty
 * optional, which the first turns into an error and the second into a skip or a null result. Those
 * two return fresh copies from copyOut, whereas BaseName and Getenv return pointers into storage
 * the caller does not own.
 */
#include "TSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

char* copyOut(const std::string& text)
{
    // The extra byte takes the terminator that c_str() supplies.
    char* out = new char[text.size() + 1];
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

bool isNameChar(char c)
{
    // The cast is needed because isalnum is undefined for negative char values, which non-ASCII
    // bytes can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// The expanded path, or nothing when a variable is unset. A '$' that starts no variable name is
// kept as it is.
std::optional<std::string> expand(const std::string& path)
{
    std::string out;
    std::size_t i = 0;
    // Only a lone "~" or "~/" counts, so "~bob/x" stays literal. Copying resumes at index 1, which
    // keeps the slash: with HOME=/h, "~/a" becomes "/h/a".
    if (!path.empty() && path[0] == '~' && (path.size() == 1 || path[1] == '/')) {
        const char* home = std::getenv("HOME");
        if (!home) {
            return std::nullopt;
        }
        out = home;
        i = 1;
    }
    while (i < path.size()) {
        const char c = path[i];
        if (c != '$') {
            out += c;
            ++i;
            continue;
        }
        std::string name;
        if (i + 1 < path.size() && path[i + 1] == '(') {
            const std::size_t close = path.find(')', i + 2);
            // Without a closing parenthesis only the '$' is copied here, and the rest is scanned
            // as ordinary text.
            if (close == std::string::npos) {
                out += c;
                ++i;
                continue;
            }
            name = path.substr(i + 2, close - (i + 2));
            i = close + 1;
        } else {
            std::size_t end = i + 1;
            while (end < path.size() && isNameChar(path[end])) {
                ++end;
            }
            if (end == i + 1) {
                out += c;
                ++i;
                continue;
            }
            name = path.substr(i + 1, end - (i + 1));
            i = end;
        }
        const char* value = std::getenv(name.c_str());
        if (!value) {
            return std::nullopt;
        }
        // The value is appended unscanned, so a '$' inside it is not expanded again.
        out += value;
    }
    return out;
}

bool isUsableFile(const std::string& name, EAccessMode mode)
{
    struct stat info;
    // access alone would also accept directories, hence the stat check for a regular file.
    return ::access(name.c_str(), static_cast<int>(mode)) == 0 && ::stat(name.c_str(), &info) == 0 &&
           S_ISREG(info.st_mode);
}

} // namespace

const char* TSystem::BaseName(const char* pathname) const
{
    if (!pathname) {
        Error("BaseName", "name = 0");
        return nullptr;
    }
    // Without this case the search below would return "" for the root.
    if (pathname[0] == '/' && pathname[1] == '\0') {
        return pathname;
    }
    const char* slash = std::strrchr(pathname, '/');
    return slash ? slash + 1 : pathname;
}

char* TSystem::ExpandPathName(const char* path) const
{
    // A null path counts as "", giving an empty allocated string rather than null.
    const std::optional<std::string> expanded = expand(path ? path : "");
    if (!expanded) {
        Error("ExpandPathName", "cannot expand %s: a variable is not set", path ? path : "");
        return nullptr;
    }
    return copyOut(*expanded);
}

char* TSystem::Which(const char* search, const char* file, EAccessMode mode) const
{
    const std::optional<std::string> wanted = expand(file ? file : "");
    if (!wanted || wanted->empty()) {
        return nullptr;
    }
    if ((*wanted)[0] == '/') {
        return isUsableFile(*wanted, mode) ? copyOut(*wanted) : nullptr;
    }
    const std::string list = search ? search : "";
    std::size_t start = 0;
    // The <= lets an empty list or a trailing ':' yield one empty entry, which means the working
    // directory. The list is split before expansion, so a ':' inside a variable's value does not
    // separate entries.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) {
            end = list.size();
        }
        std::string entry = list.substr(start, end - start);
        start = end + 1;
        const std::optional<std::string> folder = expand(entry);
        if (!folder) {
            continue;
        }
        std::string candidate = *folder;
        if (candidate.empty() || candidate[0] != '/') {
            // With a null buffer getcwd allocates the result with malloc, hence free rather than
            // delete[].
            char* cwd = ::getcwd(nullptr, 0);
            if (!cwd) {
                continue;
            }
            candidate = std::string(cwd) + (candidate.empty() ? "" : "/" + candidate);
            std::free(cwd);
        }
        if (candidate.back() != '/') {
            candidate += '/';
        }
        candidate += *wanted;
        if (isUsableFile(candidate, mode)) {
            return copyOut(candidate);
        }
        if (end == list.size()) {
            break;
        }
    }
    return nullptr;
}

const char* TSystem::Getenv(const char* name) const
{
    return name ? std::getenv(name) : nullptr;
}

TSystem* TSystem::Instance()
{
    static TSystem* const instance = new TSystem;
    return instance;
}
