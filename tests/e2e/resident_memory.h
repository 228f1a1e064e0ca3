// How much memory a process holds, as the kernel counts it.
#pragma once

#include <sys/types.h>

// VmRSS of /proc/PID/status in KiB; -1 if the process is gone.
long residentKiB(pid_t pid);
