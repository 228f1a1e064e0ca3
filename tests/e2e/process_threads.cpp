// status gives the state and the context switches, schedstat the CPU time.
#include "process_threads.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

// Lists the process's task folder in /proc and fills one reading per thread from its status and
// schedstat files, one thread after another, so the readings are not of a single instant.
std::vector<ThreadReading> readThreads(pid_t pid)
{
    std::vector<ThreadReading> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* directory = opendir(tasks.c_str());
    if (directory == nullptr) {
        return threads;
    }
    while (const dirent* entry = readdir(directory)) {
        // Skips "." and "..", which are not threads.
        if (entry->d_name[0] == '.') {
            continue;
        }
        const std::string task = tasks + "/" + entry->d_name;
        std::ifstream status(task + "/status");
        ThreadReading thread;
        bool read = false;
        std::string field;
        // Goes word by word, so unmatched labels and values just pass by: "State: S (sleeping)"
        // stores S, then "(sleeping)" matches nothing.
        while (status >> field) {
            if (field == "State:") {
                status >> thread.state;
            } else if (field == "voluntary_ctxt_switches:") {
                status >> thread.voluntary;
                read = true;
            } else if (field == "nonvoluntary_ctxt_switches:") {
                status >> thread.involuntary;
            }
        }
        if (!read) {  // it ended meanwhile, and has no status to read
            continue;
        }
        // Only the first number is taken, the nanoseconds spent running.
        std::ifstream(task + "/schedstat") >> thread.cpuNanoseconds;
        thread.id = static_cast<pid_t>(std::atol(entry->d_name));
        threads.push_back(thread);
    }
    closedir(directory);
    return threads;
}
