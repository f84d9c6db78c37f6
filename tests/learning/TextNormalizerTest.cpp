#include "learning/TextNormalizer.h"

#include "learning/CorrectionStore.h"

#include "TempHome.h"

#include <gtest/gtest.h>

#include <ostream>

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

} // namespace
