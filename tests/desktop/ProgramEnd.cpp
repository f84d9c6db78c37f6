#include "ProgramEnd.h"

#include <QProcess>

#include <iostream>

void ProgramEnd::afterTest(QProcess& process, bool testFailed)
{
    if (testFailed)
        std::cerr << "The program at the end of the failed test: " << stacks(process).toStdString();
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
}

QString ProgramEnd::stacks(const QProcess& process)
{
    if (process.state() != QProcess::Running)
        return process.exitStatus() == QProcess::CrashExit
            ? QStringLiteral("it had crashed\n")
            : QStringLiteral("it had ended with exit code %1\n").arg(process.exitCode());
    QProcess gdb;
    gdb.setProcessChannelMode(QProcess::MergedChannels);
    gdb.start(QStringLiteral("gdb"),
              {QStringLiteral("-p"), QString::number(process.processId()), QStringLiteral("-batch"),
               QStringLiteral("-ex"), QStringLiteral("thread apply all bt")});
    if (!gdb.waitForStarted(5000))
        return QStringLiteral("(gdb did not start: %1)\n").arg(gdb.errorString());
    if (!gdb.waitForFinished(60000)) {
        gdb.kill();
        gdb.waitForFinished(5000);
        return QStringLiteral("(gdb did not finish within 60 s)\n");
    }
    return QString::fromLocal8Bit(gdb.readAll());
}
