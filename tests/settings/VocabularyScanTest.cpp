#include "ui/common/VocabularyScan.h"

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>

namespace {

TEST(VocabularyScanTest, ScansAFolderOffTheMainThreadAndHandsTheTermsBack)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QFile notes(folder.filePath(QStringLiteral("notes.md")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("Wir deployen mit Kubernetes und Grafana.\n");
    notes.close();

    VocabularyScan scan;
    QSignalSpy finished(&scan, &VocabularyScan::finished);
    ASSERT_TRUE(scan.start(folder.path()));
    EXPECT_TRUE(scan.isWorking());
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_FALSE(scan.isWorking());
    const QStringList terms = finished.at(0).at(0).toStringList();
    EXPECT_TRUE(terms.contains(QStringLiteral("Kubernetes"))) << qPrintable(terms.join(QLatin1Char(',')));
    EXPECT_TRUE(terms.contains(QStringLiteral("Grafana")));
}

TEST(VocabularyScanTest, WorksWhileTheScanRunsAndAcceptsOneScanAtATime)
{
    auto release = std::make_shared<std::binary_semaphore>(0);
    auto scannedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    VocabularyScan scan([release, scannedOn](const QString& folder) {
        scannedOn->store(QThread::currentThread());
        release->acquire();
        return QStringList{folder};
    });
    QSignalSpy working(&scan, &VocabularyScan::isWorkingChanged);
    QSignalSpy finished(&scan, &VocabularyScan::finished);
    QThread* deliveredOn = nullptr;
    QObject::connect(&scan, &VocabularyScan::finished, [&] { deliveredOn = QThread::currentThread(); });

    ASSERT_TRUE(scan.start(QStringLiteral("/eins")));
    EXPECT_FALSE(scan.start(QStringLiteral("/zwei")));
    // The main thread goes on while the scanner is busy.
    QTest::qWait(20);
    EXPECT_TRUE(scan.isWorking());
    EXPECT_EQ(finished.count(), 0);

    release->release();
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(finished.at(0).at(0).toStringList(), QStringList{QStringLiteral("/eins")});
    EXPECT_NE(scannedOn->load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    ASSERT_EQ(working.count(), 2);
    EXPECT_TRUE(working.at(0).at(0).toBool());
    EXPECT_FALSE(working.at(1).at(0).toBool());
    EXPECT_TRUE(scan.start(QStringLiteral("/drei")));
    release->release();
    ASSERT_TRUE(finished.wait(5000));
}

TEST(VocabularyScanTest, AScanWhoseObjectIsGoneIsDropped)
{
    auto release = std::make_shared<std::binary_semaphore>(0);
    auto done = std::make_shared<std::atomic<bool>>(false);
    {
        VocabularyScan scan([release, done](const QString&) {
            release->acquire();
            done->store(true);
            return QStringList{QStringLiteral("Term")};
        });
        ASSERT_TRUE(scan.start(QStringLiteral("/eins")));
    }
    release->release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->load(); }, 5000));
    // The posted result finds no receiver.
    QTest::qWait(20);
}

} // namespace
