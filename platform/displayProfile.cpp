/*
 * Finds a usable display profile by trying sources in a fixed order and handing back the path of
 * the first that passes. Sources that exist only as bytes, the X server's property and the
 * built-in sRGB profile, are first turned into files in the cache folder, because the result is a
 * path. Every helper reports failure as an empty path, an empty optional or false, which sends
 * control on to the next source. Files and bytes go through the same profile test.
 */
#include "platform/displayProfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <lcms2.h>

#include "platform/profileEnvironment.h"

namespace orv {

namespace {

constexpr const char* kSystemProfilesFolder = "/usr/share/color/icc";
constexpr const char* kDisplayCacheName = "/display.icc";
constexpr const char* kBuiltInCacheName = "/sRGB.icc";
// The root-window property is read up to this many 32-bit units (64 MiB); real profiles are far
// smaller.
constexpr long kMaxPropertyUnits = 16L * 1024 * 1024;

using Bytes = std::vector<std::uint8_t>;

// The profile can stand at the display end of a transform: RGB, and able to map PCS values to it.
bool usableDisplayProfile(cmsHPROFILE profile)
{
    // Takes ownership of the handle and closes it on every path, so callers can pass the result of
    // an open call directly. A failed open arrives here as null.
    if (!profile) {
        return false;
    }
    const bool usable = cmsGetColorSpace(profile) == cmsSigRgbData &&
                        cmsIsIntentSupported(profile, INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_OUTPUT);
    cmsCloseProfile(profile);
    return usable;
}

bool usableFile(const std::string& path)
{
    struct stat status {};
    // stat follows links, so a link to a regular file passes. Folders and pipes are refused before
    // the open, which could block on a pipe.
    if (path.empty() || stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    return usableDisplayProfile(cmsOpenProfileFromFile(path.c_str(), "r"));
}

bool usableBytes(const Bytes& bytes)
{
    // The colour library takes the length as 32 bits; a larger size would be cut short by the cast
    // below.
    if (bytes.empty() || bytes.size() > UINT32_MAX) {
        return false;
    }
    return usableDisplayProfile(cmsOpenProfileFromMem(bytes.data(), cmsUInt32Number(bytes.size())));
}

std::optional<Bytes> readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return std::nullopt;
    }
    Bytes bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// Creates `folder` and its missing parents (private to the user).
bool makeFolders(const std::string& folder)
{
    // Starting at 1 skips the leading slash, which would otherwise give an empty first part. For
    // "/a/b" the loop makes "/a", then "/a/b".
    std::size_t position = 1;
    while (true) {
        const std::size_t slash = folder.find('/', position);
        const std::string part = folder.substr(0, slash);
        // An existing folder is the normal case on later runs, not an error.
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
        if (slash == std::string::npos) {
            return true;
        }
        position = slash + 1;
    }
}

// Writes `bytes` to `path` through a temporary file and a rename, so that a reader never sees a
// partly written profile.
bool writeFileAtomically(const std::string& path, const Bytes& bytes)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || !makeFolders(path.substr(0, slash))) {
        return false;
    }
    // The temporary file lies in the target's own folder, since rename cannot move a file across
    // file systems.
    std::string temporary = path + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Leaving the loop early is noticed below by the byte count, so no separate error flag is
        // kept.
        if (n <= 0) {
            break;
        }
        written += std::size_t(n);
    }
    // mkstemp makes the file accessible to its owner only; the mode is widened before the rename,
    // so the final name never shows the narrower one.
    const bool complete = written == bytes.size() && fchmod(descriptor, 0644) == 0;
    // close comes first in the condition so that the descriptor is released even when the write
    // was incomplete. Its own failure also counts, as it can report a late write error.
    if (close(descriptor) != 0 || !complete || rename(temporary.c_str(), path.c_str()) != 0) {
        unlink(temporary.c_str());
        return false;
    }
    return true;
}

