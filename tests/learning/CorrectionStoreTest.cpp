#include "learning/CorrectionStore.h"

#include "TempHome.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <sqlite3.h>

#include <memory>

using namespace std::chrono_literals;

namespace {

// The coordinator's log lines while it lives.
class LogCapture {
public:
    LogCapture()
    {
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList linesContaining(const QString& part) const { return m_lines.filter(part); }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (current() && context.category && QByteArray(context.category) == "com.talvinko.app.AppState")
            current()->m_lines.append(message);
    }
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

QByteArray fileHash(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

class CorrectionStoreTest : public ::testing::Test {
protected:
    std::unique_ptr<CorrectionStore> openStore()
    {
        QString error;
        auto store = CorrectionStore::open(&error, [this] { return m_now; });
        EXPECT_TRUE(store) << error.toStdString();
        return store;
    }

    // Runs one statement on a second, raw connection to the same file.
    static QString rawQuery(const QString& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open(CorrectionStore::defaultPath().toUtf8().constData(), &db);
        QString result;
        sqlite3_exec(
            db, sql.toUtf8().constData(),
            [](void* out, int columns, char** values, char**) {
                auto* s = static_cast<QString*>(out);
                for (int i = 0; i < columns; ++i)
                    *s += QString::fromUtf8(values[i] ? values[i] : "NULL") + u'|';
                return 0;
            },
            &result, nullptr);
        sqlite3_close(db);
        return result;
    }

    TempHome m_home;
    QDateTime m_now = QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 89), Qt::UTC);
};

TEST_F(CorrectionStoreTest, freshStartCreatesFolderFileTablesAndBookkeeping)
{
    const QString folder = m_home.dataHome() + QStringLiteral("/Talvinko");
    EXPECT_EQ(CorrectionStore::defaultPath(), folder + QStringLiteral("/corrections.sqlite"));
    ASSERT_FALSE(QDir(folder).exists());
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        EXPECT_EQ(
            store->appliedMigrations(),
            QStringList({QStringLiteral("v1_create_corrections"), QStringLiteral("v1_create_vocabulary"),
                         QStringLiteral("v2_mark_explicit_corrections"), QStringLiteral("v2_create_dictations")}));
    }
    EXPECT_TRUE(QFile::exists(CorrectionStore::defaultPath()));
    EXPECT_EQ(rawQuery(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                                      "('corrections', 'vocabulary', 'dictations') ORDER BY name")),
              QStringLiteral("corrections|dictations|vocabulary|"));

    // A second start runs no migration: a table dropped behind the store's
    // back is not created again.
    rawQuery(QStringLiteral("DROP TABLE vocabulary"));
    auto again = openStore();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->appliedMigrations().size(), 4);
    EXPECT_FALSE(again->allVocabularyTerms().has_value());
    EXPECT_TRUE(again->allCorrections().has_value());
}

