#pragma once

#include <QByteArray>

// How many other programs want the processor right now, from the kernel's
// /proc/loadavg: the tasks running at this instant (less the one reading),
// or the one-minute load average once it reaches the core count (a build,
// say, that is between two compiler runs at this very instant). The average
// lags a minute behind a load that has ended, so it counts only while the
// kernel's CPU pressure (/proc/pressure/cpu, tasks kept waiting for a
// processor over the last ten seconds) shows the processor still contended;
// without that file the average counts as before.
class ProcessorLoad {
public:
    static int othersRunning(int cores);
    // The same from the texts of /proc/loadavg ("0.52 0.58 0.59 3/1234
    // 5678") and /proc/pressure/cpu ("some avg10=12.50 avg60=..."; empty
    // when there is none); 0 when the load cannot be read.
    static int othersRunning(const QByteArray& loadavg, const QByteArray& pressure, int cores);

    // Percent of the last ten seconds in which some task waited for a
    // processor, from which the minute's average is believed.
    static constexpr double contendedPercent = 10.0;
};
