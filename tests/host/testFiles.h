#pragma once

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

bool exists(const std::string& path);
std::vector<unsigned char> readAll(const std::string& path);
void writeAll(const std::string& path, const std::vector<unsigned char>& bytes);
/// Copies the first `fraction` of `from` to `to`.
void truncateCopy(const std::string& from, const std::string& to, double fraction);

/// A document whose every sample differs: plane p, (x, y) → a value of the depth's range.
nimbrel::host::Document patterned(int width, int height, int depth, bool withAlpha);

} // namespace hosttest
