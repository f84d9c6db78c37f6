#include "platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

bool pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

TEST(InstanceChannel, SocketLivesBesideTheLock)
{
    EXPECT_EQ(InstanceChannel::socketPathBesideLock(QStringLiteral("/run/user/1000/talvinko/talvinko.lock")),
              QStringLiteral("/run/user/1000/talvinko/talvinko.socket"));
}

TEST(InstanceChannel, SecondStartMakesTheRunningOneShowItself)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talvinko.socket"));
    InstanceChannel channel(path);
    int shown = 0;
    QObject::connect(&channel, &InstanceChannel::showRequested, [&] { ++shown; });
    ASSERT_TRUE(channel.listen());
    EXPECT_TRUE(InstanceChannel::requestShow(path));
    EXPECT_TRUE(pumpUntil([&] { return shown == 1; }));
}

TEST(InstanceChannel, StaleSocketOfADeadProcessIsReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talvinko.socket"));
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    InstanceChannel channel(path);
    int shown = 0;
    QObject::connect(&channel, &InstanceChannel::showRequested, [&] { ++shown; });
    ASSERT_TRUE(channel.listen());
    EXPECT_TRUE(InstanceChannel::requestShow(path));
    EXPECT_TRUE(pumpUntil([&] { return shown == 1; }));
}

TEST(InstanceChannel, NobodyListeningIsReportedQuickly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talvinko.socket"));
    EXPECT_FALSE(InstanceChannel::requestShow(path, 200));
    EXPECT_FALSE(InstanceChannel::sendCommand(path, InstanceChannel::Command::press, 200));
    // A socket file without a listener (the instance died) is no instance.
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_FALSE(InstanceChannel::sendCommand(path, InstanceChannel::Command::press, 200));
}

TEST(InstanceChannel, EveryCommandArrivesOnceAndIsReceipted)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talvinko.socket"));
    InstanceChannel channel(path);
    std::vector<InstanceChannel::Command> received;
    QObject::connect(&channel, &InstanceChannel::commandReceived,
                     [&](InstanceChannel::Command command) { received.push_back(command); });
    ASSERT_TRUE(channel.listen());
    const std::vector<InstanceChannel::Command> sent{InstanceChannel::Command::press,
                                                     InstanceChannel::Command::release,
                                                     InstanceChannel::Command::releaseWithoutReturn,
                                                     InstanceChannel::Command::toggle,
                                                     InstanceChannel::Command::cancel,
                                                     InstanceChannel::Command::pasteLast,
                                                     InstanceChannel::Command::showHistory};
    for (InstanceChannel::Command command : sent) {
        // The sender blocks for the receipt, so the instance's loop runs
        // in a thread of its own here.
        bool took = false;
        std::unique_ptr<QThread> sender(
            QThread::create([&] { took = InstanceChannel::sendCommand(path, command, 2000); }));
        sender->start();
        EXPECT_TRUE(pumpUntil([&] { return sender->isFinished(); }));
        EXPECT_TRUE(took) << InstanceChannel::requestLine(command).toStdString();
    }
    EXPECT_EQ(received, sent);
}

// A command whose handler takes long (a press opening the microphone on a
// busy machine) is still receipted at once, not after the handler.
TEST(InstanceChannel, TheReceiptDoesNotWaitForTheCommandsHandler)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talvinko.socket"));
    InstanceChannel channel(path);
    std::atomic<bool> senderDone = false;
    bool handlerSawTheSenderDone = false;
    QObject::connect(&channel, &InstanceChannel::commandReceived, [&](InstanceChannel::Command) {
        // Holds the instance's loop until the sender has its answer.
        QElapsedTimer clock;
        clock.start();
        while (!senderDone && clock.elapsed() < 10000)
            QThread::msleep(1);
        handlerSawTheSenderDone = senderDone;
    });
    ASSERT_TRUE(channel.listen());
    bool took = false;
    std::unique_ptr<QThread> sender(QThread::create([&] {
        took = InstanceChannel::sendCommand(path, InstanceChannel::Command::press, 10000);
        senderDone = true;
    }));
    sender->start();
    EXPECT_TRUE(pumpUntil([&] { return sender->isFinished(); }));
    sender->wait();
    EXPECT_TRUE(took);
    EXPECT_TRUE(handlerSawTheSenderDone);
}

TEST(InstanceChannel, UnknownLinesAreDropped)
{
    for (const char* line : {"", "press", "PRESS\n", "release  no-return\n", "show\n", "press\nrelease\n"})
        EXPECT_FALSE(InstanceChannel::commandOfLine(QByteArray(line)).has_value()) << line;
    for (InstanceChannel::Command command :
         {InstanceChannel::Command::press, InstanceChannel::Command::release,
          InstanceChannel::Command::releaseWithoutReturn, InstanceChannel::Command::toggle,
          InstanceChannel::Command::cancel, InstanceChannel::Command::pasteLast, InstanceChannel::Command::showHistory})
        EXPECT_EQ(InstanceChannel::commandOfLine(InstanceChannel::requestLine(command)), command);
}

} // namespace
