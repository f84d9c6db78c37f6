#include "learning/TextNormalizer.h"

#include "learning/CorrectionStore.h"

#include "TempHome.h"

#include <QCoreApplication>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <ostream>
#include <algorithm>
#include <thread>

namespace {

Correction learned(const QString& wrong, const QString& correct, double confidence = 0.75)
{
    Correction c;
    c.wrongText = wrong;
    c.correctText = correct;
    c.confidence = confidence;
    return c;
}

struct Case {
    const char* name;
    QList<Correction> corrections;
    QString input;
    QString expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class TextNormalizerCases : public ::testing::TestWithParam<Case> {};

TEST_P(TextNormalizerCases, normalizes)
{
    const Case& c = GetParam();
    EXPECT_EQ(TextNormalizer::normalize(c.input, c.corrections), c.expected);
}

const Case cases[] = {
    {"caseInsensitiveReplacement", {learned("kubernetis", "Kubernetes")}, "Wir nutzen KUBERNETIS heute",
     "Wir nutzen Kubernetes heute"},
    {"unicodeCaseInsensitive", {learned("über", "via")}, "ÜBER den Proxy, Über alles", "via den Proxy, via alles"},
    {"substringInsideLongerWord", {learned("Java", "JavaScript")}, "Javas", "JavaScripts"},
    {"chainedInListOrder", {learned("a", "b", 0.9), learned("b", "c", 0.8)}, "a", "c"},
    {"laterDoesNotFeedEarlier", {learned("b", "c", 0.9), learned("a", "b", 0.8)}, "a", "b"},
    {"replacementKeepsItsOwnCase", {learned("GITHUB", "GitHub")}, "github und GitHub", "GitHub und GitHub"},
    {"emptyWrongTextIsSkipped", {learned("", "x")}, "ab", "ab"},
    {"runawayGrowthIsCapped",
     {learned("a", "aaaaaaaaaa", 0.9), learned("A", "aaaaaaaaaaa", 0.89), learned("a", "aaaaaaaaaaaa", 0.88)},
     "a", QString(110, u'a')},
    {"runsOfSpacesCollapse", {}, "a   b  c", "a b c"},
    {"trimsSpacesAndNewlines", {}, " \n\t Hallo Welt \n", "Hallo Welt"},
    {"questionAfterFinalLowercaseSentence", {}, "Hallo. wie geht es dir", "Hallo. wie geht es dir?"},
    {"terminatedSentenceStays", {}, "Wie geht es dir.", "Wie geht es dir."},
    {"semicolonEndStays", {}, "Was soll das;", "Was soll das;"},
    {"colonEndStays", {}, "Wer kommt:", "Wer kommt:"},
    {"englishQuestionWord", {}, "Can you help", "Can you help?"},
    {"englishContraction", {}, "Don't you see", "Don't you see?"},
    {"unlistedWordStays", {}, "Kannst du helfen", "Kannst du helfen"},
    {"attachedPunctuationIsNotAQuestionWord", {}, "Wie, bitte", "Wie, bitte"},
    {"singleQuestionWord", {}, "warum", "warum?"},
    {"onlyTheFinalSegmentGainsAMark", {}, "Wer war das! Was nun. Wo", "Wer war das! Was nun. Wo?"},
    {"questionMarkWithCombiningAccentIsNoTerminator", {}, "Wie geht es?\u0301", "Wie geht es?\u0301?"},
    {"emptyStaysEmpty", {}, "", ""},
    {"whitespaceOnlyBecomesEmpty", {}, "   ", ""},
};

INSTANTIATE_TEST_SUITE_P(Table, TextNormalizerCases, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextNormalizer, appliesOnlyCorrectionsLearnedOftenEnough)
{
    TempHome home;
    auto store = CorrectionStore::open();
    ASSERT_TRUE(store);
    for (int i = 0; i < 6; ++i)
        store->addCorrection(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes"));
    for (int i = 0; i < 5; ++i)
        store->addCorrection(QStringLiteral("doker"), QStringLiteral("Docker"));
    const TextNormalizer normalizer(*store);
    EXPECT_EQ(normalizer.normalize(QStringLiteral("kubernetis und doker")),
              QStringLiteral("Kubernetes und doker"));
}

TEST(TextNormalizer, failedStoreReadStillTidiesTheText)
{
    EXPECT_EQ(TextNormalizer::normalize(QStringLiteral("  wie  geht  es "), std::nullopt),
              QStringLiteral("wie geht es?"));
}

// The normaliser keeps the corrections in memory and re-reads them when the
// store reports a change.
class TextNormalizerWithStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_store = CorrectionStore::open();
        ASSERT_TRUE(m_store);
    }

