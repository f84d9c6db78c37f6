#include "SpeechWav.h"
#include "audio/SileroVADBridge.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <random>

namespace {

QString modelPath()
{
    return QStringLiteral(TALVINKO_SILERO_MODEL_PATH);
}

// Collects the log lines written while it lives.
class LogCapture {
public:
    LogCapture()
    {
        lines().clear();
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            lines() << message;
        });
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    static QStringList& lines()
    {
        static QStringList captured;
        return captured;
    }

private:
    QtMessageHandler m_previous;
};

std::vector<float> probabilities(SileroVADBridge& bridge, const std::vector<float>& samples)
{
    std::vector<float> out;
    for (std::size_t at = 0; at + 512 <= samples.size(); at += 512)
        out.push_back(bridge.speechProbabilityForSamples(samples.data() + at, 512));
    return out;
}

float mean(const std::vector<float>& values)
{
    double sum = 0.0;
    for (float v : values)
        sum += v;
    return values.empty() ? 0.0f : static_cast<float>(sum / static_cast<double>(values.size()));
}

TEST(SileroVADBridge, SpeechScoresClearlyAboveSilenceAndNoise)
{
    QTemporaryDir dir;
    const std::optional<SpeechWav> wav = SpeechWav::make(dir.filePath("speech.wav"),
                                                         "Hallo Welt, wir deployen heute nach Kubernetes.");
    ASSERT_TRUE(wav) << "espeak-ng failed";
    const std::vector<float> speech = wav->at16kHz();

    auto bridge = SileroVADBridge::create(modelPath());
    ASSERT_TRUE(bridge);
    const std::vector<float> speechProbabilities = probabilities(*bridge, speech);

    bridge->resetState();
    const std::vector<float> silenceProbabilities = probabilities(*bridge, std::vector<float>(32000, 0.0f));

    bridge->resetState();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-0.1f, 0.1f);
    std::vector<float> noise(32000);
    for (float& s : noise)
        s = uniform(random);
    const std::vector<float> noiseProbabilities = probabilities(*bridge, noise);

    std::vector<float> sorted = speechProbabilities;
    std::sort(sorted.begin(), sorted.end());
    const float speechMedian = sorted[sorted.size() / 2];
    const float silenceMax = *std::max_element(silenceProbabilities.begin(), silenceProbabilities.end());
    const float noiseMax = *std::max_element(noiseProbabilities.begin(), noiseProbabilities.end());
    std::cout << "speech median " << speechMedian << ", mean " << mean(speechProbabilities) << "; silence max "
              << silenceMax << "; noise max " << noiseMax << ", mean " << mean(noiseProbabilities) << "\n";
    EXPECT_GT(speechMedian, 0.5f);
    EXPECT_LT(silenceMax, 0.1f);
    EXPECT_LT(noiseMax, 0.3f);
    EXPECT_GT(mean(speechProbabilities), 3.0f * std::max(mean(silenceProbabilities), mean(noiseProbabilities)));
}

TEST(SileroVADBridge, ResetStateGivesTheAnswersOfAFreshBridge)
{
    std::vector<float> window(512);
    for (std::size_t i = 0; i < window.size(); ++i)
        window[i] = 0.2f * static_cast<float>(std::sin(static_cast<double>(i) * 0.3));
    auto fresh = SileroVADBridge::create(modelPath());
    auto used = SileroVADBridge::create(modelPath());
    ASSERT_TRUE(fresh && used);
    for (int i = 0; i < 5; ++i)
        used->speechProbabilityForSamples(window.data(), 512);
    const float before = used->speechProbabilityForSamples(window.data(), 512);
    used->resetState();
    const float first = fresh->speechProbabilityForSamples(window.data(), 512);
    EXPECT_EQ(used->speechProbabilityForSamples(window.data(), 512), first);
    EXPECT_NE(before, first) << "the state made no difference";
}

TEST(SileroVADBridge, EmptyInputIsZeroWithoutRunningTheModel)
{
    auto bridge = SileroVADBridge::create(modelPath());
    ASSERT_TRUE(bridge);
    const float sample = 0.5f;
    LogCapture log;
    EXPECT_EQ(bridge->speechProbabilityForSamples(&sample, 0), 0.0f);
    EXPECT_EQ(bridge->speechProbabilityForSamples(&sample, -5), 0.0f);
    EXPECT_EQ(bridge->speechProbabilityForSamples(nullptr, 512), 0.0f);
    for (int i = 0; i < 30; ++i)
        bridge->speechProbabilityForSamples(nullptr, 512);
    EXPECT_TRUE(LogCapture::lines().isEmpty()) << "counted as inferences";
}

TEST(SileroVADBridge, EveryTenthInferenceOfTheProcessIsLogged)
{
    auto one = SileroVADBridge::create(modelPath());
    auto other = SileroVADBridge::create(modelPath());
    ASSERT_TRUE(one && other);
    const std::vector<float> window(512, 0.0f);
    LogCapture log;
    for (int i = 0; i < 10; ++i) {
        one->speechProbabilityForSamples(window.data(), 512);
        other->speechProbabilityForSamples(window.data(), 512);
    }
    ASSERT_EQ(LogCapture::lines().size(), 2) << LogCapture::lines().join('\n').toStdString();
    for (const QString& line : LogCapture::lines())
        EXPECT_TRUE(QRegularExpression("^SileroVAD: prob=\\d\\.\\d{4}$").match(line).hasMatch()) << line.toStdString();
}

struct BadModelCase {
    const char* name;
    QByteArray content; // empty: no file at all
};

class SileroBadModel : public ::testing::TestWithParam<BadModelCase> {};

TEST_P(SileroBadModel, GivesNoBridgeAndSaysWhy)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("model.onnx");
    if (!GetParam().content.isEmpty()) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(GetParam().content);
    }
    LogCapture log;
    EXPECT_FALSE(SileroVADBridge::create(path));
    ASSERT_EQ(LogCapture::lines().size(), 1) << LogCapture::lines().join('\n').toStdString();
    EXPECT_TRUE(LogCapture::lines()[0].startsWith("SileroVAD: Failed to create session: "))
        << LogCapture::lines()[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Files, SileroBadModel,
                         ::testing::Values(BadModelCase{"Missing", {}}, BadModelCase{"NotAModel", "not an onnx model"}),
                         [](const ::testing::TestParamInfo<BadModelCase>& info) { return info.param.name; });

} // namespace
