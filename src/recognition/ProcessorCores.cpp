#include "ProcessorCores.h"

#include <QFile>
#include <QSet>
#include <QThread>

#include <sched.h>

namespace {

// The logical CPUs the scheduler lets this process use.
QList<int> allowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    QList<int> cpus;
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cpus << cpu;
    }
    return cpus;
}

QByteArray readSmallFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(4096).trimmed();
}

} // namespace

int ProcessorCores::physicalCount()
{
    const int cores = physicalCount(QStringLiteral("/sys/devices/system/cpu"), allowedCpus());
    return cores > 0 ? cores : QThread::idealThreadCount();
}

int ProcessorCores::physicalCount(const QString& cpuFolder, const QList<int>& cpus)
{
    // The logical CPUs of one core share one sibling list, whatever the
    // numbering of packages, dies and cores.
    QSet<QByteArray> cores;
    for (const int cpu : cpus) {
        const QString topology = cpuFolder + QStringLiteral("/cpu%1/topology/").arg(cpu);
        QByteArray siblings = readSmallFile(topology + QStringLiteral("core_cpus_list"));
        if (siblings.isEmpty())
            siblings = readSmallFile(topology + QStringLiteral("thread_siblings_list"));
        if (!siblings.isEmpty())
            cores.insert(siblings);
    }
    return int(cores.size());
}
