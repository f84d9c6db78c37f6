#include "learning/CorrectionStore.h"

#include "TempHome.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

QString integrityCheck(const QString& path)
{
    sqlite3* db = nullptr;
    // Read-write, as the app would open it, so a hot journal is rolled back.
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    QString result;
    sqlite3_exec(
        db, "PRAGMA integrity_check",
        [](void* out, int, char** values, char**) {
            *static_cast<QString*>(out) += QString::fromUtf8(values[0]);
            return 0;
        },
        &result, nullptr);
    sqlite3_close(db);
    return result;
}

// A writer killed at random moments never leaves a damaged database behind
// and never loses a correction it had committed.
TEST(CorrectionStoreCrashSafety, killedWriterLeavesAnIntactDatabaseWithEveryCommittedRow)
{
    TempHome home;
    QRandomGenerator random(20261212);
    int lastCommitted[12];
    int killedWhileWriting = 0;
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QStringLiteral(TALVINKO_CRASH_WRITER), {QStringLiteral("r%1-").arg(round)});
        ASSERT_TRUE(child.waitForStarted());
        // Let it commit a little first, then kill it somewhere in a write.
        while (child.bytesAvailable() == 0 && child.state() == QProcess::Running)
            child.waitForReadyRead(50);
        QThread::msleep(random.bounded(1, 120));
        child.kill();
        child.waitForFinished();
        killedWhileWriting += child.exitStatus() == QProcess::CrashExit ? 1 : 0;
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        lastCommitted[round] = -1;
        for (const QByteArray& line : lines) {
            if (!line.isEmpty())
                lastCommitted[round] = line.toInt();
        }
        ASSERT_GE(lastCommitted[round], 0) << "round " << round;
        ASSERT_EQ(integrityCheck(CorrectionStore::defaultPath()), QStringLiteral("ok")) << "round " << round;
    }
    EXPECT_EQ(killedWhileWriting, 12);

    auto store = CorrectionStore::open();
    ASSERT_TRUE(store);
    const auto rows = store->allCorrections();
    ASSERT_TRUE(rows);
    QHash<QString, Correction> byWrong;
    for (const Correction& c : *rows)
        byWrong.insert(c.wrongText, c);
    for (int round = 0; round < 12; ++round) {
        for (int i = 0; i <= lastCommitted[round]; ++i) {
            const QString wrong = QStringLiteral("r%1-%2").arg(round).arg(i);
            ASSERT_TRUE(byWrong.contains(wrong)) << wrong.toStdString();
            EXPECT_EQ(byWrong.value(wrong).frequency, i % 3 == 0 ? 2 : 1) << wrong.toStdString();
            EXPECT_EQ(byWrong.value(wrong).context, QStringLiteral("ctx"));
        }
    }
}

} // namespace
