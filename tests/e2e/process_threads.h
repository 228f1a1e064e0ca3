// Every thread of a running process, as the kernel tells it in
// /proc/PID/task/TID/: the benchmarks sum them, the idle tests compare two
// readings. The one walker of a process's threads for both.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <vector>

struct ThreadReading {
    pid_t id = 0;
    char state = '?';                 // as in /proc: S sleeping, R running, D waiting on a device
    long voluntary = 0;               // went to sleep: waited for an event, a lock, a timeout
    long involuntary = 0;             // was preempted while it could have run on
    std::int64_t cpuNanoseconds = 0;  // time on a CPU (schedstat; stat's ticks are too coarse)
};

// Every thread of the process, in the order /proc lists them; empty if the
// process is gone. A thread that ends while it is read is left out.
std::vector<ThreadReading> readThreads(pid_t pid);
