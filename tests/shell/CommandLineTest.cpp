#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace {

struct CommandLineCase {
    const char* name;
    QStringList arguments;
    CommandLine::Action action;
    int exitCode;
    const char* output;  // part of what goes to standard output
    const char* error;   // part of what goes to standard error
};

class CommandLineTable : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTable, ParsesAsTheUserExpects)
{
    const CommandLineCase& c = GetParam();
    const CommandLine::Result result
        = CommandLine::parse(QStringList{QStringLiteral("/usr/bin/talvinko")} + c.arguments, QStringLiteral("1.2.3"));
    EXPECT_EQ(result.action, c.action);
    EXPECT_EQ(result.exitCode, c.exitCode);
    EXPECT_TRUE(result.standardOutput.contains(QString::fromUtf8(c.output))) << result.standardOutput.toStdString();
    EXPECT_TRUE(result.standardError.contains(QString::fromUtf8(c.error))) << result.standardError.toStdString();
    EXPECT_EQ(result.standardOutput.isEmpty(), QByteArray(c.output).isEmpty());
    EXPECT_EQ(result.standardError.isEmpty(), QByteArray(c.error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineTable,
    ::testing::Values(
        CommandLineCase{"none", {}, CommandLine::Action::run, 0, "", ""},
        CommandLineCase{"help", {QStringLiteral("--help")}, CommandLine::Action::exit, 0, "Aufruf: talvinko", ""},
        CommandLineCase{"shortHelp", {QStringLiteral("-h")}, CommandLine::Action::exit, 0, "--version", ""},
        CommandLineCase{"version", {QStringLiteral("--version")}, CommandLine::Action::exit, 0, "Talvinko 1.2.3\n", ""},
        CommandLineCase{"shortVersion", {QStringLiteral("-v")}, CommandLine::Action::exit, 0, "Talvinko 1.2.3", ""},
        CommandLineCase{"unknownOption", {QStringLiteral("--loud")}, CommandLine::Action::exit, 2, "",
                        "talvinko: Unknown option 'loud'."},
        CommandLineCase{"verboseAlone", {QStringLiteral("--verbose")}, CommandLine::Action::exit, 2, "",
                        "--verbose gilt nur zusammen mit --version."},
        CommandLineCase{"transcribe", {QStringLiteral("--transcribe"), QStringLiteral("a.wav")},
                        CommandLine::Action::transcribe, 0, "", ""},
        CommandLineCase{"transcribeWithoutFile", {QStringLiteral("--transcribe")}, CommandLine::Action::exit, 2, "",
                        "Missing value after '--transcribe'."},
        CommandLineCase{"modelAlone", {QStringLiteral("--model"), QStringLiteral("base")}, CommandLine::Action::exit,
                        2, "", "--model gilt nur zusammen mit --transcribe."},
        CommandLineCase{"transcribeAndPress",
                        {QStringLiteral("--transcribe"), QStringLiteral("a.wav"), QStringLiteral("--press")},
                        CommandLine::Action::exit, 2, "", "Nur einer der Befehle"},
        CommandLineCase{"strayArgument", {QStringLiteral("datei.txt")}, CommandLine::Action::exit, 2, "",
                        "Unerwartetes Argument 'datei.txt'."},
        CommandLineCase{"helpListsTheCommands",
                        {QStringLiteral("--help")},
                        CommandLine::Action::exit,
                        0,
                        "  --release           Die laufende Instanz beendet das Diktat",
                        ""},
        CommandLineCase{"helpListsNoReturn",
                        {QStringLiteral("--help")},
                        CommandLine::Action::exit,
                        0,
                        "  --no-return         Mit --release",
                        ""},
        CommandLineCase{"press", {QStringLiteral("--press")}, CommandLine::Action::sendCommand, 0, "", ""},
        CommandLineCase{"helpListsPasteLast",
                        {QStringLiteral("--help")},
                        CommandLine::Action::exit,
                        0,
                        "  --paste-last        Fügt das letzte Diktat erneut",
                        ""},
        CommandLineCase{"pasteLastWithToggle",
                        {QStringLiteral("--paste-last"), QStringLiteral("--toggle")},
                        CommandLine::Action::exit,
                        2,
                        "",
                        "--paste-last | --history"},
        CommandLineCase{"twoCommands",
                        {QStringLiteral("--press"), QStringLiteral("--toggle")},
                        CommandLine::Action::exit,
                        2,
                        "",
                        "Nur einer der Befehle"},
        CommandLineCase{"noReturnAlone",
                        {QStringLiteral("--no-return")},
                        CommandLine::Action::exit,
                        2,
                        "",
                        "--no-return gilt nur zusammen mit --release."},
        CommandLineCase{"noReturnWithPress",
                        {QStringLiteral("--press"), QStringLiteral("--no-return")},
                        CommandLine::Action::exit,
                        2,
                        "",
                        "--no-return gilt nur"}),
    [](const auto& info) { return std::string(info.param.name); });

struct CommandCase {
    const char* name;
    QStringList arguments;
    InstanceChannel::Command command;
};

class CommandTable : public ::testing::TestWithParam<CommandCase> { };

TEST_P(CommandTable, NamesTheCommandForTheInstance)
{
    const CommandCase& c = GetParam();
    const CommandLine::Result result
        = CommandLine::parse(QStringList{QStringLiteral("talvinko")} + c.arguments, QStringLiteral("1.2.3"));
    EXPECT_EQ(result.action, CommandLine::Action::sendCommand);
    EXPECT_EQ(result.command, c.command);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, CommandTable,
    ::testing::Values(CommandCase{"press", {QStringLiteral("--press")}, InstanceChannel::Command::press},
                      CommandCase{"release", {QStringLiteral("--release")}, InstanceChannel::Command::release},
                      CommandCase{"releaseNoReturn",
                                  {QStringLiteral("--release"), QStringLiteral("--no-return")},
                                  InstanceChannel::Command::releaseWithoutReturn},
                      CommandCase{"noReturnFirst",
                                  {QStringLiteral("--no-return"), QStringLiteral("--release")},
                                  InstanceChannel::Command::releaseWithoutReturn},
                      CommandCase{"toggle", {QStringLiteral("--toggle")}, InstanceChannel::Command::toggle},
                      CommandCase{"cancel", {QStringLiteral("--cancel")}, InstanceChannel::Command::cancel},
                      CommandCase{"pasteLast", {QStringLiteral("--paste-last")}, InstanceChannel::Command::pasteLast},
                      CommandCase{"history", {QStringLiteral("--history")}, InstanceChannel::Command::showHistory}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CommandLineTranscribe, TakesTheFileAndTheModel)
{
    const CommandLine::Result result = CommandLine::parse(
        {QStringLiteral("talvinko"), QStringLiteral("--model"), QStringLiteral("base"), QStringLiteral("--transcribe"),
         QStringLiteral("/tmp/ein Satz.wav")},
        QStringLiteral("1.2.3"));
    EXPECT_EQ(result.action, CommandLine::Action::transcribe);
    EXPECT_EQ(result.file, QStringLiteral("/tmp/ein Satz.wav"));
    EXPECT_EQ(result.modelName, QStringLiteral("base"));
}

TEST(CommandLineVersion, VerboseAddsTheDetails)
{
    const auto details = [] { return QStringLiteral("ggml CPU backend: haswell (/usr/lib/talvinko)\n"); };
    const CommandLine::Result verbose = CommandLine::parse(
        {QStringLiteral("talvinko"), QStringLiteral("--version"), QStringLiteral("--verbose")}, QStringLiteral("1.2.3"),
        details);
    EXPECT_EQ(verbose.standardOutput,
              QStringLiteral("Talvinko 1.2.3\nggml CPU backend: haswell (/usr/lib/talvinko)\n"));
    // Plain --version stays one line: scripts compare it.
    const CommandLine::Result plain
        = CommandLine::parse({QStringLiteral("talvinko"), QStringLiteral("--version")}, QStringLiteral("1.2.3"), details);
    EXPECT_EQ(plain.standardOutput, QStringLiteral("Talvinko 1.2.3\n"));
}

TEST(CommandLineSend, NoInstanceIsOneGermanSentenceAndStatusOne)
{
    const CommandLine::Result result
        = CommandLine::send(InstanceChannel::Command::press, QStringLiteral("/nonexistent/talvinko.socket"));
    EXPECT_EQ(result.action, CommandLine::Action::exit);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.standardError.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(result.standardError.startsWith(QStringLiteral("Talvinko läuft nicht")))
        << result.standardError.toStdString();
    EXPECT_TRUE(result.standardOutput.isEmpty());
}

} // namespace
