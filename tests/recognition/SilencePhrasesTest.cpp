#include "recognition/SilencePhrases.h"

#include <gtest/gtest.h>

namespace {

struct PhraseCase {
    const char* transcript;
    bool dropped;
};

void PrintTo(const PhraseCase& c, std::ostream* os) { *os << c.transcript; }

class SilencePhraseTable : public ::testing::TestWithParam<PhraseCase> {};

TEST_P(SilencePhraseTable, OnlyAStockPhraseAloneIsDropped)
{
    EXPECT_EQ(isSilencePhrase(QString::fromUtf8(GetParam().transcript)), GetParam().dropped);
}

INSTANTIATE_TEST_SUITE_P(
    Phrases, SilencePhraseTable,
    ::testing::Values(PhraseCase{"Vielen Dank.", true}, PhraseCase{" vielen dank! ", true},
                      PhraseCase{"Untertitel im Auftrag des ZDF, 2017", true},
                      PhraseCase{"Untertitel der Amara.org-Community", true}, PhraseCase{"Thank you.", true},
                      PhraseCase{"Thanks for watching!", true}, PhraseCase{"You", true},
                      PhraseCase{"Vielen Dank für die schnelle Antwort.", false},
                      PhraseCase{"Thank you, the deploy worked.", false},
                      PhraseCase{"Danke.", false}, PhraseCase{"", false}, PhraseCase{"...", false}));

} // namespace
