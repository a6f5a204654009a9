#include "tests/plugin/hostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace hosttest {

namespace {

std::string slurp(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace

ProcessResult runProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                         double timeoutSeconds, const std::function<void(pid_t)>& whileRunning)
{
    // The captured streams go to the system's temporary folder (TMPDIR honoured).
    const std::string folder = std::filesystem::temp_directory_path().string();
    std::string outPath = folder + "/nimbrel-run-out-XXXXXX";
    std::string errPath = folder + "/nimbrel-run-err-XXXXXX";
    const int outFd = ::mkstemp(outPath.data());
    const int errFd = ::mkstemp(errPath.data());
    ProcessResult result;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(outFd, 1);
        ::dup2(errFd, 2);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        for (const std::string& variable : environment) {
            ::putenv(const_cast<char*>(variable.c_str()));
        }
        std::vector<char*> args;
        for (const std::string& a : argv) {
            args.push_back(const_cast<char*>(a.c_str()));
        }
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        std::perror("execvp");
        ::_exit(127);
    }
    const auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            break;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > timeoutSeconds) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        if (whileRunning) {
            whileRunning(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    result.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    ::close(outFd);
    ::close(errFd);
    result.out = slurp(outPath);
    result.err = slurp(errPath);
    ::unlink(outPath.c_str());
    ::unlink(errPath.c_str());
    return result;
}

PrivateHome::PrivateHome(const std::string& name)
    : root(std::filesystem::temp_directory_path() /
           ("nimbrel-e2e-" + std::to_string(::getpid()) + "-" + name))
{
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / ".fltk/nimbrel.org");
}

PrivateHome::~PrivateHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

void PrivateHome::preferences(const std::string& json) const
{
    std::ofstream(root / ".fltk/nimbrel.org/nimbrel 3.0.1.prefs") << json;
}

std::vector<std::string> PrivateHome::environment() const
{
    return {"HOME=" + root.string(), "XDG_CACHE_HOME=" + (root / "cache").string()};
}

std::string operatorPreferences(const std::string& active, const std::string& options)
{
    return "{\"load\": 1, " + options + (options.empty() ? "" : ", ") + "\"Nimbrel\": {\"Active\": \"" +
           active + "\"}}";
}

} // namespace hosttest
