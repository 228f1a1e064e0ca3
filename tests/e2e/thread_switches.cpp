// Reads the context switch counts of every thread of a process, and
// compares two readings.
#include "thread_switches.h"

#include <dirent.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

Switches contextSwitches(pid_t pid)
{
    Switches threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) {
        return threads;
    }
    while (const dirent* entry = readdir(directory)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        ContextSwitches counts;
        bool read = false;
        std::string field;
        while (status >> field) {
            if (field == "State:") {
                status >> counts.state;
            } else if (field == "voluntary_ctxt_switches:") {
                status >> counts.voluntary;
                read = true;
            } else if (field == "nonvoluntary_ctxt_switches:") {
                status >> counts.involuntary;
            }
        }
        if (read) {  // a thread that ended meanwhile has no status to read
            threads[static_cast<pid_t>(std::atol(entry->d_name))] = counts;
        }
    }
    closedir(directory);
    return threads;
}

bool sameCounts(const Switches& before, const Switches& after)
{
    // Both ordered by thread id.
    return before.size() == after.size() &&
           std::equal(before.begin(), before.end(), after.begin(), [](const auto& earlier, const auto& later) {
               return earlier.first == later.first && earlier.second.voluntary == later.second.voluntary &&
                      earlier.second.involuntary == later.second.involuntary;
           });
}

std::string describeWakeUps(const Switches& before, const Switches& after)
{
    std::ostringstream text;
    for (const auto& [id, thread] : after) {
        const auto earlier = before.find(id);
        if (earlier == before.end()) {
            text << "\n  thread " << id << " started, woke " << thread.voluntary << " times";
            continue;
        }
        const long woke = thread.voluntary - earlier->second.voluntary;
        const long preempted = thread.involuntary - earlier->second.involuntary;
        if (woke != 0 || preempted != 0) {
            text << "\n  thread " << id << (id == after.begin()->first ? " (main)" : "") << ": woke " << woke
                 << " times, preempted " << preempted << " times";
        }
    }
    for (const auto& [id, thread] : before) {
        if (after.count(id) == 0) {
            text << "\n  thread " << id << " ended";
        }
    }
    return text.str();
}
