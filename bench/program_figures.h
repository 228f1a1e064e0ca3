// The whole program against the minimal window program, each run on a
// private Xvfb with the swap counter preloaded to see its frames.
#pragma once

#include <cstdint>
#include <string>

struct ProgramFigures {
    double startupMilliseconds = 0;  // exec to the first swap's return, median
    double peakResidentMiB = 0;      // VmHWM after start-up and the bursts
    double cpuPerRepaintMilliseconds = 0;  // all threads, over the bursts
    double repaintsPerBurst = 0;           // mean
    int mostRepaintsInABurst = 0;
    double idleCpuMilliseconds = 0;  // over idleSeconds, from 1 s after the first frame
    std::int64_t idleWakeUps = 0;    // voluntary context switches, all threads
    std::uint64_t idleFrames = 0;
    int threads = 0;
};

struct Programs {
    std::string vadrun;
    std::string minimal;
    std::string swapCounter;  // the preloaded library
};

constexpr int resizesPerBurst = 100;
constexpr int idleSeconds = 60;

// Fills figures for vadrun and for the baseline. Empty string on success,
// otherwise what failed.
std::string measurePrograms(const Programs& programs, ProgramFigures& vadrun, ProgramFigures& baseline);
