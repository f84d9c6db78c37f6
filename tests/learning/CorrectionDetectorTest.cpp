#include "learning/CorrectionDetector.h"

#include "learning/CorrectionDetectorDelegate.h"

#include "fakes/FakePasteboard.h"
#include "ManualTimerSource.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace std::chrono_literals;

namespace {

using Pair = std::pair<QString, QString>;

class RecordingDelegate final : public CorrectionDetectorDelegate {
public:
    void correctionDetected(const QString& wrong, const QString& correct) override { pairs.append({wrong, correct}); }
    QList<Pair> pairs;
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
    EXPECT_TRUE(m_delegate->pairs.isEmpty());
    EXPECT_TRUE(m_detector.isMonitoring());

    m_detector.reportCorrection(QStringLiteral("ich nutze kubernetis"), QStringLiteral("Ich nutze Kubernetes."));
    EXPECT_EQ(m_delegate->pairs, QList<Pair>({{"ich nutze kubernetis", "Ich nutze Kubernetes."}}));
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
