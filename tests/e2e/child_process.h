// A process the tests start and always end: the X server, the window
// manager, the program under test.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct Spawn {
    std::vector<std::string> argv;        // argv[0] is the path of the executable
    std::vector<std::string> environment;  // NAME=value, the child's whole environment
    std::string errorFile;                 // standard error goes here; empty: discarded
    int inheritedFd = -1;                  // one more descriptor the child keeps open
    std::string outputFile{};              // standard output goes here; empty: discarded
    unsigned long long addressSpace = 0;   // the child's RLIMIT_AS in bytes; 0: the test's own
    std::string workingDirectory{};        // empty: the test's own
};

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&&) = delete;
    ChildProcess& operator=(ChildProcess&&) = delete;
    ~ChildProcess() { stop(); }

    // False if the fork failed; a failed exec shows as exit status 127.
    bool start(const Spawn& spawn);

    [[nodiscard]] pid_t pid() const { return pid_; }
    bool running();

    // The wait status once the process has ended, or nothing if it is still
    // running when the timeout passes.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // Ends the process (SIGTERM, then SIGKILL) and reaps it.
    void stop();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// The test's own environment without the named variables, and with the
// home, configuration and caches of whatever it starts in the build folder
// unless they are among the names.
std::vector<std::string> environmentWithout(const std::vector<std::string>& names);

// The test's own environment with DISPLAY set to display (unset if empty),
// WAYLAND_DISPLAY and WAYLAND_SOCKET unset, and the extra NAME=value
// assignments added, each in place of any other value of its name.
std::vector<std::string> environmentOnDisplay(const std::string& display,
                                              const std::vector<std::string>& extra = {});

// "exited with status N" or "killed by signal N", for messages and comparisons.
std::string describeWaitStatus(int status);
