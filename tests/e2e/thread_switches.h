// How often each thread of a process has given up the processor, as the
// kernel counts it in /proc/PID/task/TID/status.
#pragma once

#include <sys/types.h>

#include <map>

struct ContextSwitches {
    long voluntary = 0;     // went to sleep: waited for an event, a lock, a timeout
    long involuntary = 0;  // was preempted while it could have run on
    char state = '?';       // as in /proc: S sleeping, R running, D waiting on a device
};

// Every thread of the process by its id; empty if the process is gone.
std::map<pid_t, ContextSwitches> contextSwitches(pid_t pid);
