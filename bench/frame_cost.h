// The frame's cost in an offscreen context, measured with Google Benchmark.
#pragma once

struct FrameCost {
    int width;
    int height;
    double frameMilliseconds;  // Main_part, ending in glFinish
    double clearMilliseconds;  // the same clear and glFinish alone
};

// Runs the benchmarks (argc and argv may carry --benchmark_* options) and
// fills costs, one per size; the sizes are 500 x 500 and 1920 x 1080. False
// if no offscreen context could be had.
bool measureFrameCosts(int& argc, char** argv, FrameCost (&costs)[2]);
