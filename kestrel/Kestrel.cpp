#include "kestrel/Kestrel.h"

#include <dlfcn.h>
#include <libintl.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

namespace {

constexpr const char* kTextDomain = "nimbrel";
constexpr const char* kCodeset = "UTF-8";
// Where a bundle keeps its libraries, and where its catalogues are, below the bundle folder.
constexpr const char* kLibraryFolder = "/Contents/Linux";
constexpr const char* kCatalogueFolder = "/Contents/Resources/locale";
// Path buffers of the program's path operations hold 1024 bytes, NUL included.
constexpr size_t kPathBufferSize = 1024;

// The bundle holding this library, written into bundle (kPathBufferSize bytes). Plain C calls only:
// the routine runs inside the dynamic loader and must not throw.
bool findBundle(char* bundle)
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&init), &info) == 0 || info.dli_fname == nullptr) {
        return false;
    }
    char* resolved = realpath(info.dli_fname, nullptr);
    if (resolved == nullptr) {
        return false;
    }
    bool found = false;
    char* slash = strrchr(resolved, '/');
    if (slash != nullptr) {
        *slash = '\0'; // the library's folder
        const size_t length = strlen(resolved);
        const size_t suffix = strlen(kLibraryFolder);
        if (length > suffix && strcmp(resolved + length - suffix, kLibraryFolder) == 0 &&
            length - suffix + strlen(kCatalogueFolder) < kPathBufferSize) {
            memcpy(bundle, resolved, length - suffix);
            bundle[length - suffix] = '\0';
            found = true;
        }
    }
    free(resolved);
    return found;
}

} // namespace

extern "C" {

__attribute__((constructor)) void init()
{
    char bundle[kPathBufferSize];
    const bool haveBundle = findBundle(bundle);
    setlocale(LC_ALL, "");
    textdomain(kTextDomain);
    if (!haveBundle) {
        return;
    }
    char folder[kPathBufferSize];
    strcpy(folder, bundle); // findBundle() left room for the catalogue folder
    strcat(folder, kCatalogueFolder);
    bindtextdomain(kTextDomain, folder);
    bind_textdomain_codeset(kTextDomain, kCodeset);
}

void dummy() {}
}
