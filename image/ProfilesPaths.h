#pragma once

#include <cstddef>
#include <set>
#include <string>

namespace orv {

/// The process-wide list of ICC profile paths the user can pick from: unique absolute file paths,
/// in plain byte order ("/Library/A.icc" before "/Library/a.icc"). The same path is held once
/// whatever number of sources report it; two different paths to one file are two entries.
///
/// Built on the first call of Instance() from the display profile, the host's two colour-profile
/// folders and every profile in the system's profile folders; never rebuilt and never freed, so
/// profiles installed later are seen at the next start of the host. Paths are listed by name; the
/// files are not opened (readers open them and skip those that fail).
///
/// Thread contract: host thread only. Instance() builds without a lock; afterwards the set is only
/// read, unless extend() or insert() is called.
class ProfilesPaths {
public:
    using const_iterator = std::set<std::string>::const_iterator;

    ProfilesPaths(const ProfilesPaths&) = delete;
    ProfilesPaths& operator=(const ProfilesPaths&) = delete;

    /// The process-wide instance, built on the first call (later calls return it at once):
    /// 1. the display profile's path (orv::getDisplayProfilePath);
    /// 2. the profiles of the host's folder ".../Color/Profiles/Recommended" (extend);
    /// 3. the profiles of its parent ".../Color/Profiles" (extend; the subfolder is not entered);
    /// 4. every profile file of the system profile folders and their subfolders
    ///    (orv::iterateProfileFolders with orv::MyCMProfileIterateProc).
    static ProfilesPaths& Instance();

    /// Adds folder + "/" + name for every entry of `folder` whose name matches "*.{icm,icc}"
    /// (extension icm or icc in any case). Subfolders are not entered. A folder that does not exist
    /// or cannot be listed adds nothing.
    void extend(const char* folder);

    /// Adds one path (nothing when the set holds it already).
    void insert(const std::string& path) { paths.insert(path); }

    const_iterator begin() const { return paths.begin(); }
    const_iterator end() const { return paths.end(); }
    std::size_t size() const { return paths.size(); }
    bool empty() const { return paths.empty(); }
    /// 1 when the set holds exactly `path`, else 0.
    std::size_t count(const std::string& path) const { return paths.count(path); }

private:
    ProfilesPaths() = default;

    static ProfilesPaths* instance_;
    std::set<std::string> paths;
};

/// The callback of the profile-folder iteration: adds `path` to the ProfilesPaths given as
/// `refCon` and returns 0, so that the iteration goes on. A null or empty path adds nothing.
int MyCMProfileIterateProc(const char* path, void* refCon);

} // namespace orv
