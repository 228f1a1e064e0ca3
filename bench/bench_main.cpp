// vadrun-bench: the frame's cost offscreen, then the whole program against
// the minimal window program on Xvfb, printed as one table of each figure,
// its baseline, their ratio and the goal. Usage: vadrun-bench VADRUN
// MINIMAL_WINDOW SWAP_COUNTER [--benchmark_* options]
#include "frame_cost.h"
#include "program_figures.h"

#include <cstdio>
#include <string>

namespace {

// One line of the table. A negative limit marks a figure that is only reported, with no goal to
// meet.
struct Row {
    std::string figure;
    double vadrun;
    double baseline;
    const char* unit;
    // Met when vadrun <= limit, times the baseline when relative.
    double limit;
    // When true, limit is a factor: 1.25 with a baseline of 4 ms allows 5 ms. When false, limit is
    // in the figure's own unit and the baseline plays no part in the verdict.
    bool relative;
};

void printTable(const Row* rows, int count)
{
    std::printf("\n%-44s %12s %12s %7s %10s %5s\n", "figure", "vadrun", "baseline", "ratio", "goal", "met?");
    for (int i = 0; i < count; ++i) {
        const Row& row = rows[i];
        char ratio[16] = "-";
        // An idle baseline can be 0, so the division is skipped and the ratio stays a dash.
        if (row.baseline > 0) {
            std::snprintf(ratio, sizeof ratio, "%.2f", row.vadrun / row.baseline);
        }
        char goal[24] = "report";
        const char* met = "-";
        // Zero counts as a goal, which the idle CPU time and wake-ups rows use; -1 leaves "report"
        // and a dash.
        if (row.limit >= 0) {
            if (row.relative) {
                std::snprintf(goal, sizeof goal, "<= %.2fx", row.limit);
            } else {
                std::snprintf(goal, sizeof goal, "<= %g", row.limit);
            }
            // The verdict uses the unrounded values, so a ratio of 1.252 prints as 1.25 and still
            // misses a goal of 1.25.
            met = row.vadrun <= (row.relative ? row.limit * row.baseline : row.limit) ? "yes" : "NO";
        }
        char vadrun[24];
        char baseline[24];
        std::snprintf(vadrun, sizeof vadrun, "%.3f %s", row.vadrun, row.unit);
        std::snprintf(baseline, sizeof baseline, "%.3f %s", row.baseline, row.unit);
        std::printf("%-44s %12s %12s %7s %10s %5s\n", row.figure.c_str(), vadrun, baseline, ratio, goal, met);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: vadrun-bench VADRUN MINIMAL_WINDOW SWAP_COUNTER [--benchmark_* options]\n", stderr);
        return 2;
    }
    const Programs programs{argv[1], argv[2], argv[3]};
    // The program name moves over the third path, so the benchmarks get an ordinary argument
    // vector: with one option argc is 5 and benchmarkArgc is 2, the name and the option. The paths
    // must be read before this overwrites argv[3].
    argv[3] = argv[0];
    int benchmarkArgc = argc - 3;
    char** benchmarkArgv = argv + 3;

    FrameCost costs[2];
    if (!measureFrameCosts(benchmarkArgc, benchmarkArgv, costs)) {
        std::fputs("vadrun-bench: the frame benchmarks did not run\n", stderr);
        return 1;
    }
    std::printf("\nThe whole program on Xvfb (about %d s: the idle minute runs beside the rest)...\n",
                idleSeconds + 5);
    // Output to a pipe or file is buffered, so without the flush the notice could appear only
    // after the long wait.
    std::fflush(stdout);
    ProgramFigures vadrun;
    ProgramFigures baseline;
    const std::string failure = measurePrograms(programs, vadrun, baseline);
    // An empty text means success; the figures are used only past this check.
    if (!failure.empty()) {
        std::fprintf(stderr, "vadrun-bench: %s\n", failure.c_str());
        return 1;
    }

    const std::string burst = " of " + std::to_string(resizesPerBurst) + " resizes";
    const std::string idle = "idle, " + std::to_string(idleSeconds) + " s after the first frame: ";
    // The fields are filled by position: swapping the two measurements would still compile but
    // turn the ratio upside down. In the frame rows the baseline is the clear-only cost from the
    // same run.
    const Row rows[] = {
        {"frame cost 500 x 500 (baseline: clear only)", costs[0].frameMilliseconds, costs[0].clearMilliseconds,
         "ms", 1.25, true},
        {"frame cost 1920 x 1080 (baseline: clear only)", costs[1].frameMilliseconds, costs[1].clearMilliseconds,
         "ms", 1.25, true},
        {"start-up to the first frame", vadrun.startupMilliseconds, baseline.startupMilliseconds, "ms", 1.10, true},
        {"peak resident memory", vadrun.peakResidentMiB, baseline.peakResidentMiB, "MiB", -1, false},
        {"CPU time per repaint in resize bursts", vadrun.cpuPerRepaintMilliseconds,
         baseline.cpuPerRepaintMilliseconds, "ms", 1.5, true},
        {"repaints per burst" + burst + ", mean", vadrun.repaintsPerBurst, baseline.repaintsPerBurst, "", -1, false},
        {"repaints per burst" + burst + ", most", static_cast<double>(vadrun.mostRepaintsInABurst),
         static_cast<double>(baseline.mostRepaintsInABurst), "", 3, false},
        {idle + "CPU time", vadrun.idleCpuMilliseconds, baseline.idleCpuMilliseconds, "ms", 0, false},
        {idle + "wake-ups", static_cast<double>(vadrun.idleWakeUps), static_cast<double>(baseline.idleWakeUps), "",
         0, false},
        {idle + "frames", static_cast<double>(vadrun.idleFrames), static_cast<double>(baseline.idleFrames), "", -1,
         false},
    };
    printTable(rows, static_cast<int>(sizeof rows / sizeof rows[0]));
    std::printf("(threads in each process: vadrun %d, baseline %d; wake-ups are voluntary context switches of all "
                "of them)\n",
                vadrun.threads, baseline.threads);
    // A missed goal shows only as NO in the table; the status stays 0.
    return 0;
}
