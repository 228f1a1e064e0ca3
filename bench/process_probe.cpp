// Per-thread figures come from /proc/PID/task/*/: schedstat for CPU time in
// nanoseconds (stat's ticks are too coarse), status for context switches.
#include "process_probe.h"

#include <dirent.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The number after "field:" in a /proc status file, or -1.
std::int64_t statusField(const std::string& path, const char* field)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return -1;
    }
    char line[256];
    std::int64_t value = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            value = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return value;
}

std::int64_t firstNumber(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr) {
        return 0;
    }
    long long value = 0;
    if (std::fscanf(file, "%lld", &value) != 1) {
        value = 0;
    }
    std::fclose(file);
    return value;
}

}  // namespace

ProcessSample sampleProcess(pid_t pid)
{
    ProcessSample sample;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* listing = opendir(tasks.c_str());
    if (listing == nullptr) {
        return sample;
    }
    while (const dirent* entry = readdir(listing)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string task = tasks + "/" + entry->d_name;
        sample.cpuNanoseconds += firstNumber(task + "/schedstat");
        sample.voluntarySwitches += statusField(task + "/status", "voluntary_ctxt_switches");
        ++sample.threads;
    }
    closedir(listing);
    return sample;
}

std::int64_t peakResidentKiB(pid_t pid)
{
    return statusField("/proc/" + std::to_string(pid) + "/status", "VmHWM");
}

std::int64_t monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
