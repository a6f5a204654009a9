#include "image/ProfilesPaths.h"

#include <string>

#include <FL/filename.H>

#include "platform/displayProfile.h"
#include "platform/profileFolders.h"

namespace orv {

namespace {

// The buffer size every path operation of the program uses.
constexpr int kPathBufferSize = 1024;

} // namespace

ProfilesPaths* ProfilesPaths::instance_ = nullptr;

ProfilesPaths& ProfilesPaths::Instance()
{
    if (instance_) {
        return *instance_;
    }
    // The instance exists before it is filled, and lives until the process ends.
    instance_ = new ProfilesPaths;

    char display[kPathBufferSize];
    getDisplayProfilePath(display, kPathBufferSize);
    if (display[0] != '\0') {
        instance_->insert(display);
    }
    for (const std::string& folder : hostProfileFolders()) {
        instance_->extend(folder.c_str());
    }
    iterateProfileFolders(MyCMProfileIterateProc, instance_);
    return *instance_;
}

void ProfilesPaths::extend(const char* folder)
{
    if (!folder) {
        return;
    }
    const std::string prefix = std::string(folder) + "/";
    dirent** entries = nullptr;
    const int count = fl_filename_list(folder, &entries, fl_numericsort);
    if (count < 0 || !entries) {
        return;
    }
    // The toolkit lists folders with a trailing "/", so a folder named x.icc never matches.
    for (int i = 0; i < count; ++i) {
        const char* name = entries[i]->d_name;
        if (fl_filename_match(name, "*.{icm,icc}")) {
            insert(prefix + name);
        }
    }
    fl_filename_free_list(&entries, count);
}

int MyCMProfileIterateProc(const char* path, void* refCon)
{
    if (path && path[0] != '\0') {
        static_cast<ProfilesPaths*>(refCon)->insert(path);
    }
    return 0;
}

} // namespace orv
