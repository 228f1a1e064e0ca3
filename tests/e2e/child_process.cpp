// fork and exec with everything the child needs prepared before the fork.
#include "child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

namespace {

std::vector<char*> pointers(const std::vector<std::string>& strings)
{
    std::vector<char*> result;
    result.reserve(strings.size() + 1);
    for (const std::string& s : strings) {
        result.push_back(const_cast<char*>(s.c_str()));
    }
    result.push_back(nullptr);
    return result;
}

}  // namespace

bool ChildProcess::start(const Spawn& spawn)
{
    std::vector<char*> argv = pointers(spawn.argv);
    std::vector<char*> environment = pointers(spawn.environment);
    const char* errorPath = spawn.errorFile.empty() ? "/dev/null" : spawn.errorFile.c_str();
    const char* outputPath = spawn.outputFile.empty() ? "/dev/null" : spawn.outputFile.c_str();
    const rlimit addressSpace = {spawn.addressSpace, spawn.addressSpace};
    const pid_t parent = getpid();

    pid_ = fork();
    if (pid_ < 0) {
        return false;
    }
    if (pid_ == 0) {
        // Only async-signal-safe calls from here on. A test killed on its
        // timeout takes its children with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(126);
        }
        const int null = open("/dev/null", O_RDWR);
        const int error = open(errorPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int output = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, STDIN_FILENO);
        dup2(output < 0 ? null : output, STDOUT_FILENO);
        dup2(error < 0 ? null : error, STDERR_FILENO);
        if (spawn.addressSpace != 0 && setrlimit(RLIMIT_AS, &addressSpace) != 0) {
            _exit(126);
        }
        if (!spawn.workingDirectory.empty() && chdir(spawn.workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != spawn.inheritedFd) {
                close(fd);
            }
        }
        execve(argv[0], argv.data(), environment.data());
        _exit(127);
    }
    status_.reset();
    return true;
}

bool ChildProcess::running()
{
    return pid_ > 0 && !waitForExit(std::chrono::milliseconds(0));
}

std::optional<int> ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (status_ || pid_ <= 0) {
        return status_;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        usleep(5000);
    }
}

void ChildProcess::stop()
{
    if (pid_ <= 0 || status_) {
        return;
    }
    kill(pid_, SIGTERM);
    if (!waitForExit(std::chrono::seconds(2))) {
        kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
        status_ = status;
    }
}

std::vector<std::string> environmentWithout(const std::vector<std::string>& names)
{
    std::vector<std::string> result;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        bool dropped = false;
        for (const std::string& drop : names) {
            dropped = dropped || name == drop;
        }
        if (!dropped) {
            result.push_back(entry);
        }
    }
    return result;
}

std::vector<std::string> environmentOnDisplay(const std::string& display, const std::vector<std::string>& extra)
{
    std::vector<std::string> result = environmentWithout({"DISPLAY"});
    if (!display.empty()) {
        result.push_back("DISPLAY=" + display);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

std::string describeWaitStatus(int status)
{
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    return "wait status " + std::to_string(status);
}
