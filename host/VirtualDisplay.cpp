#include "host/VirtualDisplay.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include <X11/Xlib.h>

#include "host/SignalCleanup.h"

extern char** environ;

namespace nimbrel::host {

namespace {

constexpr int kStartSeconds = 20;
constexpr const char* kFolderPrefix = "nimbrel-host-";
constexpr const char* kFolderFiles[] = {"/Xauthority", "/Xvfb.log"};

void removeFolder(const std::string& folder)
{
    for (const char* file : kFolderFiles) {
        ::unlink((folder + file).c_str());
    }
    ::rmdir(folder.c_str());
}

/// Removes the folders of private displays whose host process is gone (killed without a chance to
/// clean up): "nimbrel-host-PID-XXXXXX" of this user, PID no longer running.
void removeStaleFolders(const std::string& tmp)
{
    DIR* d = ::opendir(tmp.c_str());
    if (d == nullptr) {
        return;
    }
    const std::string prefix = kFolderPrefix;
    while (const dirent* e = ::readdir(d)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || end == name.c_str() + prefix.size() || *end != '-' || std::strlen(end) != 7) {
            continue;
        }
        const std::string folder = tmp + "/" + name;
        struct stat st;
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
            continue;
        }
        if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH) {
            removeFolder(folder);
        }
    }
    ::closedir(d);
}

// Copies the value, because a later setenv may invalidate the pointer getenv returned. An unset
// variable gives nullopt, which stays distinct from one set to an empty string.
std::optional<std::string> environment(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Takes what environment() saved: nullopt removes the variable again instead of leaving it set but
// empty.
void restore(const char* name, const std::optional<std::string>& value)
{
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

// Appends a 16-bit length, high byte first, then the bytes. "MIT-MAGIC-COOKIE-1" has 18
// characters, so it is preceded by 0x00 0x12.
void putField(std::string& out, const std::string& field)
{
    out.push_back(char((field.size() >> 8) & 0xFF));
    out.push_back(char(field.size() & 0xFF));
    out += field;
}

/// An X authority file of one entry that matches every address and display number.
void writeAuthority(const std::string& path)
{
    unsigned char cookie[16];
    std::size_t got = 0;
    // getrandom may deliver fewer bytes than asked or be interrupted, so the loop goes on until
    // all 16 are there; an EINTR adds nothing and tries again.
    while (got < sizeof cookie) {
        const ssize_t n = ::getrandom(cookie + got, sizeof cookie - got, 0);
        if (n < 0 && errno != EINTR) {
            throw DisplayError("cannot start a virtual display: no random numbers for its cookie");
        }
        got += n > 0 ? std::size_t(n) : 0;
    }
    std::string entry;
    entry.push_back(char(0xFF)); // family "wild"
    entry.push_back(char(0xFF));
    putField(entry, "");
    putField(entry, "");
    putField(entry, "MIT-MAGIC-COOKIE-1");
    putField(entry, std::string(reinterpret_cast<const char*>(cookie), sizeof cookie));
    // O_EXCL makes the open fail if the path already exists, and mode 0600 keeps the cookie
    // readable by its owner only. A short write counts as a failure too.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, entry.data(), entry.size()) != ssize_t(entry.size())) {
        if (fd >= 0) {
            ::close(fd);
        }
        throw DisplayError("cannot start a virtual display: cannot write its authority file");
    }
    ::close(fd);
}

// Picks the server's last non-blank log line as the reason for a failed start. A file that cannot
// be opened gives an empty string.
std::string lastLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

/// The executable `name` found along PATH (as the shell finds it), or an empty string.
std::string findProgram(const std::string& name)
{
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/bin:/usr/bin";
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type colon = folders.find(':', start);
        // An empty entry means the current folder: with PATH "/a::/b" the candidates are
        // "/a/Xvfb", "./Xvfb" and "/b/Xvfb", in that order. The regular-file test below keeps out
        // folders, which can also pass X_OK.
        std::string folder =
            folders.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + name;
        struct stat st;
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string::npos) {
            return std::string();
        }
        start = colon + 1;
    }
}

bool waitExited(pid_t pid, int milliseconds)
{
    // A server told to stop is usually gone within a millisecond or two: look again every millisecond.
    for (int waited = 0; waited <= milliseconds; ++waited) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD)) {
            return true;
        }
        const struct timespec tick = {0, 1000 * 1000};
        ::nanosleep(&tick, nullptr);
    }
    return false;
}

} // namespace

bool VirtualDisplay::displayUsable()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') {
        return false;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        return false;
    }
    // The first connection stays open for the life of the process: a server that resets when its last
    // client leaves (Xvfb under xvfb-run) would otherwise be between generations when the plug-in
    // connects a moment later, and refuse it ("Can't open display").
    static Display* kept = nullptr;
    if (kept == nullptr) {
        kept = display;
    } else {
        XCloseDisplay(display);
    }
    return true;
}

std::unique_ptr<VirtualDisplay> VirtualDisplay::start()
{
    std::unique_ptr<VirtualDisplay> self = launch();
    self->waitReady();
    return self;
}

