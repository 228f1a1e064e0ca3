// The test's side of the heap counter: the shared record it maps, and the
// environment that preloads the counter into the program.
#pragma once

#include "heap_record.h"
#include "preload.h"
#include "shared_record.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

struct HeapFigures {
    std::int64_t blocks;
    std::int64_t bytes;
};

class HeapWatch {
public:
    // Makes and maps the record file in directory. Empty on success,
    // otherwise what failed.
    std::string open(const std::string& directory) { return record_.open(directory); }

    // LD_PRELOAD with the counter (after any the test itself has) and the
    // record's path, for the program's environment.
    [[nodiscard]] std::vector<std::string> environment(const std::string& counterPath) const
    {
        return preloading({counterPath}, {record_.assignment(heapRecordVariable)});
    }

    // What the program holds now; zeros before it has started.
    [[nodiscard]] HeapFigures now() const
    {
        const HeapRecord* record = record_.get();
        return record != nullptr ? HeapFigures{record->blocks.load(), record->bytes.load()} : HeapFigures{0, 0};
    }

    // What the program holds once the figures have stayed the same for
    // quiet: a paint still in progress holds blocks of the renderer for a
    // moment. After timeout, whatever it holds then.
    [[nodiscard]] HeapFigures settled(std::chrono::milliseconds quiet, std::chrono::milliseconds timeout) const
    {
        constexpr std::chrono::milliseconds step(10);
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        HeapFigures last = now();
        auto unchangedSince = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(step);
            const HeapFigures current = now();
            if (current.blocks != last.blocks || current.bytes != last.bytes) {
                last = current;
                unchangedSince = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - unchangedSince >= quiet) {
                break;
            }
        }
        return last;
    }

private:
    SharedRecord<HeapRecord> record_;
};