TEST_F(CorrectionStoreTest, openingFailsWhenTheFolderCannotBeCreated)
{
    QFile blocker(m_home.dataHome() + QStringLiteral("/Talvinko"));
    QDir().mkpath(m_home.dataHome());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    EXPECT_FALSE(CorrectionStore::open(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CorrectionStoreTest, openingFailsOnAFileThatIsNotADatabase)
{
    QDir().mkpath(m_home.dataHome() + QStringLiteral("/Talvinko"));
    QFile file(CorrectionStore::defaultPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    QString error;
    EXPECT_FALSE(CorrectionStore::open(&error));
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(CorrectionStoreTest, frequencyAndConfidenceGrowWithEverySighting)
{
    auto store = openStore();
    const std::pair<int, double> table[] = {{1, 0.33333333333333337}, {2, 0.5}, {3, 0.6}, {4, 0.6667},
                                            {5, 0.7143},              {6, 0.75}, {7, 0.7778}, {8, 0.8},
                                            {9, 0.8182},              {10, 0.8333}};
    for (const auto& [frequency, confidence] : table) {
        ASSERT_TRUE(store->addCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes")));
        const auto rows = store->allCorrections();
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->size(), 1);
        EXPECT_EQ(rows->front().frequency, frequency);
        EXPECT_NEAR(rows->front().confidence, confidence, 5e-5) << frequency;
    }
    EXPECT_EQ(CorrectionStore::confidenceFor(1), 0.33333333333333337);
    EXPECT_EQ(CorrectionStore::confidenceFor(6), 0.75);
}

TEST_F(CorrectionStoreTest, rowsKeepTheirFieldsDatesAndContext)
{
    auto store = openStore();
    const QDateTime first = m_now;
    store->addCorrection(QStringLiteral("gut hub"), QStringLiteral("GitHub"), QStringLiteral("popup"));
    m_now = m_now.addSecs(90);
    store->addCorrection(QStringLiteral("gut hub"), QStringLiteral("GitHub"));
    const auto rows = store->allCorrections();
    ASSERT_TRUE(rows && rows->size() == 1);
    const Correction& c = rows->front();
    EXPECT_TRUE(c.id.has_value());
    EXPECT_EQ(c.context, QStringLiteral("popup")) << "an absent context keeps the stored one";
    EXPECT_EQ(c.createdAt, first);
    EXPECT_EQ(c.updatedAt, m_now);
    EXPECT_EQ(rawQuery(QStringLiteral("SELECT createdAt, updatedAt FROM corrections")),
              QStringLiteral("2026-03-04 05:06:07.089|2026-03-04 05:07:37.089|"));

    store->addCorrection(QStringLiteral("gut hub"), QStringLiteral("GitHub"), QStringLiteral("clipboard"));
    EXPECT_EQ(store->allCorrections()->front().context, QStringLiteral("clipboard"));

    store->addCorrection(QStringLiteral("no context"), QStringLiteral("No context"));
    EXPECT_FALSE(store->allCorrections()->back().context.has_value());
}

TEST_F(CorrectionStoreTest, pairsDifferingOnlyInCaseAreSeparateRows)
{
    auto store = openStore();
    store->addCorrection(QStringLiteral("api"), QStringLiteral("API"));
    store->addCorrection(QStringLiteral("Api"), QStringLiteral("API"));
    store->addCorrection(QStringLiteral("api"), QStringLiteral("Api"));
    store->addCorrection(QStringLiteral("api"), QStringLiteral("API"));
    const auto rows = store->allCorrections();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 3);
    EXPECT_EQ(rows->at(0).frequency, 2);
    EXPECT_EQ(rows->at(1).frequency, 1);
}

TEST_F(CorrectionStoreTest, pairsThatTeachNothingAreNotStored)
{
    auto store = openStore();
    const std::pair<QString, QString> useless[] = {
        {QString(), QStringLiteral("x")}, {QStringLiteral("x"), QString()}, {QString(), QString()},
        {QStringLiteral("same"), QStringLiteral("same")}};
    for (const auto& [wrong, correct] : useless)
        EXPECT_TRUE(store->addCorrection(wrong, correct));
    EXPECT_EQ(store->allCorrections().value_or(QList<Correction>{Correction{}}).size(), 0);
}

TEST_F(CorrectionStoreTest, frequencyStopsAtItsLimitInsteadOfOverflowing)
{
    auto store = openStore();
    store->addCorrection(QStringLiteral("a"), QStringLiteral("b"));
    rawQuery(QStringLiteral("UPDATE corrections SET frequency = 9223372036854775807"));
    EXPECT_TRUE(store->addCorrection(QStringLiteral("a"), QStringLiteral("b")));
    const Correction c = store->allCorrections()->front();
    EXPECT_EQ(c.frequency, std::numeric_limits<qint64>::max());
    EXPECT_DOUBLE_EQ(c.confidence, 1.0);
}

TEST_F(CorrectionStoreTest, correctionsAreFilteredByConfidenceHighestFirst)
{
    auto store = openStore();
    const std::pair<QString, int> sightings[] = {{QStringLiteral("six"), 6}, {QStringLiteral("five"), 5},
                                                 {QStringLiteral("eight"), 8}, {QStringLiteral("one"), 1}};
    for (const auto& [wrong, times] : sightings) {
        for (int i = 0; i < times; ++i)
            store->addCorrection(wrong, wrong.toUpper());
    }
    const auto learned = store->corrections(0.75);
    ASSERT_TRUE(learned);
    ASSERT_EQ(learned->size(), 2);
    EXPECT_EQ(learned->at(0).wrongText, QStringLiteral("eight"));
    EXPECT_EQ(learned->at(1).wrongText, QStringLiteral("six"));
    EXPECT_EQ(learned->at(1).confidence, 0.75);
    EXPECT_EQ(store->corrections(0)->size(), 4);
}

TEST_F(CorrectionStoreTest, vocabularyKeepsInsertionOrderIgnoresDuplicatesAndRemovesEveryEqualRow)
{
    auto store = openStore();
    for (const char* term : {"Zeta", "Alpha", "Mid", "Alpha", "alpha"})
        EXPECT_TRUE(store->addVocabularyTerm(QString::fromUtf8(term)));
    EXPECT_EQ(store->allVocabularyTerms(), QStringList({"Zeta", "Alpha", "Mid", "alpha"}));

    EXPECT_TRUE(store->removeVocabularyTerm(QStringLiteral("missing")));
    EXPECT_TRUE(store->removeVocabularyTerm(QStringLiteral("Alpha")));
    EXPECT_EQ(store->allVocabularyTerms(), QStringList({"Zeta", "Mid", "alpha"}));
}

TEST_F(CorrectionStoreTest, correctionsAreRemovedOneByIdOrAllAtOnce)
{
    auto store = openStore();
    for (const char* wrong : {"eins", "zwei", "drei"})
        ASSERT_TRUE(store->addCorrection(QString::fromUtf8(wrong), QStringLiteral("richtig")));
    ASSERT_TRUE(store->addVocabularyTerm(QStringLiteral("Kubernetes")));
    const QList<Correction> rows = store->allCorrections().value_or(QList<Correction>());
    ASSERT_EQ(rows.size(), 3);
    const qint64 zwei = *std::find_if(rows.begin(), rows.end(), [](const Correction& c) {
                             return c.wrongText == QStringLiteral("zwei");
                         })->id;

    EXPECT_TRUE(store->removeCorrection(zwei));
    EXPECT_TRUE(store->removeCorrection(zwei)); // gone already: nothing to do
    QStringList left;
    const QList<Correction> remaining = store->allCorrections().value_or(QList<Correction>());
    for (const Correction& c : remaining)
        left.append(c.wrongText);
    left.sort();
    EXPECT_EQ(left, QStringList({"drei", "eins"}));

    EXPECT_TRUE(store->removeAllCorrections());
    EXPECT_EQ(store->allCorrections().value_or(QList<Correction>{Correction{}}).size(), 0);
    // The vocabulary is not touched, and learning starts afresh.
    EXPECT_EQ(store->allVocabularyTerms(), QStringList{QStringLiteral("Kubernetes")});
    ASSERT_TRUE(store->addCorrection(QStringLiteral("eins"), QStringLiteral("richtig")));
    const QList<Correction> relearned = store->allCorrections().value_or(QList<Correction>());
    ASSERT_EQ(relearned.size(), 1);
    EXPECT_EQ(relearned.front().frequency, 1);

    rawQuery(QStringLiteral("DROP TABLE corrections"));
    EXPECT_FALSE(store->removeAllCorrections());
    EXPECT_FALSE(store->removeCorrection(1));
}

TEST_F(CorrectionStoreTest, manyTermsAreAddedInOrderSkippingThoseAlreadyHeld)
{
    auto store = openStore();
    ASSERT_TRUE(store->addVocabularyTerm(QStringLiteral("Mid")));
    EXPECT_TRUE(store->addVocabularyTerms({"Zeta", "Mid", "Alpha", "Zeta", "alpha"}));
    EXPECT_EQ(store->allVocabularyTerms(), QStringList({"Mid", "Zeta", "Alpha", "alpha"}));
    EXPECT_TRUE(store->addVocabularyTerms({}));

    rawQuery(QStringLiteral("DROP TABLE vocabulary"));
    EXPECT_FALSE(store->addVocabularyTerms({"Beta"}));
}

TEST_F(CorrectionStoreTest, failedReadsAreReportedNotEmpty)
{
    auto store = openStore();
    rawQuery(QStringLiteral("DROP TABLE corrections; DROP TABLE vocabulary"));
    EXPECT_FALSE(store->corrections(0.75).has_value());
    EXPECT_FALSE(store->allCorrections().has_value());
    EXPECT_FALSE(store->allVocabularyTerms().has_value());
    EXPECT_FALSE(store->addCorrection(QStringLiteral("a"), QStringLiteral("b")));
    EXPECT_FALSE(store->addVocabularyTerm(QStringLiteral("a")));
}

// A later version added a migration that renamed a column: writing with this
// version's statements would fail or fill the wrong fields.
TEST_F(CorrectionStoreTest, databaseOfANewerVersionIsReadButNeverWritten)
{
    {
        auto store = openStore();
        ASSERT_TRUE(store);
        for (int i = 0; i < 6; ++i)
            store->addCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes"));
        store->addVocabularyTerm(QStringLiteral("Docker"));
    }
    rawQuery(QStringLiteral("ALTER TABLE corrections RENAME COLUMN context TO note; "
                            "INSERT INTO schema_migrations (identifier) VALUES ('v2_rename_context')"));
    const QByteArray before = fileHash(CorrectionStore::defaultPath());

    LogCapture log;
    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->isReadOnly());
    EXPECT_EQ(log.linesContaining(QStringLiteral("Learning paused")).size(), 1);
    EXPECT_TRUE(log.linesContaining(QStringLiteral("Learning paused")).value(0).contains(u"v2_rename_context"));

    const auto corrections = store->corrections(0.75);
    ASSERT_TRUE(corrections.has_value());
    ASSERT_EQ(corrections->size(), 1);
    EXPECT_EQ(corrections->front().correctText, QStringLiteral("Kubernetes"));
    EXPECT_EQ(store->allVocabularyTerms(), QStringList{QStringLiteral("Docker")});

    EXPECT_FALSE(store->addCorrection(QStringLiteral("doker"), QStringLiteral("Docker")));
    EXPECT_FALSE(store->addCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes")));
    EXPECT_FALSE(store->addVocabularyTerm(QStringLiteral("Grafana")));
    EXPECT_FALSE(store->removeVocabularyTerm(QStringLiteral("Docker")));
    store.reset();
    EXPECT_EQ(fileHash(CorrectionStore::defaultPath()), before);
    EXPECT_EQ(log.linesContaining(QStringLiteral("Learning paused")).size(), 1);
    EXPECT_TRUE(log.linesContaining(QStringLiteral("Could not record")).isEmpty());
}

// Another process holds the write lock past the busy time-out.
TEST_F(CorrectionStoreTest, addThatFindsTheDatabaseLockedIsLogged)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    store->setBusyTimeout(20ms);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(CorrectionStore::defaultPath().toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);

    LogCapture log;
    EXPECT_FALSE(store->addCorrection(QStringLiteral("doker"), QStringLiteral("Docker")));
    const QStringList lines = log.linesContaining(QStringLiteral("Could not record the correction"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.front().contains(QStringLiteral("locked"))) << qPrintable(lines.front());

    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(store->addCorrection(QStringLiteral("doker"), QStringLiteral("Docker")));
    EXPECT_EQ(log.linesContaining(QStringLiteral("Could not record")).size(), 1);
}

// A pair typed into the correction popup applies from the next dictation on;
// one seen on the clipboard still needs six sightings.
TEST_F(CorrectionStoreTest, explicitPairsApplyAtOnceDetectedOnesKeepTheFrequencyRule)
{
    auto store = openStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->addExplicitCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes")));
    ASSERT_TRUE(store->addCorrection(QStringLiteral("doker"), QStringLiteral("Docker")));
    auto applied = store->corrections(0.75);
    ASSERT_TRUE(applied.has_value());
    ASSERT_EQ(applied->size(), 1);
    EXPECT_EQ(applied->front().wrongText, QStringLiteral("kubernetis"));
    EXPECT_EQ(applied->front().frequency, 1);
    EXPECT_EQ(applied->front().confidence, 1.0);
    EXPECT_TRUE(applied->front().isExplicit);

    // Later clipboard sightings of the explicit pair keep it applied; the
    // user typing a detected pair makes it explicit.
    store->addCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes"));
    store->addExplicitCorrection(QStringLiteral("doker"), QStringLiteral("Docker"));
    const auto all = store->allCorrections();
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 2);
    for (const Correction& c : *all) {
        SCOPED_TRACE(c.wrongText.toStdString());
        EXPECT_EQ(c.frequency, 2);
        EXPECT_EQ(c.confidence, 1.0);
        EXPECT_TRUE(c.isExplicit);
    }
}

// The file as the previous version leaves it: the two tables, their two
// migrations, learned pairs. Opening it adds the new steps and keeps every
// row; its pairs count as detected.
TEST_F(CorrectionStoreTest, fileOfThePreviousVersionIsMigratedKeepingItsRows)
{
    QDir().mkpath(m_home.dataHome() + QStringLiteral("/Talvinko"));
    rawQuery(QStringLiteral(
        "CREATE TABLE schema_migrations (identifier TEXT NOT NULL PRIMARY KEY);"
        "CREATE TABLE corrections (id INTEGER PRIMARY KEY AUTOINCREMENT, wrongText TEXT NOT NULL, "
        "correctText TEXT NOT NULL, frequency INTEGER NOT NULL DEFAULT 1, confidence DOUBLE NOT NULL DEFAULT 0, "
        "context TEXT, createdAt DATETIME NOT NULL, updatedAt DATETIME NOT NULL, UNIQUE (wrongText, correctText));"
        "CREATE TABLE vocabulary (id INTEGER PRIMARY KEY AUTOINCREMENT, term TEXT NOT NULL UNIQUE, "
        "createdAt DATETIME NOT NULL);"
        "INSERT INTO schema_migrations VALUES ('v1_create_corrections'), ('v1_create_vocabulary');"
        "INSERT INTO corrections (wrongText, correctText, frequency, confidence, context, createdAt, updatedAt) "
        "VALUES ('kubernetis', 'Kubernetes', 6, 0.75, NULL, '2026-01-02 03:04:05.006', '2026-01-02 03:04:05.006'),"
        "('doker', 'Docker', 1, 0.3333333333333333, NULL, '2026-01-02 03:04:05.006', '2026-01-02 03:04:05.006');"
        "INSERT INTO vocabulary (term, createdAt) VALUES ('Grafana', '2026-01-02 03:04:05.006');"));

    auto store = openStore();
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->isReadOnly());
    EXPECT_EQ(store->appliedMigrations(), CorrectionStore::knownMigrations());
    const auto all = store->allCorrections();
    ASSERT_TRUE(all.has_value());
    ASSERT_EQ(all->size(), 2);
    EXPECT_FALSE(all->at(0).isExplicit);
    EXPECT_EQ(all->at(0).frequency, 6);
    EXPECT_EQ(store->corrections(0.75)->size(), 1);
    EXPECT_EQ(store->allVocabularyTerms(), QStringList{QStringLiteral("Grafana")});
    // The detected pair still needs its sightings; the user's word does not.
    store->addCorrection(QStringLiteral("doker"), QStringLiteral("Docker"));
    EXPECT_EQ(store->corrections(0.75)->size(), 1);
    store->addExplicitCorrection(QStringLiteral("doker"), QStringLiteral("Docker"));
    EXPECT_EQ(store->corrections(0.75)->size(), 2);
    EXPECT_EQ(rawQuery(QStringLiteral("SELECT count(*) FROM dictations")), QStringLiteral("0|"));
}

} // namespace
