/*
 * Decides which folders may hold colour profiles and walks the system ones, handing each matching
 * file to a callback. Folder lists are built as plain text from the environment settings, without
 * checking that the folders exist; a missing one shows up as an error when its walk begins and
 * yields no files. Duplicates are dropped by comparing that text, so two spellings of one folder
 * both stay. A non-zero callback result travels up through the folder walk and ends the whole
 * iteration.
 */
#include "platform/profileFolders.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "platform/profileEnvironment.h"

namespace orv {

namespace {

constexpr const char* kHostDataSetting = "NIMBREL_HOST_DATA_DIR";
// Where a host keeps its profiles inside its data folder, and its subfolder of recommended ones.
constexpr const char* kHostProfilesFolder = "/Color/Profiles";
constexpr const char* kRecommendedFolder = "/Recommended";

bool endsWithNoCase(const std::string& text, const char* suffix)
{
    const std::size_t length = std::char_traits<char>::length(suffix);
    // Without this check, text.end() minus the suffix length would point before the start of a
    // shorter name.
    if (text.size() < length) {
        return false;
    }
    return std::equal(text.end() - std::ptrdiff_t(length), text.end(), suffix, [](char a, char b) {
        // The casts matter because tolower is undefined for negative values, which bytes of UTF-8
        // names become where char is signed.
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

void addOnce(std::vector<std::string>& folders, const std::string& folder)
{
    // A linear search keeps the order of first insertion, which is the order the folders are
    // walked in.
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        folders.push_back(folder);
    }
}

// The data folder of the running program: <executable folder>/../share/<executable name>.
std::string executableDataFolder()
{
    std::error_code error;
    // The link gives the real location of the running program: /opt/x/bin/app leads to
    // /opt/x/share/app.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || executable.empty()) {
        return std::string();
    }
    return (executable.parent_path().parent_path() / "share" / executable.filename()).string();
}

// Walks `folder` and its subfolders; see iterateProfileFolders.
int walkFolder(const std::string& folder, ProfileIterateProc proc, void* refCon)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // A folder that cannot be opened sets error, so the loop below never starts. Directory links
    // are not followed, because that option is not passed.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // Kept apart from error so that one entry whose status cannot be read, such as a dangling
        // link, is skipped without ending the walk.
        std::error_code statusError;
        const fs::path& path = it->path();
        if (!it->is_regular_file(statusError) || !isProfileFileName(path.filename().string())) {
            continue;
        }
        const int result = proc(path.c_str(), refCon);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

} // namespace

bool isProfileFileName(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    return endsWithNoCase(base, ".icc") || endsWithNoCase(base, ".icm");
}

std::vector<std::string> systemProfileFolders()
{
    std::vector<std::string> folders;
    for (const std::string& data : detail::dataFolders()) {
        addOnce(folders, data + "/color/icc");
    }
    const std::string dataHome = detail::dataHomeFolder();
    // Without a known data home, appending would produce "/icc" at the file system root.
    if (!dataHome.empty()) {
        addOnce(folders, dataHome + "/icc");
    }
    const std::string home = detail::homeFolder();
    if (!home.empty()) {
        addOnce(folders, home + "/.color/icc");
    }
    addOnce(folders, "/var/lib/colord/icc");
    return folders;
}

std::vector<std::string> hostProfileFolders()
{
    std::string data = detail::environment(kHostDataSetting);
    if (data.empty()) {
        data = executableDataFolder();
    }
    detail::stripTrailingSlashes(data);
    // Tested after stripping, so a setting made up of slashes alone gives no folders either.
    if (data.empty()) {
        return {};
    }
    const std::string profiles = data + kHostProfilesFolder;
    return {profiles + kRecommendedFolder, profiles};
}

int iterateProfileFolders(ProfileIterateProc proc, void* refCon)
{
    for (const std::string& folder : systemProfileFolders()) {
        const int result = walkFolder(folder, proc, refCon);
        if (result != 0) {
            return result;
        }
    }
    return 0;
}

} // namespace orv
