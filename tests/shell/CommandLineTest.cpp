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
        CommandLineCase{"unknownOption", {QStringLiteral("--verbose")}, CommandLine::Action::exit, 2, "",
                        "talvinko: Unknown option 'verbose'."},
        CommandLineCase{"strayArgument", {QStringLiteral("datei.txt")}, CommandLine::Action::exit, 2, "",
                        "Unerwartetes Argument 'datei.txt'."}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
