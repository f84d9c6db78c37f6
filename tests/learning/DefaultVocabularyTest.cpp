#include "learning/DefaultVocabulary.h"

#include "learning/CorrectionStore.h"
#include "learning/PromptBuilder.h"
#include "learning/SqliteDatabase.h"

#include "TempHome.h"

#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(lcTestSeed, "com.talvinko.test.seed")

QStringList g_messages;

void collect(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (QLatin1String(context.category) == QLatin1String("com.talvinko.test.seed"))
        g_messages << message;
}

class SeedDefaultVocabulary : public ::testing::Test {
protected:
    SeedDefaultVocabulary() : m_previous(qInstallMessageHandler(collect)) { g_messages.clear(); }
    ~SeedDefaultVocabulary() override { qInstallMessageHandler(m_previous); }

    TempHome m_home;
    QtMessageHandler m_previous;
};

TEST_F(SeedDefaultVocabulary, fillsAnEmptyTableInOrderAndLogsOnce)
{
    auto store = CorrectionStore::open();
    ASSERT_TRUE(store);
    EXPECT_EQ(seedDefaultVocabularyIfNeeded(store.get(), lcTestSeed()), 73);
    const QStringList terms = store->allVocabularyTerms().value();
    ASSERT_EQ(terms.size(), 73);
    EXPECT_EQ(terms, defaultVocabulary());
    EXPECT_EQ(terms.first(), QStringLiteral("Kubernetes"));
    EXPECT_EQ(terms.at(49), QStringLiteral("Monitoring"));
    EXPECT_EQ(terms.last(), QStringLiteral("geloggt"));
    EXPECT_EQ(g_messages, QStringList{QStringLiteral("[Talvinko] Seeded 73 default vocabulary terms")});

    EXPECT_TRUE(buildPrompt(terms).endsWith(QStringLiteral("Prometheus, Monitoring werden häufig verwendet.")));
}

TEST_F(SeedDefaultVocabulary, leavesAFilledTableAloneAndRefillsAnEmptiedOne)
{
    auto store = CorrectionStore::open();
    store->addVocabularyTerm(QStringLiteral("Eigener"));
    EXPECT_EQ(seedDefaultVocabularyIfNeeded(store.get(), lcTestSeed()), 0);
    EXPECT_EQ(store->allVocabularyTerms(), QStringList{QStringLiteral("Eigener")});
    EXPECT_TRUE(g_messages.isEmpty());

    store->removeVocabularyTerm(QStringLiteral("Eigener"));
    EXPECT_EQ(seedDefaultVocabularyIfNeeded(store.get(), lcTestSeed()), 73);
    EXPECT_EQ(store->allVocabularyTerms()->size(), 73);
}

// A newer version's database is only read: nothing can be seeded into it, and
// the log must not claim otherwise.
TEST_F(SeedDefaultVocabulary, databaseOfANewerVersionIsNotSeeded)
{
    ASSERT_TRUE(CorrectionStore::open());
    {
        auto db = SqliteDatabase::open(CorrectionStore::defaultPath());
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->transaction([](SqliteDatabase& d) {
            return d.execute(QStringLiteral("INSERT INTO schema_migrations (identifier) VALUES ('v2_future')"));
        }));
    }
    auto store = CorrectionStore::open();
    ASSERT_TRUE(store);
    EXPECT_EQ(seedDefaultVocabularyIfNeeded(store.get(), lcTestSeed()), 0);
    EXPECT_TRUE(g_messages.isEmpty());
    EXPECT_EQ(store->allVocabularyTerms(), QStringList());
}

TEST_F(SeedDefaultVocabulary, withoutAStoreDoesNothing)
{
    EXPECT_EQ(seedDefaultVocabularyIfNeeded(nullptr, lcTestSeed()), 0);
    EXPECT_TRUE(g_messages.isEmpty());
}

} // namespace