    void learn(const QString& wrong, const QString& correct, int sightings)
    {
        for (int i = 0; i < sightings; ++i)
            ASSERT_TRUE(m_store->addCorrection(wrong, correct));
    }

    // Runs one statement on a second, raw connection to the store's file,
    // behind the store's back.
    static void rawExecute(const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(CorrectionStore::defaultPath().toUtf8().constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    TempHome m_home;
    std::unique_ptr<CorrectionStore> m_store;
};

TEST_F(TextNormalizerWithStore, aCorrectionLearnedAppliesAtTheNextNormalisation)
{
    const TextNormalizer normalizer(*m_store);
    learn(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes"), 5);
    EXPECT_EQ(normalizer.normalize(QStringLiteral("kubernetis")), QStringLiteral("kubernetis"));
    learn(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes"), 1);
    EXPECT_EQ(normalizer.normalize(QStringLiteral("kubernetis")), QStringLiteral("Kubernetes"));
}

// A further sighting raises a pair's confidence and moves it up the order.
TEST_F(TextNormalizerWithStore, followsTheStoresOrderAfterEveryChange)
{
    learn(QStringLiteral("a"), QStringLiteral("b"), 6);
    learn(QStringLiteral("b"), QStringLiteral("c"), 7);
    const TextNormalizer normalizer(*m_store);
    EXPECT_EQ(normalizer.normalize(QStringLiteral("a")), QStringLiteral("b"));
    learn(QStringLiteral("a"), QStringLiteral("b"), 2);
    EXPECT_EQ(normalizer.normalize(QStringLiteral("a")), QStringLiteral("c"));
}

// Deleting one correction or all of them reaches the normaliser at once.
TEST_F(TextNormalizerWithStore, aDeletedCorrectionStopsApplyingAtTheNextNormalisation)
{
    learn(QStringLiteral("doker"), QStringLiteral("Docker"), 6);
    learn(QStringLiteral("grafna"), QStringLiteral("Grafana"), 6);
    const TextNormalizer normalizer(*m_store);
    ASSERT_EQ(normalizer.normalize(QStringLiteral("doker grafna")), QStringLiteral("Docker Grafana"));
    const auto corrections = m_store->allCorrections();
    ASSERT_TRUE(corrections);
    const auto docker = std::find_if(corrections->begin(), corrections->end(),
                                     [](const Correction& c) { return c.correctText == QStringLiteral("Docker"); });
    ASSERT_NE(docker, corrections->end());
    ASSERT_TRUE(docker->id);
    ASSERT_TRUE(m_store->removeCorrection(*docker->id));
    EXPECT_EQ(normalizer.normalize(QStringLiteral("doker grafna")), QStringLiteral("doker Grafana"));
    ASSERT_TRUE(m_store->removeAllCorrections());
    EXPECT_EQ(normalizer.normalize(QStringLiteral("doker grafna")), QStringLiteral("doker grafna"));
}

// A read that failed is tried again at the next normalisation.
TEST_F(TextNormalizerWithStore, aFailedReadIsRetriedAtTheNextNormalisation)
{
    learn(QStringLiteral("doker"), QStringLiteral("Docker"), 6);
    rawExecute("ALTER TABLE corrections RENAME TO hidden");
    const TextNormalizer normalizer(*m_store);
    EXPECT_EQ(normalizer.normalize(QStringLiteral("doker  ")), QStringLiteral("doker"));
    rawExecute("ALTER TABLE hidden RENAME TO corrections");
    EXPECT_EQ(normalizer.normalize(QStringLiteral("doker")), QStringLiteral("Docker"));
}

// A pair learned on another thread reaches the normaliser through its own
// thread's event loop.
TEST_F(TextNormalizerWithStore, aCorrectionLearnedOnAnotherThreadAppliesOnceDelivered)
{
    const TextNormalizer normalizer(*m_store);
    std::thread writer([this] { learn(QStringLiteral("grafna"), QStringLiteral("Grafana"), 6); });
    writer.join();
    EXPECT_EQ(normalizer.normalize(QStringLiteral("grafna")), QStringLiteral("grafna"));
    QCoreApplication::processEvents();
    EXPECT_EQ(normalizer.normalize(QStringLiteral("grafna")), QStringLiteral("Grafana"));
}

} // namespace
