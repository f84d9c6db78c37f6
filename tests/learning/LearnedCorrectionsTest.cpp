#include "learning/LearnedCorrections.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Every correction searched in full, as the normaliser did before it learned
// to skip corrections by their letters: the results must not differ.
QString applyBySearchingEach(QString text, const QList<Correction>& corrections)
{
    const qsizetype limit = 8 * text.size() + 1024;
    for (const Correction& c : corrections) {
        if (c.wrongText.isEmpty() || !text.contains(c.wrongText, Qt::CaseInsensitive))
            continue;
        const qsizetype growth = c.correctText.size() - c.wrongText.size();
        if (growth > 0 && text.count(c.wrongText, Qt::CaseInsensitive) > (limit - text.size()) / growth)
            continue;
        text.replace(c.wrongText, c.correctText, Qt::CaseInsensitive);
    }
    return text;
}

Correction pair(const QString& wrong, const QString& correct)
{
    Correction c;
    c.wrongText = wrong;
    c.correctText = correct;
    return c;
}

// Letters whose case folding crosses from or into ASCII, or spans two code
// units: the Kelvin sign folds to "k", the long s to "s"; "ß", "İ" and an
// emoji (a surrogate pair) fold to nothing in ASCII.
const QString alphabet = QStringLiteral("aAbBkKsSeE \u212A\u017F\u00DF\u0130i\u00FC\u00DC.\U0001F600");

QString randomText(QRandomGenerator& random, int maxLength)
{
    QString text;
    const int length = int(random.bounded(maxLength + 1));
    while (text.size() < length) {
        const qsizetype at = random.bounded(alphabet.size());
        // Keep surrogate pairs whole, but also let a half of one through.
        if (alphabet.at(at).isHighSurrogate() && random.bounded(4) != 0)
            text += alphabet.mid(at, 2);
        else
            text += alphabet.at(at);
    }
    return text;
}

TEST(LearnedCorrections, giveWhatSearchingEveryCorrectionGives)
{
    QRandomGenerator random(14);
    for (int round = 0; round < 3000; ++round) {
        QList<Correction> corrections;
        const int count = int(random.bounded(1, 6));
        for (int i = 0; i < count; ++i)
            corrections << pair(randomText(random, 3), randomText(random, 4));
        const QString text = randomText(random, 24);
        ASSERT_EQ(LearnedCorrections(corrections).apply(text), applyBySearchingEach(text, corrections))
            << "round " << round;
    }
}

TEST(LearnedCorrections, foldingThatCrossesIntoAsciiStillMatches)
{
    const LearnedCorrections corrections({pair(QStringLiteral("kis"), QStringLiteral("Kiss")),
                                          pair(QStringLiteral("ab"), QStringLiteral("AB"))});
    EXPECT_EQ(corrections.apply(QStringLiteral("\u212Ai\u017F und aB")), QStringLiteral("Kiss und AB"));
}

TEST(LearnedCorrections, aTextLackingTheLettersIsLeftAsItIs)
{
    const LearnedCorrections corrections({pair(QStringLiteral("kubernetis"), QStringLiteral("Kubernetes")),
                                          pair(QStringLiteral("7"), QStringLiteral("sieben"))});
    EXPECT_EQ(corrections.apply(QStringLiteral("kubernetes ist gut")), QStringLiteral("kubernetes ist gut"));
    EXPECT_EQ(corrections.apply(QStringLiteral("KuberNetis 7")), QStringLiteral("Kubernetes sieben"));
}

} // namespace
