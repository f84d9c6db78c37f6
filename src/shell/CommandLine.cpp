#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

#include <array>

namespace {

struct CommandOption {
    const char* name;
    const char* description;
};

constexpr std::array kCommandOptions{
    CommandOption{"press",
                  "Die laufende Instanz beginnt ein Diktat, als wäre "
                  "die Diktiertaste gedrückt."},
    CommandOption{"release",
                  "Die laufende Instanz beendet das Diktat, als "
                  "wäre die Diktiertaste losgelassen."},
    CommandOption{"toggle", "Beginnt ein Diktat oder beendet das laufende."},
    CommandOption{"cancel", "Beendet eine Aufnahme und verwirft sie."},
    CommandOption{"paste-last", "Fügt das letzte Diktat erneut in das Fenster vorne ein."},
    CommandOption{"history", "Öffnet den Verlauf der letzten Diktate."},
};

} // namespace

CommandLine::Result CommandLine::parse(const QStringList& arguments, const QString& version,
                                      const std::function<QString()>& versionDetails)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Talvinko: Diktieren per Taste. Taste halten, sprechen, loslassen;\n"
                       "der Text erscheint im Fenster vorne. Talvinko läuft in der "
                       "Systemleiste.\n"
                       "Die Befehle --press, --release, --toggle, --cancel, --paste-last und "
                       "--history steuern\n"
                       "das laufende Talvinko, etwa aus einer Tastenbelegung des Desktops oder "
                       "aus einem Skript.\n"
                       "--transcribe erkennt eine WAV-Datei ohne Fenster und gibt den Text aus."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe und beendet das Programm."));
    const QCommandLineOption showVersion(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Zeigt die Version und beendet das Programm."));
    const QCommandLineOption noReturn(QStringLiteral("no-return"),
                                      QStringLiteral("Mit --release: kein Zeilenumbruch nach dem Text (wie Shift "
                                                     "beim Loslassen)."));
    const QCommandLineOption verbose(QStringLiteral("verbose"),
                                     QStringLiteral("Mit --version: auch die Rechenbibliothek für diesen Prozessor."));
    const QCommandLineOption transcribe(QStringLiteral("transcribe"),
                                        QStringLiteral("Erkennt die WAV-Datei DATEI wie ein Diktat (mit den gelernten "
                                                       "Korrekturen) und gibt den Text aus."),
                                        QStringLiteral("DATEI"));
    const QCommandLineOption model(QStringLiteral("model"),
                                   QStringLiteral("Mit --transcribe: dieses Modell statt des gewählten, z. B. "
                                                  "base oder ggml-base.bin."),
                                   QStringLiteral("NAME"));
    parser.addOption(help);
    parser.addOption(showVersion);
    parser.addOption(verbose);
    std::vector<QCommandLineOption> commands;
    for (const CommandOption& option : kCommandOptions) {
        commands.emplace_back(QString::fromLatin1(option.name), QString::fromUtf8(option.description));
        parser.addOption(commands.back());
    }
    parser.addOption(noReturn);
    parser.addOption(transcribe);
    parser.addOption(model);

    const QString program = arguments.isEmpty() ? QStringLiteral("talvinko") : QFileInfo(arguments.first()).fileName();
    const auto usage = [&program](const QString& problem) {
        Result result;
        result.action = Action::exit;
        result.exitCode = usageError;
        result.standardError = QStringLiteral("%1: %2\nAufruf: %1 [--help] [--version [--verbose]] [--press | "
                                              "--release [--no-return] | --toggle "
                                              "| --cancel | --paste-last | --history "
                                              "| --transcribe DATEI [--model NAME]]\n")
                                   .arg(program, problem);
        return result;
    };
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        return usage(parser.errorText().isEmpty()
                         ? QStringLiteral("Unerwartetes Argument '%1'.").arg(parser.positionalArguments().constFirst())
                         : parser.errorText());
    }
    Result result;
    if (parser.isSet(help)) {
        result.action = Action::exit;
        QString text = QStringLiteral("Aufruf: %1 [Optionen]\n\n%2\n\nOptionen:\n")
                           .arg(program, parser.applicationDescription());
        const auto line = [&text](const QString& names, const QString& description) {
            text += QStringLiteral("  %1%2\n").arg(names.leftJustified(20), description);
        };
        line(QStringLiteral("-h, --help"), help.description());
        line(QStringLiteral("-v, --version"), showVersion.description());
        line(QStringLiteral("--verbose"), verbose.description());
        for (const QCommandLineOption& command : commands)
            line(QStringLiteral("--") + command.names().constFirst(), command.description());
        line(QStringLiteral("--no-return"), noReturn.description());
        line(QStringLiteral("--transcribe DATEI"), transcribe.description());
        line(QStringLiteral("--model NAME"), model.description());
        result.standardOutput = text;
        return result;
    }
    if (parser.isSet(showVersion)) {
        result.action = Action::exit;
        result.standardOutput = QStringLiteral("Talvinko %1\n").arg(version);
        if (parser.isSet(verbose) && versionDetails)
            result.standardOutput += versionDetails();
        return result;
    }
    if (parser.isSet(verbose))
        return usage(QStringLiteral("--verbose gilt nur zusammen mit --version."));
    if (parser.isSet(model) && !parser.isSet(transcribe))
        return usage(QStringLiteral("--model gilt nur zusammen mit --transcribe."));

    QString chosen;
    int count = 0;
    for (const QCommandLineOption& command : commands) {
        if (parser.isSet(command)) {
            chosen = command.names().constFirst();
            ++count;
        }
    }
    if (parser.isSet(transcribe))
        ++count;
    if (count > 1)
        return usage(QStringLiteral("Nur einer der Befehle --press, --release, "
                                    "--toggle, --cancel, --paste-last, --history und --transcribe auf einmal."));
    if (parser.isSet(noReturn) && chosen != QLatin1String("release"))
        return usage(QStringLiteral("--no-return gilt nur zusammen mit --release."));
    if (parser.isSet(transcribe)) {
        result.action = Action::transcribe;
        result.file = parser.value(transcribe);
        if (parser.isSet(model))
            result.modelName = parser.value(model);
        return result;
    }
    if (chosen.isEmpty())
        return result;

    result.action = Action::sendCommand;
    if (chosen == QLatin1String("press"))
        result.command = InstanceChannel::Command::press;
    else if (chosen == QLatin1String("release"))
        result.command = parser.isSet(noReturn) ? InstanceChannel::Command::releaseWithoutReturn
                                                : InstanceChannel::Command::release;
    else if (chosen == QLatin1String("toggle"))
        result.command = InstanceChannel::Command::toggle;
    else if (chosen == QLatin1String("paste-last"))
        result.command = InstanceChannel::Command::pasteLast;
    else if (chosen == QLatin1String("history"))
        result.command = InstanceChannel::Command::showHistory;
    else
        result.command = InstanceChannel::Command::cancel;
    return result;
}

CommandLine::Result CommandLine::send(InstanceChannel::Command command, const QString& socketPath)
{
    Result result;
    result.action = Action::exit;
    result.command = command;
    if (!InstanceChannel::sendCommand(socketPath, command)) {
        result.exitCode = 1;
        result.standardError = QStringLiteral("Talvinko läuft nicht; starte zuerst Talvinko, dann nimmt es den "
                                              "Befehl an.\n");
    }
    return result;
}
