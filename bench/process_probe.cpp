// The per-thread figures are the harness's reading of /proc/PID/task/*/.
#include "process_probe.h"

#include "process_threads.h"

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
        // The colon test stops a field name that is only the beginning of a longer one from
        // matching.
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            // strtoll skips the blanks after the colon and stops at the unit, so "VmHWM:   51200
            // kB" gives 51200.
            value = std::strtoll(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(file);
    return value;
}

}  // namespace

// Threads are read one after another, so the sums are not a snapshot of a single instant. Callers
// take two samples and subtract.
ProcessSample sampleProcess(pid_t pid)
{
    ProcessSample sample;
    for (const ThreadReading& thread : readThreads(pid)) {
        sample.cpuNanoseconds += thread.cpuNanoseconds;
        sample.voluntarySwitches += thread.voluntary;
        ++sample.threads;
    }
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
    // Widened before the multiplication, so the product is computed in 64 bits even where time_t
    // is narrower.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
