#include "ProcessorLoad.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

QByteArray readSmallFile(const char* path)
{
    QFile file(QString::fromLatin1(path));
    return file.open(QIODevice::ReadOnly) ? file.read(4096) : QByteArray();
}

// "avg10" of the "some" line; none when the text does not say.
std::optional<double> someAverage10(const QByteArray& pressure)
{
    for (const QByteArray& line : pressure.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 2 || fields.at(0) != "some" || !fields.at(1).startsWith("avg10="))
            continue;
        bool ok = false;
        const double value = fields.at(1).mid(6).toDouble(&ok);
        return ok ? std::optional<double>(value) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace

int ProcessorLoad::othersRunning(int cores)
{
    return othersRunning(readSmallFile("/proc/loadavg"), readSmallFile("/proc/pressure/cpu"), cores);
}

int ProcessorLoad::othersRunning(const QByteArray& loadavg, const QByteArray& pressure, int cores)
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
    const std::optional<double> contention = someAverage10(pressure);
    const bool contended = !contention || *contention >= contendedPercent;
    const int average = minute >= cores && contended ? static_cast<int>(std::lround(minute)) : 0;
    return std::max(now, average);
}
