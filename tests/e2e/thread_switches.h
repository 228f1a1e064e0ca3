// How often each thread of a process has given up the processor, as the
// kernel counts it in /proc/PID/task/TID/status.
#pragma once

#include "process_threads.h"

#include <sys/types.h>

#include <map>
#include <string>

using Switches = std::map<pid_t, ThreadReading>;

// Every thread of the process by its id; empty if the process is gone.
Switches contextSwitches(pid_t pid);

// Whether no thread came, went, slept or was preempted between the readings.
bool sameCounts(const Switches& before, const Switches& after);

// Each thread's wake-ups between the two readings, and the threads that
// came or went, one line each.
std::string describeWakeUps(const Switches& before, const Switches& after);
