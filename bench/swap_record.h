// What the swap counter shares with the benchmark: a record in a file that
// both map, written by the program under test and read by the benchmark.
#pragma once

#include <atomic>
#include <cstdint>

// The environment variable naming the file; only the swap counter reads it.
constexpr char swapRecordVariable[] = "VADRUN_BENCH_SWAP_RECORD";

struct SwapRecord {
    std::atomic<std::uint64_t> swaps;
    // CLOCK_MONOTONIC when the first swap had returned, so the frame is on
    // the X server's screen.
    std::atomic<std::int64_t> firstSwapNanoseconds;
    // Swaps that came straight after another, with no X event read between:
    // frames the program drew again of its own accord, not for an event.
    std::atomic<std::uint64_t> swapsWithoutEvent;
};

static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the record is shared between processes");
