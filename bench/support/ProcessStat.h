#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

// Another process's line in /proc/<pid>/stat, for benchmarks that weigh
// what a server (X, sway) spends beside us.
class ProcessStat {
public:
    // The fields after the command's name ("S 1 2 3 ..."; the state is the
    // first); empty when the process is gone.
    static QList<QByteArray> fields(qint64 pid);
    // User and system time so far, in seconds.
    static double cpuSeconds(qint64 pid);
};
