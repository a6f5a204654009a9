/*
 * Starts child programs through posix_spawnp with the caller's environment and turns their ending
 * into one int. Three of the entry points block until the child ends, differing in where its
 * output goes: inherited, discarded or collected through a pipe. The fourth returns at once and
 * leaves the waiting to a detached thread. All of them build their arguments with cArguments() and
 * reap the child with waitFor().
 */
#include "platform/processes.h"

#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

extern char** environ;

namespace orv::platform {

namespace {

// posix_spawnp wants mutable C strings; the vector keeps pointers into the caller's strings,
// which outlive the call.
std::vector<char*> cArguments(const std::vector<std::string>& argv)
{
    std::vector<char*> arguments;
    arguments.reserve(argv.size() + 1);
    for (const std::string& argument : argv) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    // The null entry marks the end of the argument array for posix_spawnp; the reserve above
    // counts it.
    arguments.push_back(nullptr);
    return arguments;
}

// Blocks until the child ends, restarting when a signal interrupts the wait. An exit code is
// passed on as it is, while death by signal is mapped above 128 as shells do: signal 9 gives 137.
int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    if (WIFEXITED(status)) {
        return WEXITSTATUS(status);
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return -1;
}

class FileActions {
    posix_spawn_file_actions_t actions;

public:
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions; }
};

// Owns one descriptor. Setting fd to -1 on reset makes a later destructor call harmless; otherwise
// it could close a number that another thread has since been given.
class Descriptor {
    int fd;

public:
    explicit Descriptor(int fd = -1) : fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd; }
    void reset()
    {
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
    }
};

} // namespace

int runProgram(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        return -1;
    }
    std::vector<char*> arguments = cArguments(argv);
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ) != 0) {
        return kCannotStart;
    }
    return waitFor(pid);
}

int runProgramQuietly(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        return -1;
    }
    FileActions actions;
    // The child performs these actions in the order added. Descriptor 1 must point at /dev/null
    // before 2 is copied from it, or error output would follow the caller's standard output.
    if (posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0) != 0 ||
        posix_spawn_file_actions_adddup2(actions.get(), STDOUT_FILENO, STDERR_FILENO) != 0) {
        return -1;
    }
    std::vector<char*> arguments = cArguments(argv);
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], actions.get(), nullptr, arguments.data(), environ) != 0) {
        return kCannotStart;
    }
    return waitFor(pid);
}

int runProgramReadingOutput(const std::vector<std::string>& argv, std::string& output, std::size_t chunkSize)
{
    if (argv.empty() || chunkSize == 0) {
        return -1;
    }
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile; dup2 gives
    // the child a descriptor 1 without the flag.
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        return -1;
    }
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);
    FileActions actions;
    if (posix_spawn_file_actions_adddup2(actions.get(), writeEnd.get(), STDOUT_FILENO) != 0) {
        return -1;
    }
    std::vector<char*> arguments = cArguments(argv);
    pid_t pid = 0;
    if (posix_spawnp(&pid, arguments[0], actions.get(), nullptr, arguments.data(), environ) != 0) {
        return kCannotStart;
    }
    // Our copy of the write end must go, or the read below never sees end of file.
    writeEnd.reset();
    std::string chunk(chunkSize, '\0');
    // Drains the pipe before waiting, since a child blocked on a full pipe would never exit. Bytes
    // are appended, so earlier content of output stays, and a read error other than EINTR ends the
    // loop with what has arrived.
    for (;;) {
        const ssize_t n = ::read(readEnd.get(), chunk.data(), chunkSize);
        if (n > 0) {
            output.append(chunk.data(), static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    readEnd.reset();
    return waitFor(pid);
}

int startProgram(const std::vector<std::string>& argv)
{
    if (argv.empty()) {
        return -1;
    }
    std::vector<char*> arguments = cArguments(argv);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, which is handed to the caller here in place of
    // kCannotStart.
    const int error = posix_spawnp(&pid, arguments[0], nullptr, nullptr, arguments.data(), environ);
    if (error != 0) {
        return error;
    }
    // Waiting in the background keeps the ended child from staying a zombie. The pid is captured
    // by value because this function returns before the thread is done.
    std::thread([pid] { waitFor(pid); }).detach();
    return 0;
}

} // namespace orv::platform
