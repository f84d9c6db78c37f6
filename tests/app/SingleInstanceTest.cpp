#include "core/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(SingleInstance, secondHolderIsRefusedUntilTheFirstIsGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run/talvinko.lock"));
    auto first = std::make_unique<SingleInstance>(path);
    ASSERT_TRUE(first->acquire());

    SingleInstance second(path);
    EXPECT_FALSE(second.acquire());
    EXPECT_EQ(second.ownerPid(), QCoreApplication::applicationPid());

    first.reset();
    SingleInstance third(path);
    EXPECT_TRUE(third.acquire());
}

TEST(SingleInstance, lockOfAKilledProcessIsTakenOver)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("talvinko.lock"));
    // A lock file as a killed owner leaves it: a PID that no longer runs.
    QProcess gone;
    gone.start(QStringLiteral("true"));
    ASSERT_TRUE(gone.waitForStarted());
    const qint64 deadPid = gone.processId();
    ASSERT_TRUE(gone.waitForFinished());
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(deadPid) + "\ntalvinko\n\n");
    stale.close();

    SingleInstance next(path);
    EXPECT_TRUE(next.acquire());
}
