#include "ProcessStat.h"

#include <QFile>
#include <QString>

#include <unistd.h>

QList<QByteArray> ProcessStat::fields(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The name may hold spaces and parentheses: the fields start after the last ')'.
    return line.mid(line.lastIndexOf(')') + 2).split(' ');
}

double ProcessStat::cpuSeconds(qint64 pid)
{
    const QList<QByteArray> values = fields(pid);
    if (values.size() < 13)
        return 0.0;
    return double(values[11].toLongLong() + values[12].toLongLong()) / double(sysconf(_SC_CLK_TCK));
}
