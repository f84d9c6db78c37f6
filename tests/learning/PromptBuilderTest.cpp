#include "learning/PromptBuilder.h"

#include <gtest/gtest.h>

namespace {

const QString opening = QStringLiteral(
    "Transkription eines deutschen Textes mit englischen Fachbegriffen aus der Softwareentwicklung. Begriffe wie ");
const QString closing = QStringLiteral(" werden häufig verwendet.");

TEST(PromptBuilder, emptyVocabularyGivesTheSingleSentence)
{
    EXPECT_EQ(buildPrompt({}),
              QStringLiteral("Transkription eines deutschen Textes mit englischen Fachbegriffen aus der "
                             "Softwareentwicklung."));
}

TEST(PromptBuilder, termsAreJoinedInOrderAndCutAfterFifty)
{
    EXPECT_EQ(buildPrompt({"A1", "B2", "C3"}), opening + "A1, B2, C3" + closing);

    QStringList sixty;
    for (int i = 1; i <= 60; ++i)
        sixty << QStringLiteral("T%1").arg(i);
    const QString prompt = buildPrompt(sixty);
    EXPECT_TRUE(prompt.contains(QStringLiteral(", T50 werden")));
    EXPECT_FALSE(prompt.contains(QStringLiteral("T51")));
    EXPECT_EQ(prompt.count(QStringLiteral(", ")), 49);
}

} // namespace
