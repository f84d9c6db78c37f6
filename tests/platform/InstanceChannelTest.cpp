#include "platform/InstanceChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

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
    EXPECT_FALSE(InstanceChannel::requestShow(dir.filePath(QStringLiteral("talvinko.socket")), 200));
}

} // namespace
