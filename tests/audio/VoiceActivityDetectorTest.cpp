#include "audio/NeuralVAD.h"
#include "audio/VoiceActivityDelegate.h"
#include "audio/VoiceActivityDetector.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

namespace {

class SegmentRecorder final : public VoiceActivityDelegate {
public:
    void didDetectSpeechSegment(std::vector<float> samples) override { segments.push_back(std::move(samples)); }
    std::vector<std::vector<float>> segments;
};

// Answers from a script, one probability per window, and remembers the
// windows it was shown.
class ScriptedVAD final : public NeuralVAD {
public:
    struct Log {
        std::deque<float> script;
        std::vector<std::vector<float>> windows;
        int resets = 0;
    };
    explicit ScriptedVAD(std::shared_ptr<Log> log) : m_log(std::move(log)) {}

    float speechProbabilityForSamples(const float* samples, std::int32_t length) override
    {
        m_log->windows.emplace_back(samples, samples + length);
        if (m_log->script.empty())
            return 0.0f;
        const float p = m_log->script.front();
        m_log->script.pop_front();
        return p;
    }
    void resetState() override { ++m_log->resets; }

private:
    std::shared_ptr<Log> m_log;
};

class DetectorTest : public ::testing::Test {
protected:
    void useNeural()
    {
        log = std::make_shared<ScriptedVAD::Log>();
        detector = std::make_unique<VoiceActivityDetector>(std::make_unique<ScriptedVAD>(log));
        detector->setDelegate(recorder);
        detector->applySensitivity(0.5f);
    }
    void useEnergy()
    {
        detector = std::make_unique<VoiceActivityDetector>();
        detector->setDelegate(recorder);
        detector->applySensitivity(0.5f);
    }
    void script(int windows, float probability)
    {
        for (int i = 0; i < windows; ++i)
            log->script.push_back(probability);
    }
    // Runs `windows` windows whose samples all hold `value`.
    void feedWindows(int windows, float value)
    {
        detector->process(std::vector<float>(static_cast<std::size_t>(windows) * 512, value));
    }
    void deliverPosted() { QCoreApplication::processEvents(); }

    std::shared_ptr<SegmentRecorder> recorder = std::make_shared<SegmentRecorder>();
    std::shared_ptr<ScriptedVAD::Log> log;
    std::unique_ptr<VoiceActivityDetector> detector;
};

TEST_F(DetectorTest, ProcessRunsWholeWindowsAndKeepsTheRest)
{
    useNeural();
    std::vector<float> first(1000);
    for (std::size_t i = 0; i < first.size(); ++i)
        first[i] = static_cast<float>(i);
    detector->process(first);
    ASSERT_EQ(log->windows.size(), 1u);
    EXPECT_EQ(log->windows[0], std::vector<float>(first.begin(), first.begin() + 512));

    detector->process(std::vector<float>(24, -1.0f));
    ASSERT_EQ(log->windows.size(), 2u);
    std::vector<float> second(first.begin() + 512, first.end());
    second.resize(512, -1.0f);
    EXPECT_EQ(log->windows[1], second);
}

TEST_F(DetectorTest, FlushPadsTheLastWindowWithZeros)
{
    useNeural();
    detector->process(std::vector<float>(1000, 0.25f));
    detector->flush();
    ASSERT_EQ(log->windows.size(), 2u);
    std::vector<float> expected(488, 0.25f);
    expected.resize(512, 0.0f);
    EXPECT_EQ(log->windows[1], expected);
}

struct LengthCase {
    std::size_t recorded;
    std::size_t segment; // 0: no segment
};

class EnergyRecording : public DetectorTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(EnergyRecording, WholeRecordingBecomesOneSegmentAtFlush)
{
    useEnergy();
    const LengthCase c = GetParam();
    // Quiet noise: with the energy formula every window counts as speech.
    std::vector<float> samples(c.recorded);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % 2 ? 0.001f : -0.001f);
    for (std::size_t at = 0; at < samples.size(); at += 1365)
        detector->process(samples.data() + at, std::min<std::size_t>(1365, samples.size() - at));
    deliverPosted();
    EXPECT_TRUE(recorder->segments.empty());

