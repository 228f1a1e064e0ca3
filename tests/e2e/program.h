// A built program, vadrun unless told otherwise, started as a user would
// start it and watched from outside.
#pragma once

#include "child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct ProgramStart {
    std::string display;                         // DISPLAY for the program; empty: unset
    std::vector<std::string> arguments;          // after the program's name
    std::vector<std::string> extraEnvironment;  // NAME=value, added to the test's own
    std::string executable{};                    // its path; empty: the vadrun of this build
};

class Program {
public:
    Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    Program(Program&&) = delete;
    Program& operator=(Program&&) = delete;
    ~Program();

    testing::AssertionResult start(const ProgramStart& how);

    [[nodiscard]] pid_t pid() const { return process_.pid(); }
    bool running() { return process_.running(); }

    // The wait status if it ends within the timeout; otherwise it is killed
    // and there is nothing.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout);

    // Ends it if it is still running.
    void stop() { process_.stop(); }

    // What it wrote to standard error so far.
    [[nodiscard]] std::string errorOutput() const;

    // User and system CPU time of the process so far, all threads together.
    [[nodiscard]] std::chrono::milliseconds cpuTime() const;

private:
    ChildProcess process_;
    std::string errorFile_;
};
