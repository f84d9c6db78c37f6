#pragma once

#include "platform/InstanceChannel.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The program's command line: --help and --version print and end the
// program; --press, --release, --toggle, --cancel, --paste-last and
// --history are handed to the running instance; --transcribe recognises a
// file without any window; an unknown option or a stray argument is an
// error (exit status 2); nothing at all starts Talvinko. Read before the
// application object exists, so that none of these needs a display.
class CommandLine {
public:
    enum class Action { run, exit, sendCommand, transcribe };

    struct Result {
        Action action = Action::run;
        int exitCode = 0;
        QString standardOutput;
        QString standardError;
        // For sendCommand.
        InstanceChannel::Command command = InstanceChannel::Command::press;
        // For transcribe.
        QString file;
        std::optional<QString> modelName;
    };

    static constexpr int usageError = 2;

    // `arguments` as the program got them, the program's name first.
    // versionDetails gives the lines `--version --verbose` adds.
    static Result parse(const QStringList& arguments, const QString& version,
                        const std::function<QString()>& versionDetails = {});

    // Hands the command to the instance behind `socketPath`: exit status 0
    // when it took it, 1 and one German sentence when none runs.
    static Result send(InstanceChannel::Command command, const QString& socketPath);
};
