// The context switch counts of every thread of a process, and two readings
// compared.
#include "thread_switches.h"

#include "process_threads.h"

#include <algorithm>
#include <sstream>

// The map orders the readings by thread id, which sameCounts needs to walk two of them in step;
// should an id be read twice, the later reading replaces the earlier.
Switches contextSwitches(pid_t pid)
{
    Switches threads;
    for (const ThreadReading& thread : readThreads(pid)) {
        threads[thread.id] = thread;
    }
    return threads;
}

// The sizes are compared first because std::equal takes no end for the second range and would run
// past a shorter one. A thread that ended while another started leaves the sizes equal, but the
// ids then differ.
bool sameCounts(const Switches& before, const Switches& after)
{
    // Both ordered by thread id.
    return before.size() == after.size() &&
           std::equal(before.begin(), before.end(), after.begin(), [](const auto& earlier, const auto& later) {
               return earlier.first == later.first && earlier.second.voluntary == later.second.voluntary &&
                      earlier.second.involuntary == later.second.involuntary;
           });
}

// Gives an empty string when sameCounts would be true. Each line begins with its own line break,
// so the text can follow a message directly.
std::string describeWakeUps(const Switches& before, const Switches& after)
{
    std::ostringstream text;
    for (const auto& [id, thread] : after) {
        const auto earlier = before.find(id);
        if (earlier == before.end()) {
            text << "\n  thread " << id << " started, woke " << thread.voluntary << " times";
            continue;
        }
        // The counts are running totals, so 120 before and 123 after means the thread woke 3
        // times.
        const long woke = thread.voluntary - earlier->second.voluntary;
        const long preempted = thread.involuntary - earlier->second.involuntary;
        if (woke != 0 || preempted != 0) {
            text << "\n  thread " << id << (id == after.begin()->first ? " (main)" : "") << ": woke " << woke
                 << " times, preempted " << preempted << " times";
        }
    }
    // The loop above walks only the later reading, so threads that ended have to be looked for
    // from the earlier one.
    for (const auto& [id, thread] : before) {
        if (after.count(id) == 0) {
            text << "\n  thread " << id << " ended";
        }
    }
    return text.str();
}
