#pragma once

#include <QList>
#include <QString>

// The physical processor cores this process may run on, from the kernel's
// CPU topology: logical CPUs that share a core (hyper-threads) count once.
class ProcessorCores {
public:
    // The cores behind the CPUs in this process's affinity mask; the number
    // of logical CPUs when the topology cannot be read.
    static int physicalCount();

    // The cores behind the given logical CPUs, with the topology read from
    // cpuFolder (normally "/sys/devices/system/cpu"); 0 when it cannot be
    // read for any of them.
    static int physicalCount(const QString& cpuFolder, const QList<int>& cpus);
};
