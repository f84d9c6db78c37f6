#include "learning/CorrectionStore.h"
#include "learning/DictationHistory.h"
#include "learning/SqliteDatabase.h"

#include "ManualTimerSource.h"
#include "TempHome.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <sqlite3.h>

using namespace std::chrono_literals;

namespace {

class DictationHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        m_store = CorrectionStore::open(&error);
        ASSERT_TRUE(m_store) << error.toStdString();
    }

    // The wall clock moves with the virtual timers.
    QDateTime now() const { return m_start.addMSecs(m_timers.now().count()); }

    std::unique_ptr<DictationHistory> openHistory(HistoryRetention retention = HistoryRetention::sevenDays)
    {
        return std::make_unique<DictationHistory>(SqliteDatabase::open(CorrectionStore::defaultPath()), retention,
                                                  m_timers, [this] { return now(); });
    }

    static QStringList texts(const QList<DictationRecord>& entries)
    {
        QStringList list;
        for (const DictationRecord& r : entries)
            list << r.text;
        return list;
    }

    // A second connection that holds the write lock until released.
    struct Lock {
        Lock()
        {
            sqlite3_open(CorrectionStore::defaultPath().toUtf8().constData(), &db);
            locked = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
        ~Lock() { release(); }
        void release()
        {
            if (!db)
                return;
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(db);
            db = nullptr;
        }
        sqlite3* db = nullptr;
        bool locked = false;
    };

    TempHome m_home;
    std::unique_ptr<CorrectionStore> m_store;
    ManualTimerSource m_timers;
    QDateTime m_start = QDateTime(QDate(2026, 12, 14), QTime(9, 0), Qt::UTC);
};

TEST_F(DictationHistoryTest, textIsOnDiskBeforeTheInjectionAndMarkedAfterIt)
{
    auto history = openHistory();
    const qint64 key = history->record(QStringLiteral("Wir deployen nach Kubernetes."),
                                       QStringLiteral("wir deployen nach kubernetis"), QStringLiteral("kate"));
    ASSERT_GT(key, 0);
    {
        // What a crash right now would leave: the entry, pending.
        auto afterCrash = openHistory();
        const QList<DictationRecord> entries = afterCrash->entries();
        ASSERT_EQ(entries.size(), 1);
        EXPECT_EQ(entries[0].text, QStringLiteral("Wir deployen nach Kubernetes."));
        EXPECT_EQ(entries[0].rawText, QStringLiteral("wir deployen nach kubernetis"));
        EXPECT_EQ(entries[0].application, QStringLiteral("kate"));
        EXPECT_EQ(entries[0].createdAt, m_start);
        EXPECT_EQ(entries[0].delivery, DictationDelivery::pending);
        EXPECT_TRUE(entries[0].isDoubtful());
    }

    QSignalSpy doubtful(history.get(), &DictationHistory::deliveryDoubtful);
    history->setDelivery(key, DictationDelivery::delivered);
    EXPECT_EQ(doubtful.count(), 0);
    m_timers.advance(1s);
    const qint64 second = history->record(QStringLiteral("Zweiter Satz."), QStringLiteral("zweiter satz"), {});
    history->setDelivery(second, DictationDelivery::targetGone);
    ASSERT_EQ(doubtful.count(), 1);
    EXPECT_EQ(doubtful[0][0].value<DictationRecord>().text, QStringLiteral("Zweiter Satz."));
    m_timers.advance(1s);
    const qint64 third = history->record(QStringLiteral("Dritter Satz."), QStringLiteral("dritter satz"), {});
    history->setDelivery(third, DictationDelivery::notSent);
    EXPECT_EQ(doubtful.count(), 2);

    auto reopened = openHistory();
    const QList<DictationRecord> entries = reopened->entries();
    EXPECT_EQ(texts(entries), QStringList({QStringLiteral("Dritter Satz."), QStringLiteral("Zweiter Satz."),
                                           QStringLiteral("Wir deployen nach Kubernetes.")}));
    EXPECT_EQ(entries[0].delivery, DictationDelivery::notSent);
    EXPECT_EQ(entries[1].delivery, DictationDelivery::targetGone);
    EXPECT_EQ(entries[2].delivery, DictationDelivery::delivered);
    EXPECT_EQ(reopened->lastText(), QStringLiteral("Dritter Satz."));
}

