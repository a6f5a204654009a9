/*
 * Gives the host's tests scratch folders, child processes, whole-file access and input images
 * built in memory. spawnProcess and waitStatus form a pair: the -1 of a failed start can go
 * straight into waitStatus, which answers -1 as well. The TIFF and PNG builders return bytes, so a
 * caller can alter them before writeAll puts them on disk.
 */
#include "testFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace hosttest {

TempFolder::TempFolder()
{
    const char* tmp = ::getenv("TMPDIR");
    std::string t = std::string(tmp && *tmp ? tmp : "/tmp") + "/nimbrel-host-test-XXXXXX";
    // mkdtemp overwrites the X characters in place, so t holds the real name only after this call.
    // A throw here leaves no object, so the destructor never runs for a folder that was not made.
    if (::mkdtemp(t.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    folder_ = t;
}

TempFolder::~TempFolder()
{
    // names() returns a finished list, so no directory stream is open while entries are removed.
    // rmdir comes last because it needs an empty folder.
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

// argv and envp point into the strings of words and env, so neither vector may change before the
// spawn. words[0] must be a path, as posix_spawn does not search PATH.
int spawnProcess(std::vector<std::string> words, std::vector<std::string> env, const std::string& output,
                 bool bothStreams)
{
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries out the actions in order: 2 is opened on the file, then 1 is duplicated
    // from it. Both then share one file offset and do not overwrite each other.
    posix_spawn_file_actions_addopen(&actions, 2, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (bothStreams) {
        posix_spawn_file_actions_adddup2(&actions, 2, 1);
    }
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitStatus(int pid)
{
    int status = 0;
    // waitpid takes -1 as any child and 0 as any child of the process group, so the result of a
    // failed spawn must not reach it.
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A child ended by SIGABRT (6) gives 134.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    // The cast rounds down: half of 101 bytes is 50.
    bytes.resize(std::size_t(double(bytes.size()) * fraction));
    writeAll(to, bytes);
}

std::vector<unsigned char> directoryFirstTiff(std::uint32_t w, std::uint32_t h, std::uint16_t compression,
                                              const std::optional<std::vector<unsigned char>>& strip)
{
    struct Entry {
        std::uint16_t tag, type;
        std::uint32_t value;
    };
    // 8 for the header, 2 for the entry count, 120 for the entries and 4 for the next-directory
    // offset put the strip at byte 134. Adding an entry changes this sum and the count in b; TIFF
    // wants the tags ascending.
    const std::uint32_t dataAt = 8 + 2 + 10 * 12 + 4;
    const std::uint64_t plain = std::uint64_t(w) * h * 3;
    // A header-only claim of 65536 × 65536 pixels is 12884901888 bytes, too many for the 32-bit
    // field, so it is capped.
    const std::uint32_t count = !strip           ? std::uint32_t(plain)
                                : strip->empty() ? std::uint32_t(std::min<std::uint64_t>(plain, 0xFFFFFF00u))
                                                 : std::uint32_t(strip->size());
    const Entry entries[] = {{256, 4, w},      {257, 4, h}, {258, 3, 8}, {259, 3, compression}, {262, 3, 2},
                             {273, 4, dataAt}, {277, 3, 3}, {278, 4, h}, {279, 4, count},       {284, 3, 1}};
    std::vector<unsigned char> b = {'I', 'I', 42, 0, 8, 0, 0, 0, 10, 0};
    auto put = [&b](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    };
    for (const Entry& e : entries) {
        put(e.tag, 2);
        put(e.type, 2);
        put(1, 4);
        put(e.value, e.type == 3 ? 2 : 4);
        // A 16-bit value fills the first half of the four-byte field; two zero bytes keep the
        // entry at 12.
        put(0, e.type == 3 ? 2 : 0);
    }
    put(0, 4);
    if (strip) {
        b.insert(b.end(), strip->begin(), strip->end());
    } else {
        for (std::uint64_t i = 0; i < std::uint64_t(w) * h; ++i) {
            b.insert(b.end(), {7, 8, 9});
        }
    }
    return b;
}

namespace {

std::uint32_t crc32(const unsigned char* p, std::size_t n)
{
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k) {
            // The subtraction gives all ones when the low bit is set and zero otherwise, so the
            // polynomial is applied without a branch.
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
    }
    return c ^ 0xFFFFFFFFu;
}

void pngChunk(std::vector<unsigned char>& b, const char* type, const std::vector<unsigned char>& data)
{
    auto put32 = [&b](std::uint32_t v) {
        for (int i = 3; i >= 0; --i) {
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    };
    put32(std::uint32_t(data.size()));
    // Taken after the length is written, since a PNG chunk's CRC covers its type and data only.
    const std::size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    put32(crc32(b.data() + start, b.size() - start));
}

} // namespace

std::vector<unsigned char> pngHeaderOnly(std::uint32_t w, std::uint32_t h)
{
    std::vector<unsigned char> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    for (const std::uint32_t v : {w, h}) {
        for (int i = 3; i >= 0; --i) {
            header.push_back(static_cast<unsigned char>(v >> (8 * i)));
        }
    }
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, deflate, no filter method, no interlace
    pngChunk(b, "IHDR", header);
    pngChunk(b, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}); // an empty zlib stream
    pngChunk(b, "IEND", {});
    return b;
}

nimbrel::host::Document patterned(int width, int height, int depth, bool withAlpha)
{
    nimbrel::host::Document doc(width, height, depth, withAlpha);
    for (int p = 0; p < (withAlpha ? 4 : 3); ++p) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                // Numbers the samples through rows, then planes: at 4 × 3, plane 1, (2, 1) is (3 +
                // 1) × 4 + 2 = 18.
                const long long i = (static_cast<long long>(p) * height + y) * width + x;
                switch (depth) {
                case 8:
                    // 37 is odd, so 256 samples in a row all differ before the values repeat; i =
                    // 7 gives 270 % 256 = 14.
                    doc.setSample(p, x, y, double((i * 37 + 11) % 256));
                    break;
                case 16:
                    doc.setSample(p, x, y, double((i * 1031 + 7) % 32769));
                    break;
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
