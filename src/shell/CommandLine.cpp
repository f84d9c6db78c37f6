#include "CommandLine.h"

#include <QCommandLineParser>
#include <QFileInfo>

CommandLine::Result CommandLine::parse(const QStringList& arguments, const QString& version)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Talvinko: Diktieren per Taste. Taste halten, sprechen, loslassen;\n"
                       "der Text erscheint im Fenster vorne. Talvinko läuft in der Systemleiste."));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Zeigt diese Hilfe und beendet das Programm."));
    const QCommandLineOption showVersion(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                         QStringLiteral("Zeigt die Version und beendet das Programm."));
    parser.addOption(help);
    parser.addOption(showVersion);

    const QString program = arguments.isEmpty() ? QStringLiteral("talvinko") : QFileInfo(arguments.first()).fileName();
    Result result;
    if (!parser.parse(arguments) || !parser.positionalArguments().isEmpty()) {
        const QString problem = parser.errorText().isEmpty()
            ? QStringLiteral("Unerwartetes Argument '%1'.").arg(parser.positionalArguments().constFirst())
            : parser.errorText();
        result.action = Action::exit;
        result.exitCode = usageError;
        result.standardError = QStringLiteral("%1: %2\nAufruf: %1 [--help] [--version]\n").arg(program, problem);
        return result;
    }
    if (parser.isSet(help)) {
        result.action = Action::exit;
        result.standardOutput = QStringLiteral("Aufruf: %1 [Optionen]\n\n%2\n\nOptionen:\n"
                                               "  -h, --help     %3\n  -v, --version  %4\n")
                                    .arg(program, parser.applicationDescription(), help.description(),
                                         showVersion.description());
        return result;
    }
    if (parser.isSet(showVersion)) {
        result.action = Action::exit;
        result.standardOutput = QStringLiteral("Talvinko %1\n").arg(version);
        return result;
    }
    return result;
}
