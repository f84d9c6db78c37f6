#include "recognition/SharpSSpelling.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What Parakeet writes (its tokenizer has no "ß") and what Talvinko makes of it.
struct SpellingCase {
    const char* name;
    const char* heard;
    const char* spelled;
};

void PrintTo(const SpellingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SharpSSpellingTest : public ::testing::TestWithParam<SpellingCase> { };

TEST_P(SharpSSpellingTest, PutsTheSharpSBackWhereOnlyItIsGerman)
{
    EXPECT_EQ(SharpSSpelling::restore(QString::fromUtf8(GetParam().heard)), QString::fromUtf8(GetParam().spelled));
}

INSTANTIATE_TEST_SUITE_P(
    Sentences, SharpSSpellingTest,
    ::testing::Values(
        // The project's own test sentences.
        SpellingCase{"greeting", "Hallo Welt, grüsse aus Köln.", "Hallo Welt, grüße aus Köln."},
        SpellingCase{"deploy", "Grüsse aus Köln, wir deployen heute nach Kubernetes.",
                     "Grüße aus Köln, wir deployen heute nach Kubernetes."},
        // Stems anywhere in a word, with their inflections and compounds.
        SpellingCase{"stems", "Er heisst Max, weiss nicht, wie gross die Grösse ist, und schliesst die Tür.",
                     "Er heißt Max, weiß nicht, wie groß die Größe ist, und schließt die Tür."},
        SpellingCase{"compounds", "Die Hauptstrasse, der Fussball und die Grossstadt, ausserdem draussen.",
                     "Die Hauptstraße, der Fußball und die Großstadt, außerdem draußen."},
        SpellingCase{"endings", "Regelmässig, gemäss dem Massstab, einigermassen.",
                     "Regelmäßig, gemäß dem Maßstab, einigermaßen."},
        SpellingCase{"greetings", "Viele Grüsse und einen süssen Gruss", "Viele Grüße und einen süßen Gruß"},
        // Words that are German with "ss" keep it.
        SpellingCase{"correctDoubleS", "dass er muss, der Fluss, das Schloss, der Kuss, ein Prozess",
                     "dass er muss, der Fluss, das Schloss, der Kuss, ein Prozess"},
        // Both spellings are words: the "ss" one stays.
        SpellingCase{"bothAreWords", "die Masse, die Busse, in Massen", "die Masse, die Busse, in Massen"},
        // An s that ends one part of a compound and one that starts the next.
        SpellingCase{"joinedS", "das Beweisstück, die Reissuppe, die Preissenkung, aussenden, weissagen",
                     "das Beweisstück, die Reissuppe, die Preissenkung, aussenden, weissagen"},
        SpellingCase{"wholesaler", "der Grossist", "der Grossist"},
        // Capitals at the start stay capitals; words in capitals stay as they are.
        SpellingCase{"capitals", "Strasse STRASSE strasse GrossBuchstaben", "Straße STRASSE straße GrossBuchstaben"},
        SpellingCase{"nothingToDo", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