// The bytes of the root window's _ICC_PROFILE property, when a display can be opened and has one.
std::optional<Bytes> rootWindowProfile()
{
    if (detail::environment("DISPLAY").empty()) {
        return std::nullopt;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        return std::nullopt;
    }
    std::optional<Bytes> profile;
    // True asks only for an existing atom, so the server gains no new name; None then means that
    // no window can have the property.
    const Atom property = XInternAtom(display, "_ICC_PROFILE", True);
    if (property != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long remaining = 0;
        unsigned char* data = nullptr;
        const int status =
            XGetWindowProperty(display, DefaultRootWindow(display), property, 0, kMaxPropertyUnits, False,
                               AnyPropertyType, &type, &format, &count, &remaining, &data);
        // Format 8 means plain bytes, so count is the length in bytes. A remainder above 0 means
        // the property exceeds the limit, and a partial profile is refused.
        if (status == Success && data && format == 8 && count > 0 && remaining == 0) {
            profile = Bytes(data, data + count);
        }
        if (data) {
            XFree(data);
        }
    }
    XCloseDisplay(display);
    return profile;
}

// The display's own profile, kept as a file in the cache.
std::string displayServerProfile()
{
    const std::optional<Bytes> bytes = rootWindowProfile();
    const std::string cache = detail::cacheFolder();
    // The bytes are tested before the cache is touched, so an unusable property never replaces a
    // good cached file.
    if (!bytes || cache.empty() || !usableBytes(*bytes)) {
        return std::string();
    }
    const std::string path = cache + kDisplayCacheName;
    const std::optional<Bytes> cached = readFile(path);
    // A cache file that cannot be read counts as different and leads to a write.
    if ((cached && *cached == *bytes) || writeFileAtomically(path, *bytes)) {
        return path;
    }
    return std::string();
}

std::string builtInProfile()
{
    const std::string cache = detail::cacheFolder();
    if (cache.empty()) {
        return std::string();
    }
    const std::string path = cache + kBuiltInCacheName;
    if (usableFile(path)) {
        return path;
    }
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    if (!profile) {
        return std::string();
    }
    cmsUInt32Number size = 0;
    Bytes bytes;
    // The first call, without a buffer, only reports the size needed; the second fills the buffer.
    // Either failure leaves bytes empty, which the check after the close catches.
    if (cmsSaveProfileToMem(profile, nullptr, &size) && size > 0) {
        bytes.resize(size);
        if (!cmsSaveProfileToMem(profile, bytes.data(), &size)) {
            bytes.clear();
        }
    }
    cmsCloseProfile(profile);
    if (bytes.empty() || !writeFileAtomically(path, bytes)) {
        return std::string();
    }
    return path;
}

bool copyOut(const std::string& path, char* buffer, int size)
{
    // The extra byte is the NUL: a path of 5 characters needs a size of 6. On refusal the buffer
    // stays untouched.
    if (path.empty() || path.size() + 1 > std::size_t(size)) {
        return false;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

void getDisplayProfilePath(char* buffer, int size)
{
    if (!buffer || size < 1) {
        return;
    }
    // Since copyOut writes nothing when it fails, this empty text is what remains if every source
    // is passed over.
    buffer[0] = '\0';

    const std::string setting = detail::environment(kDisplayProfileSetting);
    if (usableFile(setting) && copyOut(setting, buffer, size)) {
        return;
    }
    if (copyOut(displayServerProfile(), buffer, size)) {
        return;
    }
    const std::vector<std::string> data = detail::dataFolders();
    // The file name is the outer loop, so the colord profile in a later folder wins over a plain
    // sRGB.icc in an earlier one.
    for (const char* installed : {"/color/icc/colord/sRGB.icc", "/color/icc/sRGB.icc"}) {
        for (const std::string& folder : data) {
            const std::string path = folder + installed;
            if (usableFile(path) && copyOut(path, buffer, size)) {
                return;
            }
        }
    }
    copyOut(builtInProfile(), buffer, size);
}

int getIccProfilesDirectory(char* buffer, int size)
{
    if (!buffer || size < 1) {
        return -1;
    }
    const std::size_t length = std::strlen(kSystemProfilesFolder);
    // One byte is kept for the NUL. The folder's 20 characters need a size of 21; a size of 10
    // copies 9 of them and returns -1.
    const std::size_t copied = std::min(length, std::size_t(size) - 1);
    std::memcpy(buffer, kSystemProfilesFolder, copied);
    buffer[copied] = '\0';
    return copied == length ? 0 : -1;
}

} // namespace orv
