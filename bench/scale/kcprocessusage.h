#pragma once

#include <QtGlobal>

// CPU time and resident memory of a process, read from /proc (the broker's and each worker's).
class KcProcessUsage
{
public:
    // User plus system CPU seconds so far; -1 when the process cannot be read.
    static double cpuSeconds(qint64 pid);
    // Resident set in MiB; the peak (VmHWM) when peak, else the current (VmRSS); -1 when unreadable.
    static double residentMiB(qint64 pid, bool peak);
};