// Each retention in virtual time: kept up to its age, gone at the first
// hourly clean-up after it.
TEST_F(DictationHistoryTest, retentionRemovesOldEntriesAtStartAndHourly)
{
    struct Case {
        HistoryRetention retention;
        std::chrono::hours keptFor;
    };
    for (const Case& c : {Case{HistoryRetention::oneDay, 24h}, Case{HistoryRetention::sevenDays, 7 * 24h},
                          Case{HistoryRetention::thirtyDays, 30 * 24h}}) {
        SCOPED_TRACE(HistoryRetentions::rawValue(c.retention).toStdString());
        auto history = openHistory(c.retention);
        history->removeAll();
        history->record(QStringLiteral("alt"), QStringLiteral("alt"), {});
        m_timers.advance(c.keptFor - 1h);
        const qint64 young = history->record(QStringLiteral("jung"), QStringLiteral("jung"), {});
        EXPECT_GT(young, 0);
        EXPECT_EQ(texts(history->entries()), QStringList({QStringLiteral("jung"), QStringLiteral("alt")}));
        m_timers.advance(2h);
        EXPECT_EQ(texts(history->entries()), QStringList{QStringLiteral("jung")});
        // A start long after removes the rest at once.
        history.reset();
        m_timers.advance(c.keptFor);
        history = openHistory(c.retention);
        EXPECT_TRUE(history->entries().isEmpty());
    }

    auto unlimited = openHistory(HistoryRetention::unlimited);
    unlimited->record(QStringLiteral("für immer"), QStringLiteral("für immer"), {});
    m_timers.advance(400 * 24h);
    EXPECT_EQ(texts(unlimited->entries()), QStringList{QStringLiteral("für immer")});

    // Shortening the retention applies at once.
    unlimited->setRetention(HistoryRetention::oneDay);
    EXPECT_TRUE(unlimited->entries().isEmpty());
}

TEST_F(DictationHistoryTest, retentionOffStoresNothingAndDeletesWhatIsThere)
{
    auto history = openHistory();
    history->record(QStringLiteral("gestern"), QStringLiteral("gestern"), {});
    history->setRetention(HistoryRetention::off);
    EXPECT_TRUE(history->entries().isEmpty());
    QSignalSpy doubtful(history.get(), &DictationHistory::deliveryDoubtful);
    EXPECT_EQ(history->record(QStringLiteral("privat"), QStringLiteral("privat"), QStringLiteral("kate")), 0);
    history->setDelivery(0, DictationDelivery::targetGone);
    EXPECT_TRUE(history->entries().isEmpty());
    // The user still hears that the text may be missing.
    ASSERT_EQ(doubtful.count(), 1);
    EXPECT_EQ(doubtful[0][0].value<DictationRecord>().key, 0);
    EXPECT_TRUE(openHistory(HistoryRetention::off)->entries().isEmpty());
    sqlite3* db = nullptr;
    sqlite3_open(CorrectionStore::defaultPath().toUtf8().constData(), &db);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM dictations", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 0);
    sqlite3_finalize(count);
    sqlite3_close(db);
    // Pasting the last text again still works in this run.
    EXPECT_EQ(history->lastText(), QStringLiteral("privat"));
}

TEST_F(DictationHistoryTest, searchIgnoresCaseInTextRecognitionAndProgram)
{
    auto history = openHistory();
    history->record(QStringLiteral("Grüße aus Köln"), QStringLiteral("grüsse aus köln"), QStringLiteral("kate"));
    m_timers.advance(1s);
    history->record(QStringLiteral("Docker läuft"), QStringLiteral("doker läuft"), QStringLiteral("firefox"));
    EXPECT_EQ(texts(history->entries(QStringLiteral("KÖLN"))), QStringList{QStringLiteral("Grüße aus Köln")});
    EXPECT_EQ(texts(history->entries(QStringLiteral("doker"))), QStringList{QStringLiteral("Docker läuft")});
    EXPECT_EQ(texts(history->entries(QStringLiteral("FireFox"))), QStringList{QStringLiteral("Docker läuft")});
    EXPECT_EQ(history->entries(QStringLiteral("nirgends")).size(), 0);
    EXPECT_EQ(history->entries().size(), 2);
}

TEST_F(DictationHistoryTest, entriesAreRemovedOneByOneOrAllAtOnce)
{
    auto history = openHistory();
    const qint64 first = history->record(QStringLiteral("eins"), QStringLiteral("eins"), {});
    m_timers.advance(1s);
    history->record(QStringLiteral("zwei"), QStringLiteral("zwei"), {});
    EXPECT_TRUE(history->remove(first));
    EXPECT_EQ(texts(openHistory()->entries()), QStringList{QStringLiteral("zwei")});
    EXPECT_TRUE(history->removeAll());
    EXPECT_TRUE(openHistory()->entries().isEmpty());
    EXPECT_EQ(history->lastText(), std::nullopt);
}