std::unique_ptr<VirtualDisplay> VirtualDisplay::launch()
{
    std::unique_ptr<VirtualDisplay> self(new VirtualDisplay);
    const std::optional<std::string> tmpSetting = environment("TMPDIR");
    const std::string tmp = tmpSetting && !tmpSetting->empty() ? *tmpSetting : std::string("/tmp");
    removeStaleFolders(tmp);
    std::string folder = tmp + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) {
        throw DisplayError("cannot start a virtual display: cannot create a temporary folder (" +
                           std::string(std::strerror(errno)) + ")");
    }
    self->folder_ = folder;
    const std::string authority = folder + kFolderFiles[0];
    const std::string log = folder + kFolderFiles[1];
    self->cleanupSlots_[0] = SignalCleanup::add(folder, true);
    self->cleanupSlots_[1] = SignalCleanup::add(authority, false);
    self->cleanupSlots_[2] = SignalCleanup::add(log, false);
    writeAuthority(authority);

    int ready[2];
    if (::pipe(ready) != 0) {
        throw DisplayError("cannot start a virtual display: " + std::string(std::strerror(errno)));
    }
    ::fcntl(ready[0], F_SETFD, FD_CLOEXEC);
    const std::string fd = std::to_string(ready[1]);
    // Without GLX, which nothing here draws with, the server is up in half the time.
    std::vector<std::string> words = {
        "Xvfb", "-displayfd", fd,        "-nolisten", "tcp", "-noreset",    "-extension",
        "GLX",  "-auth",      authority, "-screen",   "0",   "1280x1024x24"};
    std::vector<char*> argv;
    for (std::string& w : words) {
        argv.push_back(w.data());
    }
    argv.push_back(nullptr);
    // vfork and exec rather than posix_spawnp, so that the child can ask for SIGTERM when this process
    // dies: a host that crashes or is killed must not leave the server running. vfork, not fork: the
    // document is already in memory, and fork would copy its page tables and make every later write to
    // it fault once. The child shares this memory until execve, so it only makes system calls, with
    // every signal blocked until its handlers are the default ones.
    const std::string program = findProgram("Xvfb");
    if (program.empty()) {
        ::close(ready[0]);
        ::close(ready[1]);
        throw DisplayError("no X display, and Xvfb is not installed to make one (Debian package xvfb)");
    }
    const pid_t parent = ::getpid();
    sigset_t all;
    sigset_t old;
    ::sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &old);
    const pid_t pid = ::vfork();
    if (pid == 0) {
        // Only system calls from here to exec, touching no memory of the parent's.
        struct sigaction plain {};
        plain.sa_handler = SIG_DFL;
        for (int s = 1; s < NSIG; ++s) {
            ::sigaction(s, &plain, nullptr);
        }
        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        const int err = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) {
            ::_exit(127);
        }
        for (const int opened : {in, out, err}) {
            if (opened > 2) {
                ::close(opened);
            }
        }
        ::execve(program.c_str(), argv.data(), environ);
        ::_exit(127);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ::close(ready[1]);
    if (pid < 0) {
        ::close(ready[0]);
        throw DisplayError("cannot start Xvfb: " + std::string(std::strerror(forkError)));
    }
    self->pid_ = pid;
    self->readyPipe_ = ready[0];
    return self;
}

void VirtualDisplay::waitReady()
{
    if (readyPipe_ < 0) {
        return;
    }
    const int pipe = readyPipe_;
    readyPipe_ = -1;
    const std::string authority = folder_ + kFolderFiles[0];
    const std::string log = folder_ + kFolderFiles[1];
    // The server writes its display number and a newline once it accepts clients.
    std::string number;
    struct pollfd p = {pipe, POLLIN, 0};
    const struct timespec begin = [] {
        struct timespec t;
        ::clock_gettime(CLOCK_MONOTONIC, &t);
        return t;
    }();
    bool done = false;
    while (!done) {
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long elapsed = long(now.tv_sec - begin.tv_sec) * 1000 + (now.tv_nsec - begin.tv_nsec) / 1000000;
        const long left = kStartSeconds * 1000L - elapsed;
        if (left <= 0) {
            break;
        }
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            break;
        }
        char buffer[32];
        const ssize_t n = ::read(pipe, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        for (ssize_t i = 0; i < n && !done; ++i) {
            if (buffer[i] == '\n') {
                done = true;
            } else {
                number.push_back(buffer[i]);
            }
        }
    }
    ::close(pipe);
    if (!done || number.empty()) {
        const std::string why = lastLine(log);
        stop();
        throw DisplayError("cannot start a virtual display (Xvfb)" +
                           (why.empty() ? std::string() : ": " + why));
    }
    name_ = ":" + number;
    oldDisplay_ = environment("DISPLAY");
    oldAuthority_ = environment("XAUTHORITY");
    ::setenv("DISPLAY", name_.c_str(), 1);
    ::setenv("XAUTHORITY", authority.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay()
{
    if (!name_.empty()) {
        restore("DISPLAY", oldDisplay_);
        restore("XAUTHORITY", oldAuthority_);
    }
    stop();
}

void VirtualDisplay::requestStop()
{
    if (pid_ > 0 && !stopRequested_) {
        ::kill(pid_, SIGTERM);
        stopRequested_ = true;
    }
}

void VirtualDisplay::stop()
{
    if (readyPipe_ >= 0) {
        ::close(readyPipe_);
        readyPipe_ = -1;
    }
    if (pid_ > 0) {
        requestStop();
        if (!waitExited(pid_, 5000)) {
            ::kill(pid_, SIGKILL);
            waitExited(pid_, 5000);
        }
        pid_ = -1;
    }
    if (!folder_.empty()) {
        removeFolder(folder_);
        folder_.clear();
    }
    for (int& slot : cleanupSlots_) {
        SignalCleanup::remove(slot);
        slot = -1;
    }
}

} // namespace nimbrel::host
