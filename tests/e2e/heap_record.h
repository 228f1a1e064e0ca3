// What the heap counter shares with the soak: a record in a file that both
// map, written by the program under test and read by the test.
#pragma once

#include <atomic>
#include <cstdint>

// The environment variable naming the file; only the heap counter reads it.
constexpr char heapRecordVariable[] = "VADRUN_TEST_HEAP_RECORD";

struct HeapRecord {
    std::atomic<std::int64_t> blocks;  // allocated and not yet freed
    std::atomic<std::int64_t> bytes;   // their usable sizes together
};

static_assert(std::atomic<std::int64_t>::is_always_lock_free, "the record is shared between processes");
