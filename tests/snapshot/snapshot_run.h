// vadrun-snapshot started as a shell would start it, with what it wrote to
// standard output and standard error kept, and the files a test looks at.
#pragma once

#include <chrono>
#include <string>
#include <vector>

struct SnapshotStart {
    std::vector<std::string> arguments;
    unsigned long long addressSpace = 0;  // the tool's RLIMIT_AS in bytes; 0: none
    std::string fifo{};                   // a fifo the test reads while the tool runs
    std::string workingDirectory{};       // empty: the test's own
    std::vector<std::string> environment{};  // NAME=value, added to the test's own
    std::string outputTo{};               // a device for standard output; empty: kept as output
    // Far more than the largest picture takes on a loaded machine; a run
    // still going then has hung and is killed.
    std::chrono::seconds longest{120};
};

struct SnapshotRun {
    int waitStatus = -1;  // -1: it could not start, or hung and was killed
    bool hung = false;    // it was still running at the deadline, and was killed
    std::string output;   // standard output
    std::string errors;   // standard error
    std::string fromFifo;
};

SnapshotRun runSnapshot(const SnapshotStart& start);

// "exited with status 0", "killed by signal 11 (Segmentation fault)", ...
std::string describe(const SnapshotRun& run);

// The names in directory, dot files included, sorted.
std::vector<std::string> filesIn(const std::string& directory);

// The whole file, or "" if there is none.
std::string contentsOf(const std::string& path);
