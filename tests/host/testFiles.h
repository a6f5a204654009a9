#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/Document.h"

namespace hosttest {

/// A fresh private folder, removed with everything in it when the object dies.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string path(const std::string& name) const { return folder_ + "/" + name; }
    /// The names in the folder, hidden ones included.
    std::vector<std::string> names() const;

private:
    std::string folder_;
};

/// Starts `words` (a program path and its arguments) with environment `env`; standard error (and
/// standard output too when `bothStreams`) goes to the file `output`. Returns the process id, or -1.
int spawnProcess(std::vector<std::string> words, std::vector<std::string> env, const std::string& output,
                 bool bothStreams);
/// Waits for a process from spawnProcess: its exit status, or 128 + the signal that ended it.
int waitStatus(int pid);

bool exists(const std::string& path);
std::vector<unsigned char> readAll(const std::string& path);
void writeAll(const std::string& path, const std::vector<unsigned char>& bytes);
/// Copies the first `fraction` of `from` to `to`.
void truncateCopy(const std::string& from, const std::string& to, double fraction);

/// An 8-bit RGB TIFF of one strip whose directory comes before the strip (vigra puts it after the
/// samples), so that cutting the file keeps the directory and loses samples. Without `strip`, the strip
/// is uncompressed and every pixel (7, 8, 9); with it, the strip holds those bytes as stored with
/// `compression` (an empty strip claims w × h × 3 bytes it does not hold: a header alone).
std::vector<unsigned char>
directoryFirstTiff(std::uint32_t w, std::uint32_t h, std::uint16_t compression = 1,
                   const std::optional<std::vector<unsigned char>>& strip = std::nullopt);

/// The smallest PNG that claims w × h 8-bit RGB pixels: signature, header, one empty data chunk, end.
std::vector<unsigned char> pngHeaderOnly(std::uint32_t w, std::uint32_t h);

/// A document whose every sample differs: plane p, (x, y) → a value of the depth's range.
nimbrel::host::Document patterned(int width, int height, int depth, bool withAlpha);

} // namespace hosttest