// Huge texts and control characters come back exactly as they went in.
TEST_F(DictationHistoryTest, hugeTextsAndControlCharactersRoundTrip)
{
    const QString huge = QString(QStringLiteral("Ein langer Satz über Kubernetes. ")).repeated(60000);
    const QString control = QStringLiteral("vor\u0000nach\u0007\u001b[31m\r\n\u202eende");
    QString withNul = control;
    withNul[3] = QChar(0);
    auto history = openHistory();
    history->record(huge, huge, {});
    m_timers.advance(1s);
    history->record(withNul, withNul, QStringLiteral("xterm\u0000"));
    const QList<DictationRecord> entries = openHistory()->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].text, withNul);
    EXPECT_EQ(entries[0].rawText, withNul);
    EXPECT_EQ(entries[1].text.size(), huge.size());
    EXPECT_TRUE(entries[1].text == huge);
}

// Another process holds the lock: the text stays in memory, the user is told
// once in German, and the entry is written with the next chance.
TEST_F(DictationHistoryTest, lockedDatabaseLosesNothingAndTellsOnce)
{
    auto history = openHistory();
    QSignalSpy problems(history.get(), &DictationHistory::problem);
    Lock lock;
    ASSERT_TRUE(lock.locked);
    const qint64 first = history->record(QStringLiteral("gesperrt eins"), QStringLiteral("eins"), {});
    EXPECT_LT(first, 0);
    history->setDelivery(first, DictationDelivery::windowChanged);
    m_timers.advance(1s);
    const qint64 second = history->record(QStringLiteral("gesperrt zwei"), QStringLiteral("zwei"), {});
    EXPECT_LT(second, 0);
    ASSERT_EQ(problems.count(), 1);
    EXPECT_TRUE(problems[0][0].toString().contains(QStringLiteral("gesperrt")))
        << problems[0][0].toString().toStdString();
    EXPECT_EQ(texts(history->entries()),
              QStringList({QStringLiteral("gesperrt zwei"), QStringLiteral("gesperrt eins")}));
    EXPECT_EQ(history->lastText(), QStringLiteral("gesperrt zwei"));

    lock.release();
    // The hourly round writes them; a mark for an old memory key still lands.
    m_timers.advance(DictationHistory::cleanupInterval);
    history->setDelivery(second, DictationDelivery::delivered);
    const QList<DictationRecord> entries = openHistory()->entries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].delivery, DictationDelivery::delivered);
    EXPECT_EQ(entries[1].delivery, DictationDelivery::windowChanged);
    EXPECT_GT(entries[0].key, 0);
    EXPECT_EQ(problems.count(), 1);
}

TEST_F(DictationHistoryTest, fullDiskKeepsTheTextInMemory)
{
    auto db = SqliteDatabase::open(CorrectionStore::defaultPath());
    ASSERT_TRUE(db);
    // The file may not grow beyond what it has now.
    ASSERT_TRUE(db->transaction([](SqliteDatabase& d) {
        const auto pages = d.query(QStringLiteral("PRAGMA page_count"));
        return pages && d.query(QStringLiteral("PRAGMA max_page_count = %1").arg(pages->front().first().toLongLong()));
    }));
    DictationHistory history(std::move(db), HistoryRetention::sevenDays, m_timers, [this] { return now(); });
    QSignalSpy problems(&history, &DictationHistory::problem);
    const QString text = QString(QStringLiteral("voll ")).repeated(20000);
    EXPECT_LT(history.record(text, text, {}), 0);
    ASSERT_EQ(problems.count(), 1);
    EXPECT_TRUE(problems[0][0].toString().contains(QStringLiteral("kein Platz")))
        << problems[0][0].toString().toStdString();
    EXPECT_EQ(history.lastText(), text);
}

TEST_F(DictationHistoryTest, withoutDatabaseTheHistoryLastsTheRun)
{
    DictationHistory history(nullptr, HistoryRetention::sevenDays, m_timers, [this] { return now(); });
    QSignalSpy problems(&history, &DictationHistory::problem);
    const qint64 key = history.record(QStringLiteral("nur im Speicher"), QStringLiteral("nur"), {});
    history.setDelivery(key, DictationDelivery::delivered);
    ASSERT_EQ(history.entries().size(), 1);
    EXPECT_EQ(history.entries()[0].delivery, DictationDelivery::delivered);
    EXPECT_EQ(problems.count(), 1);
}

} // namespace
