// Start-up, memory and resize bursts run one program at a time on one
// server; the idle minute runs both at once, each on a server of its own
// (two windows on one screen would expose each other), beside the rest.
#include "program_figures.h"

#include "child_process.h"
#include "preload.h"
#include "process_probe.h"
#include "shared_record.h"
#include "swap_record.h"
#include "wait_until.h"
#include "x_probes.h"
#include "xvfb_server.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// An odd count, so the median is a measured run: the eighth of the fifteen sorted times.
constexpr int startupRuns = 15;
// Even, so growing and shrinking bursts weigh the same, ten of each.
constexpr int bursts = 20;
constexpr auto windowTimeout = std::chrono::seconds(10);

void sleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// One program under test with its swap record.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::string& swapCounter, const XvfbServer& server)
    {
        // open returns a text on failure. No process is started then, started_ stays false and
        // waitForFirstFrame reports -1.
        if (!record_.open(BENCH_RECORD_DIRECTORY).empty()) {
            return;
        }
        Spawn spawn;
        spawn.argv = {program};
        spawn.environment = environmentOnDisplay(
            server.display(), preloading({swapCounter}, {record_.assignment(swapRecordVariable)}));
        // Read before the start, so that the fork, the exec and the loading of libraries all count
        // as start-up.
        startNanoseconds_ = monotonicNanoseconds();
        started_ = process_.start(spawn);
    }

    // The object owns a running process that its destructor stops, so a copy would stop it twice.
    // Arrays of it are still possible, built in place from braces.
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    RunningProgram(RunningProgram&&) = delete;
    RunningProgram& operator=(RunningProgram&&) = delete;

    ~RunningProgram()
    {
        // Runs before any member is destroyed, so the process is stopped while the record is still
        // mapped.
        process_.stop();
    }

    [[nodiscard]] pid_t pid() const { return process_.pid(); }
    [[nodiscard]] std::uint64_t swaps() const { return record_.get() != nullptr ? record_.get()->swaps.load() : 0; }

    // Milliseconds from the fork to the first frame, or -1 on a time-out.
    [[nodiscard]] double waitForFirstFrame(double timeoutSeconds) const
    {
        if (!started_ || record_.get() == nullptr) {
            return -1;
        }
        const std::int64_t deadline = monotonicNanoseconds() + static_cast<std::int64_t>(timeoutSeconds * 1e9);
        // The polling interval does not blur the result: the time comes from the stamp the counter
        // stores, not from when this loop notices the swap.
        while (swaps() == 0) {
            if (monotonicNanoseconds() > deadline) {
                return -1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // The counter raises swaps first and stores the time afterwards, so a count of 1 can be
        // seen while the stamp is still 0.
        while (record_.get()->firstSwapNanoseconds.load() == 0) {
            std::this_thread::yield();
        }
        // CLOCK_MONOTONIC is the same clock in every process, so a stamp made in the child can be
        // compared with a start time taken here.
        return static_cast<double>(record_.get()->firstSwapNanoseconds.load() - startNanoseconds_) / 1e6;
    }

    // Returns once no frame has been drawn for quietMilliseconds.
    void waitUntilQuiet(int quietMilliseconds) const
    {
        std::uint64_t seen = swaps();
        int quiet = 0;
        while (quiet < quietMilliseconds) {
            sleepMilliseconds(10);
            // A new frame sets the count back to zero, so 300 asks for thirty quiet steps of 10 ms
            // in a row. There is no deadline: the wait lasts as long as frames keep coming.
            quiet = swaps() == seen ? quiet + 10 : 0;
            seen = swaps();
        }
    }

private:
    SharedRecord<SwapRecord> record_;
    std::int64_t startNanoseconds_ = 0;
    ChildProcess process_;
    bool started_ = false;
};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; an even
// count would give the upper of the two middle values.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

std::string measureStartup(const std::string& program, const Programs& programs, const XvfbServer& server,
                           std::vector<double>& startups)
{
    // Lives only for this call: the destructor stops the program on return, so the next run finds
    // the server without it.
    RunningProgram running(program, programs.swapCounter, server);
    const double startup = running.waitForFirstFrame(20.0);
    if (startup < 0) {
        return program + " drew no frame within 20 s";
    }
    startups.push_back(startup);
    return "";
}

std::string measureBursts(const std::string& program, const Programs& programs, const XvfbServer& server,
                          Display* display, ProgramFigures& figures)
{
    RunningProgram running(program, programs.swapCounter, server);
    if (running.waitForFirstFrame(20.0) < 0) {
        return program + " drew no frame within 20 s";
    }
    Window window = 0;
    // The lambda stores the window as it tests it, so the last successful look-up is what the
    // resizes use.
    if (!waitUntil([&] { return (window = windowOfProcess(display, running.pid())) != 0; }, windowTimeout)) {
        return program + "'s window was not found";
    }
    // Lets the opening frames finish, so that they are not counted in the first burst.
    running.waitUntilQuiet(300);
    std::int64_t cpu = 0;
    std::uint64_t frames = 0;
    for (int burst = 0; burst < bursts; ++burst) {
        const ProcessSample before = sampleProcess(running.pid());
        const std::uint64_t swapsBefore = running.swaps();
        // A drag: every size differs from the last, and the bursts alternate
        // between growing and shrinking.
        for (int i = 0; i < resizesPerBurst; ++i) {
            // Even bursts go 400, 402, ... 598 and odd ones 600, 598, ... 402, so the step from
            // one burst to the next changes the size too.
            const int size = burst % 2 == 0 ? 400 + 2 * i : 600 - 2 * i;
            XResizeWindow(display, window, static_cast<unsigned>(size), static_cast<unsigned>(size));
        }
        // Xlib buffers requests; this sends them and waits until the server has handled them all,
        // so the quiet period cannot begin with resizes still queued here.
        XSync(display, False);
        running.waitUntilQuiet(300);
        const ProcessSample after = sampleProcess(running.pid());
        // cppcheck takes the count read after the burst for the one before.
        // cppcheck-suppress duplicateExpression
        const auto drawn = static_cast<int>(running.swaps() - swapsBefore);
        // The difference also holds whatever the program spent during the 300 ms of quiet that
        // ended the burst.
        cpu += after.cpuNanoseconds - before.cpuNanoseconds;
        frames += static_cast<std::uint64_t>(drawn);
        figures.mostRepaintsInABurst = std::max(figures.mostRepaintsInABurst, drawn);
    }
    figures.repaintsPerBurst = static_cast<double>(frames) / bursts;
    // Nanoseconds to milliseconds, then per frame: 400,000,000 ns over 200 frames gives 2 ms. With
    // no frame drawn the figure is 0 instead of a division by zero.
    figures.cpuPerRepaintMilliseconds = frames > 0 ? static_cast<double>(cpu) / 1e6 / static_cast<double>(frames) : 0;
    // A high-water mark, so one reading after the last burst covers the whole run; it has to be
    // taken while the process still exists.
    figures.peakResidentMiB = static_cast<double>(peakResidentKiB(running.pid())) / 1024.0;
    figures.threads = sampleProcess(running.pid()).threads;
    return "";
}

// Both programs at once for idleSeconds, from 1 s after each one's first frame.
std::string measureIdle(const Programs& programs, ProgramFigures& vadrun, ProgramFigures& baseline)
{
    // Declared outside the block that holds the programs, so both programs are stopped before
    // their servers go away.
    XvfbServer servers[2];
    for (XvfbServer& server : servers) {
        std::string failure = server.start();
        if (!failure.empty()) {
            return failure;
        }
    }
    std::string failure;
    {
        RunningProgram running[2] = {{programs.vadrun, programs.swapCounter, servers[0]},
                                     {programs.minimal, programs.swapCounter, servers[1]}};
        ProcessSample before[2];
        std::uint64_t swapsBefore[2] = {};
        for (int i = 0; i < 2 && failure.empty(); ++i) {
            // Waiting in turn costs nothing extra: both programs are already running, and a first
            // frame drawn earlier is found at once.
            if (running[i].waitForFirstFrame(20.0) < 0) {
                failure = "no first frame for the idle minute";
            }
        }
        if (failure.empty()) {
            sleepMilliseconds(1000);
            for (int i = 0; i < 2; ++i) {
                before[i] = sampleProcess(running[i].pid());
                swapsBefore[i] = running[i].swaps();
            }
            std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
            // Same order as running, so index 0 is vadrun and index 1 the baseline.
            ProgramFigures* figures[2] = {&vadrun, &baseline};
            for (int i = 0; i < 2; ++i) {
                const ProcessSample after = sampleProcess(running[i].pid());
                figures[i]->idleCpuMilliseconds =
                    static_cast<double>(after.cpuNanoseconds - before[i].cpuNanoseconds) / 1e6;
                figures[i]->idleWakeUps = after.voluntarySwitches - before[i].voluntarySwitches;
                figures[i]->idleFrames = running[i].swaps() - swapsBefore[i];
            }
        }
    }
    return failure;
}

}  // namespace

