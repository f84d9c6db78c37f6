#pragma once

#include <QByteArray>

// How many other programs want the processor right now, from the kernel's
// /proc/loadavg: the tasks running at this instant (less the one reading),
// or the one-minute load average once it reaches the core count (a build,
// say, that is between two compiler runs at this very instant).
class ProcessorLoad {
public:
    static int othersRunning(int cores);
    // The same from the text of /proc/loadavg ("0.52 0.58 0.59 3/1234 5678");
    // 0 when it cannot be read.
    static int othersRunning(const QByteArray& loadavg, int cores);
};
