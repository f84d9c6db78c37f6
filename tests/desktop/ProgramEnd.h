#pragma once

#include <QString>

class QProcess;

// Ends a program that a test started, as a logout ends it: SIGTERM, so that
// it gives back what it borrowed on the shared X server (spare keycodes bound
// for typing; a kill would leave them bound for later tests), and a kill only
// when it has not ended within 5 s. After a failed test it first prints what
// the program was doing: how it had ended, or every thread's stack (gdb,
// attached for a moment), which is what a command it did not answer needs.
class ProgramEnd {
public:
    static void afterTest(QProcess& process, bool testFailed);
    static QString stacks(const QProcess& process);
};