std::string measurePrograms(const Programs& programs, ProgramFigures& vadrun, ProgramFigures& baseline)
{
    // Both threads talk to X servers, each to its own.
    XInitThreads();
    // Written by the idle thread and read only after the join. That thread fills just the idle
    // fields of the two figures and this one the others, so they need no lock.
    std::string idleFailure;
    std::thread idle([&] { idleFailure = measureIdle(programs, vadrun, baseline); });

    XvfbServer server;
    std::string failure = server.start();
    // Used only by measureBursts, which is skipped if the server failed to start.
    Display* display = server.connection();
    std::vector<double> startups[2];
    // Alternating, so that a slow spell of the machine hits both alike.
    for (int run = 0; run < startupRuns && failure.empty(); ++run) {
        failure = measureStartup(programs.vadrun, programs, server, startups[0]);
        if (failure.empty()) {
            failure = measureStartup(programs.minimal, programs, server, startups[1]);
        }
    }
    if (failure.empty()) {
        vadrun.startupMilliseconds = median(startups[0]);
        baseline.startupMilliseconds = median(startups[1]);
        failure = measureBursts(programs.vadrun, programs, server, display, vadrun);
    }
    if (failure.empty()) {
        failure = measureBursts(programs.minimal, programs, server, display, baseline);
    }
    server.stop();
    // Reached after a failure as well, since destroying a thread that was not joined ends the
    // program. The idle minute is therefore always waited out.
    idle.join();
    // A failure on this thread hides one from the idle run; the latter is reported only when
    // everything here succeeded.
    return failure.empty() ? idleFailure : failure;
}
