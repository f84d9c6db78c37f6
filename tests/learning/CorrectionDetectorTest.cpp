#include "learning/CorrectionDetector.h"

#include "learning/CorrectionDetectorDelegate.h"

#include "fakes/FakePasteboard.h"
#include "ManualTimerSource.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;

namespace {

using Pair = std::pair<QString, QString>;

class RecordingDelegate final : public CorrectionDetectorDelegate {
public:
    void correctionDetected(const QString& wrong, const QString& correct) override { pairs.append({wrong, correct}); }
    void correctionReported(const QString& wrong, const QString& correct) override
    {
        reported.append({wrong, correct});
    }
    QList<Pair> pairs;
    QList<Pair> reported;
};

class CorrectionDetectorTest : public ::testing::Test {
protected:
    CorrectionDetectorTest() { m_detector.setDelegate(m_delegate); }

    ManualTimerSource m_timers;
    FakePasteboard m_pasteboard;
    std::shared_ptr<RecordingDelegate> m_delegate = std::make_shared<RecordingDelegate>();
    CorrectionDetector m_detector{m_pasteboard, m_timers};
};

struct CopyCase {
    const char* name;
    QString injected;
    QString copied;
    QList<Pair> pairs;
    bool stillMonitoring;
};

void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }

// About 10,000 characters of dictation ending in word.
QString longDictation(const QString& lastWord) { return QStringLiteral("wir bauen ").repeated(1000) + lastWord; }

class CorrectionDetectorCopies : public CorrectionDetectorTest, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(CorrectionDetectorCopies, comparesACopyWithTheInjectedText)
{
    const CopyCase& c = GetParam();
    m_detector.startMonitoring(c.injected);
    m_timers.advance(1000ms);
    m_pasteboard.setString(c.copied);
    m_timers.advance(500ms);
    EXPECT_EQ(m_delegate->pairs, c.pairs);
    EXPECT_EQ(m_detector.isMonitoring(), c.stillMonitoring);
}

const CopyCase copyCases[] = {
    {"oneWordFixed", "ich nutze kubernetis", "ich nutze Kubernetes", {{"kubernetis", "Kubernetes"}}, false},
    {"punctuationAdded", "Hallo Welt", "Hallo Welt!", {{"Welt", "Welt!"}}, false},
    {"sameWordCountPairsEveryChangedPosition", "das ist ein kubernetis clustr", "das ist ein Kubernetes Cluster",
     {{"kubernetis", "Kubernetes"}, {"clustr", "Cluster"}}, false},
    {"differentWordCountGivesWholeTexts", "das ist gut", "das ist sehr gut", {{"das ist gut", "das ist sehr gut"}},
     false},
    {"spacingOnlyEndsTheWindowWithoutPairs", "das ist gut", "das  ist gut", {}, false},
    {"dissimilarIsIgnored", "das ist gut", "völlig anderer Inhalt hier", {}, true},
    {"exactCopyIsIgnored", "das ist gut", "das ist gut", {}, true},
    {"emptyCopyIsIgnored", "das ist gut", "", {}, true},
    {"caseOnlyChangeCounts", "kubernetes", "Kubernetes", {{"kubernetes", "Kubernetes"}}, false},
    // "e" + combining acute is one character: distance 1 of 2, similarity
    // 0.5, which is still a correction. Counted in UTF-16 units it would be
    // 2 of 3 and ignored.
    {"combiningAccentIsOneCharacter", "ab", "ae\u0301", {{"ab", "ae\u0301"}}, false},
    {"hugeUnrelatedCopyIsIgnored", "kurz", QString(200000, u'x'), {}, true},
    {"megabyteCopyIsIgnored", "ich nutze kubernetis", QStringLiteral("ich nutze Kubernetes ").repeated(50000), {},
     true},
    {"longNearCopyGivesItsPair", longDictation(QStringLiteral("kubernetis")),
     longDictation(QStringLiteral("Kubernetes")), {{"kubernetis", "Kubernetes"}}, false},
    {"longCopyAtExactlyHalfCounts", QString(1000, u'a'), QString(500, u'a') + QString(500, u'b'),
     {{QString(1000, u'a'), QString(500, u'a') + QString(500, u'b')}}, false},
    {"longCopyJustBelowHalfIsIgnored", QString(1000, u'a'), QString(499, u'a') + QString(501, u'b'), {}, true},
    {"copyTwiceAsLongIsAtMostHalfSimilar", QString(1000, u'a'), QString(2000, u'a'),
     {{QString(1000, u'a'), QString(2000, u'a')}}, false},
    {"copyMoreThanTwiceAsLongIsIgnored", QString(1000, u'a'), QString(2001, u'a'), {}, true},
    // Six characters in 106 UTF-16 units against ten in ten: the text with
    // more units has fewer characters. Distance 5 of 10.
    {"fewerCharactersInMoreUnits", "abcdefghij", QStringLiteral("abcdef") + QString(100, QChar(0x0301)),
     {{"abcdefghij", QStringLiteral("abcdef") + QString(100, QChar(0x0301))}}, false},
};

