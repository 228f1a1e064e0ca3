// fork and exec with everything the child needs prepared before the fork.
#include "child_process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>

#if !defined(TEST_ENVIRONMENT)
#error "TEST_ENVIRONMENT lists the NAME=value assignments that keep the programs' files in the build folder"
#endif

namespace {

// openbox's log and autostart, fontconfig's and Mesa's caches: none of them
// in the user's home, whatever the user's own XDG and Mesa settings say.
constexpr const char* testEnvironment[] = {TEST_ENVIRONMENT};

// Keeps everything before the first "=", so "DISPLAY=:1" gives "DISPLAY". With no "=" in it, find
// returns npos and the whole string comes back.
std::string nameOf(const std::string& assignment)
{
    return assignment.substr(0, assignment.find('='));
}

// Builds the null-terminated array execve takes. The pointers lead into the strings themselves, so
// the vector passed in must outlive the result and stay unchanged.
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
    // These arrays are built before the fork because allocating memory is not async-signal-safe,
    // and the child could not do it there.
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
        // The death signal covers only a parent that dies after prctl. If it died earlier, the
        // child already has another parent, and leaves here instead of running on unattended.
        if (getppid() != parent) {
            _exit(126);
        }
        const int null = open("/dev/null", O_RDWR);
        const int error = open(errorPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int output = open(outputPath, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(null, STDIN_FILENO);
        // An output file that cannot be opened falls back to /dev/null, so the program still
        // starts.
        dup2(output < 0 ? null : output, STDOUT_FILENO);
        dup2(error < 0 ? null : error, STDERR_FILENO);
        if (spawn.addressSpace != 0 && setrlimit(RLIMIT_AS, &addressSpace) != 0) {
            _exit(126);
        }
        if (!spawn.workingDirectory.empty() && chdir(spawn.workingDirectory.c_str()) != 0) {
            _exit(126);
        }
        // Descriptors 0 to 2 now hold the standard streams. The rest below 1024 go, including the
        // three opened above; with inheritedFd at -1 none is spared.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != spawn.inheritedFd) {
                close(fd);
            }
        }
        // execve searches no PATH and returns only on failure, which the parent then sees as exit
        // status 127.
        execve(argv[0], argv.data(), environment.data());
        _exit(127);
    }
    // Drops the status of an earlier process, which waitForExit would otherwise return for the new
    // one.
    status_.reset();
    return true;
}

bool ChildProcess::running()
{
    return pid_ > 0 && !waitForExit(std::chrono::milliseconds(0));
}

// Polls every 5 ms without blocking. The child is asked before the clock is read, so a timeout of
// 0 still checks once, which running() relies on. The status is kept because a process can be
// reaped only once; later calls return the stored value.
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
    // Once reaped, the pid may belong to another process, so no signal may be sent to it.
    if (pid_ <= 0 || status_) {
        return;
    }
    kill(pid_, SIGTERM);
    if (!waitForExit(std::chrono::seconds(2))) {
        kill(pid_, SIGKILL);
        int status = 0;
        // SIGKILL cannot be caught or ignored, so this wait needs no timeout.
        waitpid(pid_, &status, 0);
        status_ = status;
    }
}

// A variable in names is left out of both loops, so neither the inherited value nor the test one
// appears. One that only testEnvironment sets loses its inherited value and gets the test one.
std::vector<std::string> environmentWithout(const std::vector<std::string>& names)
{
    const auto named = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    const auto inTestEnvironment = [](const std::string& name) {
        return std::any_of(std::begin(testEnvironment), std::end(testEnvironment),
                           [&name](const char* assignment) { return nameOf(assignment) == name; });
    };
    std::vector<std::string> result;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string name = nameOf(*variable);
        if (!named(name) && !inTestEnvironment(name)) {
            result.emplace_back(*variable);
        }
    }
    for (const char* assignment : testEnvironment) {
        if (!named(nameOf(assignment))) {
            result.emplace_back(assignment);
        }
    }
    return result;
}

std::vector<std::string> environmentOnDisplay(const std::string& display, const std::vector<std::string>& extra)
{
    // A developer's Wayland session must not take the program there: on a
    // display given, it runs on that X server.
    std::vector<std::string> replaced = {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET"};
    // Removing the names of the extras first keeps an inherited value from standing beside the new
    // one.
    for (const std::string& assignment : extra) {
        replaced.push_back(nameOf(assignment));
    }
    std::vector<std::string> result = environmentWithout(replaced);
    if (!display.empty()) {
        result.push_back("DISPLAY=" + display);
    }
    result.insert(result.end(), extra.begin(), extra.end());
    return result;
}

// Takes the raw status from waitpid, not an exit code: on Linux, exit code 1 arrives as 256 and is
// decoded here.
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
