#include "ProcessorLoad.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>

int ProcessorLoad::othersRunning(int cores)
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return othersRunning(file.readAll(), cores);
}

int ProcessorLoad::othersRunning(const QByteArray& loadavg, int cores)
{
    const QList<QByteArray> fields = loadavg.simplified().split(' ');
    if (fields.size() < 4)
        return 0;
    bool ok = false;
    const double minute = fields.at(0).toDouble(&ok);
    if (!ok)
        return 0;
    const int slash = fields.at(3).indexOf('/');
    const int running = slash > 0 ? fields.at(3).left(slash).toInt(&ok) : 0;
    if (!ok)
        return 0;
    const int now = std::max(0, running - 1);
    const int average = minute >= cores ? static_cast<int>(std::lround(minute)) : 0;
    return std::max(now, average);
}
