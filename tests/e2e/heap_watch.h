// The test's side of the heap counter: the shared record it maps, and the
// environment that preloads the counter into the program.
#pragma once

#include "heap_record.h"
#include "shared_record.h"

#include <cstdint>
#include <string>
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
        return {preloadAfterGiven(counterPath), record_.assignment(heapRecordVariable)};
    }

    // What the program holds now; zeros before it has started.
    [[nodiscard]] HeapFigures now() const
    {
        const HeapRecord* record = record_.get();
        return record != nullptr ? HeapFigures{record->blocks.load(), record->bytes.load()} : HeapFigures{0, 0};
    }

private:
    SharedRecord<HeapRecord> record_;
};
