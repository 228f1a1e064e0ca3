// What /proc tells about a running process, summed over all its threads
// (Mesa's llvmpipe runs rasteriser threads beside the main one).
#pragma once

#include <sys/types.h>

#include <cstdint>

struct ProcessSample {
    std::int64_t cpuNanoseconds = 0;   // time on a CPU, every thread
    std::int64_t voluntarySwitches = 0;  // every thread's sleeps: its wake-ups
    int threads = 0;
};

ProcessSample sampleProcess(pid_t pid);

// VmHWM: the most resident memory the process has had, in KiB.
std::int64_t peakResidentKiB(pid_t pid);

// CLOCK_MONOTONIC, the clock the swap counter stamps frames with.
std::int64_t monotonicNanoseconds();
