// Wall-clock time a frame, median of repetitions: llvmpipe rasterises on its
// own threads, so the calling thread's CPU time would miss most of the work.
#include "frame_cost.h"

#include "camera.h"
#include "frame.h"
#include "offscreen_context.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

const int sizes[2][2] = {{500, 500}, {1920, 1080}};

void drawFrames(benchmark::State& state, bool wholeFrame)
{
    const int width = static_cast<int>(state.range(0));
    const int height = static_cast<int>(state.range(1));
    OffscreenContext context;
    const char* failure = nullptr;
    if (!openOffscreenContext(width, height, context, failure)) {
        state.SkipWithError(failure);
        return;
    }
    reshape(width, height);
    // The first frame compiles llvmpipe's shaders; that is start-up, not the frame.
    Main_part();
    for (auto _ : state) {
        if (wholeFrame) {
            Main_part();  // its swapBuffers() is the offscreen one: glFinish
        } else {
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glFinish();
        }
    }
    closeOffscreenContext(context);
}

void frameBenchmark(benchmark::State& state)
{
    drawFrames(state, true);
}

void clearBenchmark(benchmark::State& state)
{
    drawFrames(state, false);
}

// Keeps the console's report and picks out the medians for the table. The
// report is coloured only on a terminal, so that a log holds plain text.
class Collector : public benchmark::ConsoleReporter {
public:
    explicit Collector(FrameCost (&costs)[2])
        : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular), costs_(costs)
    {
    }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median" || run.error_occurred) {
                continue;
            }
            const std::string name = run.benchmark_name();
            for (int i = 0; i < 2; ++i) {
                const std::string size = "/" + std::to_string(sizes[i][0]) + "/" + std::to_string(sizes[i][1]);
                if (name.find(size) == std::string::npos) {
                    continue;
                }
                // GetAdjustedRealTime is in the benchmark's unit, milliseconds here.
                (name.rfind("frame", 0) == 0 ? costs_[i].frameMilliseconds : costs_[i].clearMilliseconds) =
                    run.GetAdjustedRealTime();
                ++found_;
            }
        }
    }

    [[nodiscard]] int found() const { return found_; }

private:
    FrameCost (&costs_)[2];
    int found_ = 0;
};

}  // namespace

bool measureFrameCosts(int& argc, char** argv, FrameCost (&costs)[2])
{
    for (int i = 0; i < 2; ++i) {
        costs[i] = FrameCost{sizes[i][0], sizes[i][1], 0.0, 0.0};
        for (auto* function : {&frameBenchmark, &clearBenchmark}) {
            benchmark::RegisterBenchmark(function == &frameBenchmark ? "frame" : "clear_only", function)
                ->Args({sizes[i][0], sizes[i][1]})
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinTime(0.3)
                ->Repetitions(5)
                ->ReportAggregatesOnly(true);
        }
    }
    benchmark::Initialize(&argc, argv);
    Collector collector(costs);
    benchmark::RunSpecifiedBenchmarks(&collector);
    benchmark::Shutdown();
    return collector.found() == 4;
}