INSTANTIATE_TEST_SUITE_P(Table, CorrectionDetectorCopies, ::testing::ValuesIn(copyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CorrectionDetectorTest, editDistanceCountsUserPerceivedCharacters)
{
    const std::tuple<QString, QString, int> table[] = {
        {"", "", 0},          {"", "abc", 3},        {"abc", "", 3},       {"kitten", "sitting", 3},
        {"café", "cafe\u0301", 1}, {"e\u0301", "é", 1}, {"👍🏽", "👍", 1}, {"Hallo Welt", "Hallo Welt!", 1},
    };
    for (const auto& [a, b, d] : table)
        EXPECT_EQ(CorrectionDetector::editDistance(a, b), d) << a.toStdString() << " / " << b.toStdString();
    EXPECT_EQ(CorrectionDetector::characterCount(QStringLiteral("cafe\u0301👍🏽")), 5);
}

// The plain two-row distance over single UTF-16 units.
qsizetype plainDistance(const QString& a, const QString& b)
{
    std::vector<qsizetype> previous(size_t(b.size()) + 1);
    std::vector<qsizetype> current(previous.size());
    for (qsizetype j = 0; j <= b.size(); ++j)
        previous[size_t(j)] = j;
    for (qsizetype i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= b.size(); ++j)
            current[size_t(j)] = std::min({previous[size_t(j)] + 1, current[size_t(j - 1)] + 1,
                                           previous[size_t(j - 1)] + (a[i - 1] == b[j - 1] ? 0 : 1)});
        std::swap(previous, current);
    }
    return previous.back();
}

TEST_F(CorrectionDetectorTest, boundedEditDistanceIsExactUpToItsBound)
{
    QRandomGenerator rng(16);
    const auto randomText = [&rng](int maxLength) {
        QString text;
        for (int i = rng.bounded(maxLength + 1); i > 0; --i)
            text += QChar(u'a' + rng.bounded(3));
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        const QString a = randomText(60);
        // Half the time a near copy, so that small distances are common.
        QString b = a;
        if (round % 2 == 0) {
            b = randomText(60);
        } else {
            for (int edits = rng.bounded(4); edits > 0 && !b.isEmpty(); --edits)
                b[rng.bounded(b.size())] = u'z';
            b.insert(rng.bounded(b.size() + 1), QStringLiteral("xy").left(rng.bounded(3)));
        }
        const qsizetype expected = plainDistance(a, b);
        ASSERT_EQ(CorrectionDetector::editDistance(a, b), expected) << qPrintable(a) << " / " << qPrintable(b);
        for (const qsizetype bound : {qsizetype(0), qsizetype(1), qsizetype(3), expected - 1, expected, expected + 1,
                                      qsizetype(16), qsizetype(17), qsizetype(100)}) {
            if (bound < 0)
                continue;
            const qsizetype d = CorrectionDetector::editDistance(a, b, bound);
            if (expected <= bound)
                ASSERT_EQ(d, expected) << qPrintable(a) << " / " << qPrintable(b) << " bound " << bound;
            else
                ASSERT_GT(d, bound) << qPrintable(a) << " / " << qPrintable(b) << " bound " << bound;
        }
    }
}

