/*
 * Supplies the host tests with scratch folders, whole-file reads and writes, and documents whose
 * samples follow from their position. A TempFolder creates its directory when constructed and
 * clears it when destroyed. The file helpers report no errors: a file that cannot be opened reads
 * as empty.
 */
#include "testFiles.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace hosttest {

TempFolder::TempFolder()
{
    const char* tmp = ::getenv("TMPDIR");
    // An empty TMPDIR counts as unset. mkdtemp overwrites the six X in place, so the real name is
    // known only after the call.
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/nimbrel-host-test-XXXXXX";
    if (::mkdtemp(t.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    folder_ = t;
}

TempFolder::~TempFolder()
{
    // rmdir accepts only an empty directory, so the entries go first.
    for (const std::string& n : names()) {
        ::unlink(path(n).c_str());
    }
    ::rmdir(folder_.c_str());
}

std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> out;
    DIR* d = ::opendir(folder_.c_str());
    if (d == nullptr) {
        return out;
    }
    while (const dirent* e = ::readdir(d)) {
        const std::string n = e->d_name;
        if (n != "." && n != "..") {
            out.push_back(n);
        }
    }
    ::closedir(d);
    return out;
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

std::vector<unsigned char> readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void truncateCopy(const std::string& from, const std::string& to, double fraction)
{
    std::vector<unsigned char> bytes = readAll(from);
    // Rounds down: half of 101 bytes is 50.
    bytes.resize(std::size_t(double(bytes.size()) * fraction));
    writeAll(to, bytes);
}

nimbrel::host::Document patterned(int width, int height, int depth, bool withAlpha)
{
    nimbrel::host::Document doc(width, height, depth, withAlpha);
    for (int p = 0; p < (withAlpha ? 4 : 3); ++p) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Numbers the samples through all planes, so equal positions in two planes differ.
                // At 150 × 70, plane 1 starts at i = 10500, which gives 159 at depth 8.
                const int i = (p * height + y) * width + x;
                switch (depth) {
                case 8:
                    // 37 is odd, so 256 samples in a row take all 256 values before the pattern
                    // repeats.
                    doc.setSample(p, x, y, double((i * 37 + 11) % 256));
                    break;
                case 16:
                    // The modulus keeps both ends of the range, 0 and 32768.
                    doc.setSample(p, x, y, double((i * 1031 + 7) % 32769));
                    break;
                // Colour samples run from 0.5 to 12.5 and plane 3 from 0 to 12, so values above 1
                // are covered.
                default:
                    // Values a half float holds exactly, so OpenEXR keeps them.
                    doc.setSample(p, x, y, double(i % 97) * 0.125 + (p == 3 ? 0.0 : 0.5));
                    break;
                }
            }
        }
    }
    return doc;
}

} // namespace hosttest
