#pragma once

#include <QString>
#include <QStringList>

// The program's command line: --help and --version print and end the
// program; an unknown option or a stray argument is an error (exit status
// 2); nothing at all starts Talvinko. Read before the application object
// exists, so that --help works without a display.
class CommandLine {
public:
    enum class Action { run, exit };

    struct Result {
        Action action = Action::run;
        int exitCode = 0;
        QString standardOutput;
        QString standardError;
    };

    static constexpr int usageError = 2;

    // `arguments` as the program got them, the program's name first.
    static Result parse(const QStringList& arguments, const QString& version);
};