TEST_F(CorrectionDetectorTest, boundedEditDistanceOfLongTexts)
{
    const QString text = QStringLiteral("wir bauen ").repeated(1000);
    QString near = text;
    near[10] = u'W';
    near.append(u'!');
    EXPECT_EQ(CorrectionDetector::editDistance(text, near, 5000), 2);
    EXPECT_EQ(CorrectionDetector::editDistance(text, near, 2), 2);
    EXPECT_GT(CorrectionDetector::editDistance(text, near, 1), 1);
    EXPECT_GT(CorrectionDetector::editDistance(text, QString(10000, u'x'), 5000), 5000);
    EXPECT_EQ(CorrectionDetector::characterCount(text, 25), 25);
    EXPECT_EQ(CorrectionDetector::characterCount(QStringLiteral("cafe\u0301"), 25), 4);
    // Counting stops early, also inside clusters of several units.
    const QString accents = QStringLiteral("e\u0301").repeated(100);
    const QString flags = QStringLiteral("🇩🇪🇫🇷").repeated(50);
    for (const auto& [text, limit, count] : {std::tuple{accents, 10, 10}, std::tuple{accents, 100, 100},
                                            std::tuple{accents, 101, 100}, std::tuple{flags, 7, 7},
                                            std::tuple{flags, 99, 99}, std::tuple{flags, 1000, 100}})
        EXPECT_EQ(CorrectionDetector::characterCount(text, limit), count) << limit;
}

TEST_F(CorrectionDetectorTest, windowEndsAfterFifteenSeconds)
{
    m_detector.startMonitoring(QStringLiteral("ich nutze kubernetis"));
    EXPECT_EQ(m_detector.injectionTimestamp(), m_timers.now());
    m_timers.advance(14999ms);
    EXPECT_TRUE(m_detector.isMonitoring());
    m_timers.advance(1ms);
    EXPECT_FALSE(m_detector.isMonitoring());
    EXPECT_FALSE(m_detector.injectionTimestamp().has_value());
    EXPECT_EQ(m_timers.activeTimers(), 0);
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes"));
    m_timers.advance(1000ms);
    EXPECT_TRUE(m_delegate->pairs.isEmpty());
}

TEST_F(CorrectionDetectorTest, dissimilarCopyLeavesTheWindowOpenForALaterMatch)
{
    m_detector.startMonitoring(QStringLiteral("ich nutze kubernetis"));
    m_pasteboard.setString(QStringLiteral("etwas ganz anderes"));
    m_timers.advance(500ms);
    m_pasteboard.setImage();
    m_timers.advance(500ms);
    EXPECT_TRUE(m_delegate->pairs.isEmpty());
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes"));
    m_timers.advance(500ms);
    EXPECT_EQ(m_delegate->pairs, QList<Pair>({{"kubernetis", "Kubernetes"}}));
}

TEST_F(CorrectionDetectorTest, imageChangeIsRememberedSoTheTextUnderneathIsNotReread)
{
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes"));
    m_detector.startMonitoring(QStringLiteral("ich nutze kubernetis"));
    m_pasteboard.setImage();
    m_timers.advance(500ms);
    EXPECT_TRUE(m_delegate->pairs.isEmpty());
    EXPECT_TRUE(m_detector.isMonitoring());
}

TEST_F(CorrectionDetectorTest, clipboardContentFromBeforeTheWindowIsNotACorrection)
{
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes"));
    m_detector.startMonitoring(QStringLiteral("ich nutze kubernetis"));
    m_timers.advance(5000ms);
    EXPECT_TRUE(m_delegate->pairs.isEmpty());
}

TEST_F(CorrectionDetectorTest, ownClipboardChangesCanBeIgnored)
{
    // Paste mode: the injector puts the text on the clipboard, pastes, and
    // half a second later puts the previous content back.
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes heute"));
    m_pasteboard.setString(QStringLiteral("ich nutze kubernetis heute"));
    m_detector.startMonitoring(QStringLiteral("ich nutze kubernetis heute"));
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes heute"));
    m_detector.ignoreChangesThrough(m_pasteboard.changeCount());
    m_timers.advance(1000ms);
    EXPECT_TRUE(m_delegate->pairs.isEmpty());
    EXPECT_TRUE(m_detector.isMonitoring());

    // A later copy by the user is still compared.
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes heute!"));
    m_timers.advance(500ms);
    EXPECT_EQ(m_delegate->pairs, QList<Pair>({{"kubernetis", "Kubernetes"}, {"heute", "heute!"}}));
}