    detector->flush();
    EXPECT_TRUE(recorder->segments.empty()) << "delivered inside flush";
    deliverPosted();
    if (c.segment == 0) {
        EXPECT_TRUE(recorder->segments.empty());
        return;
    }
    ASSERT_EQ(recorder->segments.size(), 1u);
    std::vector<float> expected = samples;
    expected.resize(c.segment, 0.0f);
    EXPECT_EQ(recorder->segments[0], expected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, EnergyRecording,
                         ::testing::Values(LengthCase{0, 0}, LengthCase{511, 0}, LengthCase{2560, 0},
                                           LengthCase{2561, 3072}, LengthCase{3072, 3072},
                                           LengthCase{16000, 16384}));

TEST_F(DetectorTest, EnergyFormulaCountsSilenceAsSpeech)
{
    useEnergy();
    EXPECT_FLOAT_EQ(detector->speechThreshold(), 0.025f);
    const std::vector<float> zeros(512, 0.0f);
    const float p = detector->speechProbability(zeros.data(), 512);
    // 1 / (1 + e^(4 x threshold))
    EXPECT_NEAR(p, 1.0 / (1.0 + std::exp(0.1)), 1e-6);
    EXPECT_GE(p, detector->speechThreshold());

    // The logistic curve is centred at an rms of threshold x 0.04 = 0.001.
    const std::vector<float> atCentre(512, 0.001f);
    EXPECT_NEAR(detector->speechProbability(atCentre.data(), 512), 0.5, 1e-4);
    const std::vector<float> loud(512, 0.1f);
    EXPECT_NEAR(detector->speechProbability(loud.data(), 512), 1.0, 1e-4);
}

TEST_F(DetectorTest, HigherSensitivityLowersTheThreshold)
{
    useNeural();
    EXPECT_FLOAT_EQ(detector->speechThreshold(), 0.5f);
    detector->applySensitivity(0.35f);
    EXPECT_FLOAT_EQ(detector->speechThreshold(), 0.65f);
    detector->applySensitivity(0.9f);
    EXPECT_FLOAT_EQ(detector->speechThreshold(), 0.1f);

    useEnergy();
    detector->applySensitivity(0.9f);
    EXPECT_FLOAT_EQ(detector->speechThreshold(), 0.1f * 0.05f);
}

TEST_F(DetectorTest, NotANumberCountsAsSilence)
{
    useNeural();
    script(10, std::numeric_limits<float>::quiet_NaN());
    feedWindows(10, 0.1f);
    EXPECT_FALSE(detector->isSpeaking());

    useEnergy();
    feedWindows(10, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(detector->isSpeaking());
    detector->flush();
    deliverPosted();
    EXPECT_TRUE(recorder->segments.empty());
}

TEST_F(DetectorTest, TwentyFiveSilentWindowsCloseTheSegment)
{
    useNeural();
    script(2, 0.1f);  // leading silence is not kept
    script(10, 0.9f);
    script(24, 0.1f);
    feedWindows(2, 0.0f);
    feedWindows(10, 1.0f);
    feedWindows(24, 2.0f);
    deliverPosted();
    EXPECT_TRUE(recorder->segments.empty());
    EXPECT_TRUE(detector->isSpeaking());

    script(1, 0.1f);
    feedWindows(1, 2.0f);
    EXPECT_FALSE(detector->isSpeaking());
    deliverPosted();
    ASSERT_EQ(recorder->segments.size(), 1u);
    std::vector<float> expected(10 * 512, 1.0f);
    expected.resize(35 * 512, 2.0f);
    EXPECT_EQ(recorder->segments[0], expected);
}

TEST_F(DetectorTest, SilenceBetweenSpeechKeepsTheSegmentOpen)
{
    useNeural();
    script(6, 0.9f);
    script(24, 0.1f);
    script(1, 0.9f);
    script(25, 0.1f);
    feedWindows(56, 1.0f);
    deliverPosted();
    ASSERT_EQ(recorder->segments.size(), 1u);
    EXPECT_EQ(recorder->segments[0].size(), 56u * 512);
}

TEST_F(DetectorTest, TooLittleSpeechIsDiscarded)
{
    useNeural();
    script(5, 0.9f);
    script(25, 0.1f);
    feedWindows(30, 1.0f);
    EXPECT_FALSE(detector->isSpeaking());
    script(5, 0.9f);
    feedWindows(5, 1.0f);
    detector->flush();
    deliverPosted();
    EXPECT_TRUE(recorder->segments.empty());
}

TEST_F(DetectorTest, DurationsBelowOneWindowMeanOneWindow)
{
    useNeural();
    detector->setSilenceDurationMs(10);
    detector->setMinimumSpeechDurationMs(0);
    script(1, 0.9f);
    script(1, 0.1f);
    feedWindows(2, 1.0f);
    deliverPosted();
    ASSERT_EQ(recorder->segments.size(), 1u);
    EXPECT_EQ(recorder->segments[0].size(), 1024u);
}

TEST_F(DetectorTest, ResetDiscardsTheOpenSegmentAndTheModelState)
{
    useNeural();
    script(10, 0.9f);
    feedWindows(10, 1.0f);
    detector->process(std::vector<float>(100, 1.0f));
    EXPECT_TRUE(detector->isSpeaking());
    detector->reset();
    EXPECT_EQ(log->resets, 1);
    EXPECT_FALSE(detector->isSpeaking());
    const std::size_t windowsBefore = log->windows.size();
    detector->flush();
    deliverPosted();
    EXPECT_TRUE(recorder->segments.empty());
    EXPECT_EQ(log->windows.size(), windowsBefore) << "pending samples survived the reset";
}

TEST_F(DetectorTest, ASegmentForAVanishedDelegateIsDropped)
{
    useEnergy();
    feedWindows(10, 0.0f);
    detector->flush();
    recorder.reset();
    deliverPosted();
    feedWindows(10, 0.0f);
    detector->flush();
    deliverPosted();
    EXPECT_FALSE(detector->isSpeaking());
}

TEST(VoiceActivityDetectorLog, AnnouncesTheEnergyFormula)
{
    static QStringList lines;
    lines.clear();
    const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
        lines << QString::fromLatin1(context.category) + QLatin1Char(' ') + message;
    });
    const VoiceActivityDetector detector;
    qInstallMessageHandler(previous);
    EXPECT_EQ(lines, QStringList{QStringLiteral("com.talvinko.app.VAD [VAD] Using energy-based VAD")});
}

} // namespace
