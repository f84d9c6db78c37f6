#pragma once

#include <QString>

class QProcess;

// What a program under test is doing, for the message of a test that found
// it unresponsive: every thread's stack as gdb prints it (attached for a
// moment), or how it ended when it no longer runs.
class ProcessStacks {
public:
    static QString of(const QProcess& process);
};