TEST_F(CorrectionDetectorTest, restoreThatIsNotMarkedIsComparedLikeACopy)
{
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes"));
    m_detector.startMonitoring(QStringLiteral("ich nutze kubernetis"));
    m_pasteboard.setString(QStringLiteral("ich nutze Kubernetes"));
    m_timers.advance(500ms);
    EXPECT_EQ(m_delegate->pairs, QList<Pair>({{"kubernetis", "Kubernetes"}}));
}

TEST_F(CorrectionDetectorTest, newInjectionStartsAFreshWindow)
{
    m_detector.startMonitoring(QStringLiteral("erster Text"));
    m_timers.advance(10000ms);
    m_detector.startMonitoring(QStringLiteral("zweiter Text"));
    m_timers.advance(10000ms);
    EXPECT_EQ(m_detector.lastInjectedText(), QStringLiteral("zweiter Text"));
    m_pasteboard.setString(QStringLiteral("zweiter Test"));
    m_timers.advance(500ms);
    EXPECT_EQ(m_delegate->pairs, QList<Pair>({{"Text", "Test"}}));
}

TEST_F(CorrectionDetectorTest, reportCorrectionDeliversWholeTextsAndEndsTheWindow)
{
    m_detector.startMonitoring(QStringLiteral("ich nutze kubernetis"));
    m_detector.reportCorrection(QStringLiteral("same"), QStringLiteral("same"));
    EXPECT_TRUE(m_delegate->reported.isEmpty());
    EXPECT_TRUE(m_detector.isMonitoring());

    m_detector.reportCorrection(QStringLiteral("ich nutze kubernetis"), QStringLiteral("Ich nutze Kubernetes."));
    EXPECT_EQ(m_delegate->reported, QList<Pair>({{"ich nutze kubernetis", "Ich nutze Kubernetes."}}));
    EXPECT_TRUE(m_delegate->pairs.isEmpty());
    EXPECT_FALSE(m_detector.isMonitoring());
    EXPECT_EQ(m_timers.activeTimers(), 0);
}

TEST_F(CorrectionDetectorTest, delegateIsHeldWeakly)
{
    m_detector.startMonitoring(QStringLiteral("Hallo Welt"));
    m_delegate.reset();
    m_pasteboard.setString(QStringLiteral("Hallo Welt!"));
    m_timers.advance(500ms);
    EXPECT_FALSE(m_detector.isMonitoring());
}

TEST_F(CorrectionDetectorTest, delegateMayStartTheNextWindowFromTheCallback)
{
    struct Restarting final : CorrectionDetectorDelegate {
        CorrectionDetector* detector = nullptr;
        int calls = 0;
        void correctionDetected(const QString&, const QString& correct) override
        {
            ++calls;
            detector->startMonitoring(correct);
        }
        void correctionReported(const QString&, const QString&) override { }
    };
    auto restarting = std::make_shared<Restarting>();
    restarting->detector = &m_detector;
    m_detector.setDelegate(restarting);
    m_detector.startMonitoring(QStringLiteral("Hallo Welt"));
    m_pasteboard.setString(QStringLiteral("Hallo Welt!"));
    m_timers.advance(500ms);
    EXPECT_EQ(restarting->calls, 1);
    EXPECT_EQ(m_detector.lastInjectedText(), QStringLiteral("Welt!"));
    EXPECT_TRUE(m_detector.isMonitoring());
}

TEST_F(CorrectionDetectorTest, destroyingTheDetectorCancelsItsTimers)
{
    auto detector = std::make_unique<CorrectionDetector>(m_pasteboard, m_timers);
    detector->startMonitoring(QStringLiteral("Hallo Welt"));
    EXPECT_EQ(m_timers.activeTimers(), 2);
    detector.reset();
    EXPECT_EQ(m_timers.activeTimers(), 0);
    m_timers.advance(20000ms);
}

} // namespace
