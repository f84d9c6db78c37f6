#include "os/linux/AtspiWorkspace.h"

#include "fakes/FakeWorkspace.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

const RunningApplication xterm{0x1e00007, 4711, QStringLiteral("xterm")};
const AtspiWindow terminal{AtspiSession::windowIdBit | 17, 4242, QStringLiteral("gnome-terminal-server")};
const AtspiWindow editor{AtspiSession::windowIdBit | 23, 4343, QStringLiteral("gnome-text-editor")};

class AtspiWorkspaceTest : public ::testing::Test {
protected:
    FakeWorkspace x11;
    std::optional<AtspiWindow> busActive;
    AtspiWorkspace workspace{x11, [this] { return busActive; }};
};

TEST_F(AtspiWorkspaceTest, AnX11WindowInFrontComesFirst)
{
    x11.front = xterm;
    busActive = terminal;
    EXPECT_EQ(workspace.frontmostApplication(), xterm);
    EXPECT_TRUE(workspace.isActive(xterm));
    // The bus has not heard that the terminal lost the front yet.
    EXPECT_FALSE(workspace.isActive({terminal.id, terminal.processIdentifier, terminal.applicationName}));
}

TEST_F(AtspiWorkspaceTest, ANativeWaylandWindowIsTheOneTheBusReportsActive)
{
    busActive = terminal;
    const auto front = workspace.frontmostApplication();
    ASSERT_TRUE(front.has_value());
    EXPECT_EQ(front->processIdentifier, 4242);
    EXPECT_TRUE(AtspiWorkspace::isBusWindow(*front));
    EXPECT_TRUE(workspace.isActive(*front));

    busActive = editor;
    EXPECT_FALSE(workspace.isActive(*front));
    busActive.reset();
    EXPECT_FALSE(workspace.frontmostApplication().has_value());
    EXPECT_FALSE(workspace.isActive(*front));
}

// The program's name decides the paste chord (docs/terminals.md).
struct ProgramCase {
    const char* name;
    const char* executable;
    const char* busName;
    const char* program;
};

class ProgramName : public ::testing::TestWithParam<ProgramCase> { };

TEST_P(ProgramName, IsTheExecutablesUnlessAnInterpreterRunsTheProgram)
{
    const ProgramCase& c = GetParam();
    EXPECT_EQ(AtspiWorkspace::programName(QString::fromUtf8(c.executable), QString::fromUtf8(c.busName)),
              QString::fromUtf8(c.program));
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramName,
                         ::testing::Values(ProgramCase{"gnomeTerminal", "/usr/libexec/gnome-terminal-server",
                                                       "Terminal", "gnome-terminal-server"},
                                           // GNOME Console calls itself "Konsole" in German.
                                           ProgramCase{"gnomeConsole", "/usr/bin/kgx", "Konsole", "kgx"},
                                           ProgramCase{"pythonTerminal", "/usr/bin/python3.11", "terminator",
                                                       "terminator"},
                                           // GNOME's JavaScript programs: /usr/bin/gjs links to gjs-console.
                                           ProgramCase{"gjsProgram", "/usr/bin/gjs-console", "Weather", "Weather"},
                                           ProgramCase{"unreadable", "", "gedit", "gedit"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AtspiWorkspaceTest, OnlyX11WindowsAreBroughtToTheFront)
{
    busActive = terminal;
    const RunningApplication native = *workspace.frontmostApplication();
    busActive = editor;
    workspace.activate(native);
    EXPECT_TRUE(x11.activated.empty());
    EXPECT_EQ(busActive, editor);

    workspace.activate(xterm);
    EXPECT_EQ(x11.activated, std::vector<RunningApplication>{xterm});
}

TEST_F(AtspiWorkspaceTest, ANativeWindowHasEndedWithItsProcess)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    const RunningApplication ended{AtspiSession::windowIdBit | 5, child, QStringLiteral("gedit")};
    const RunningApplication running{AtspiSession::windowIdBit | 6, getpid(), QStringLiteral("gedit")};
    EXPECT_TRUE(workspace.isTerminated(ended));
    EXPECT_FALSE(workspace.isTerminated(running));

    x11.terminated.push_back(xterm);
    EXPECT_TRUE(workspace.isTerminated(xterm));
}

} // namespace
