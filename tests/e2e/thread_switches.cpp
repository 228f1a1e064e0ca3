// Reads the context switch counts of every thread of a process.
#include "thread_switches.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <string>

std::map<pid_t, ContextSwitches> contextSwitches(pid_t pid)
{
    std::map<pid_t, ContextSwitches> threads;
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
