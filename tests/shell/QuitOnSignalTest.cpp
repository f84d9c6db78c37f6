#include "shell/QuitOnSignal.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

struct SignalCase {
    const char* name;
    int signal;
};

class QuitOnSignalTest : public ::testing::TestWithParam<SignalCase> {};

TEST_P(QuitOnSignalTest, EndsFromTheEventLoop)
{
    int quits = 0;
    QuitOnSignal handler([&] { ++quits; });
    ASSERT_TRUE(handler.isInstalled());
    std::raise(GetParam().signal);
    EXPECT_EQ(quits, 0); // not from inside the signal handler
    QElapsedTimer clock;
    clock.start();
    while (quits == 0 && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(quits, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, QuitOnSignalTest,
                         ::testing::Values(SignalCase{"term", SIGTERM}, SignalCase{"interrupt", SIGINT}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
