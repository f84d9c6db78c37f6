#include "ForgedModels.h"
#include "TempHome.h"
#include "recognition/SpeechEngine.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr int kSampleRate = 16000;
constexpr WhisperModel kParakeet = WhisperModel::parakeetV3Q8_0;

std::vector<float> audio(double seconds)
{
    std::vector<float> samples(static_cast<std::size_t>(seconds * kSampleRate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.1f * static_cast<float>((i % 64) < 32 ? 1 : -1);
    return samples;
}

const QStringList kVocabulary{QStringLiteral("Kubernetes"), QStringLiteral("Docker")};

class SpeechEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(engine.ensureModelsDirectory().has_value());
        ForgedModels::install(ForgedModels::greeting(), engine.modelPath(WhisperModel::tiny));
        ForgedModels::install(ForgedModels::parakeetGreeting(), engine.modelPath(kParakeet));
    }

    TempHome home;
    SpeechEngine engine;
};

// One engine object for both kinds of model: the caller never says which
// library runs, and the text is each model's own.
TEST_F(SpeechEngineTest, SwitchesBetweenWhisperAndParakeetAtRunTime)
{
    EXPECT_FALSE(engine.isModelLoaded());
    EXPECT_FALSE(engine.transcribe(audio(1.0), kVocabulary).has_value());
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
        EXPECT_EQ(engine.currentModel(), WhisperModel::tiny);
        EXPECT_TRUE(engine.isModelLoaded());
        EXPECT_EQ(engine.transcribe(audio(1.0), kVocabulary), ForgedModels::greetingText);
        ASSERT_FALSE(engine.loadModel(kParakeet).has_value());
        EXPECT_EQ(engine.currentModel(), kParakeet);
        EXPECT_TRUE(engine.isModelLoaded());
        EXPECT_EQ(engine.transcribe(audio(1.0), kVocabulary), ForgedModels::parakeetGreetingSpelled);
    }
}

// A failed load keeps the model that ran before, whichever engine it is in.
TEST_F(SpeechEngineTest, AFailedLoadKeepsThePreviousModelOfEitherEngine)
{
    ForgedModels::install(ForgedModels::parakeetGreeting(), engine.modelPath(WhisperModel::medium));
    ForgedModels::install(ForgedModels::greeting(), engine.modelPath(WhisperModel::parakeetV3Q8_0));
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    // A Parakeet file under a Whisper name, a Whisper file under the Parakeet name.
    for (const WhisperModel wrong : {WhisperModel::medium, kParakeet}) {
        const auto error = engine.loadModel(wrong);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, WhisperError::Kind::loadFailed);
        EXPECT_EQ(engine.currentModel(), WhisperModel::tiny);
        EXPECT_EQ(engine.transcribe(audio(1.0), kVocabulary), ForgedModels::greetingText);
    }
    ForgedModels::install(ForgedModels::parakeetGreeting(), engine.modelPath(kParakeet));
    ASSERT_FALSE(engine.loadModel(kParakeet).has_value());
    EXPECT_EQ(engine.loadModel(WhisperModel::base)->kind, WhisperError::Kind::modelNotFound);
    EXPECT_EQ(engine.currentModel(), kParakeet);
    EXPECT_EQ(engine.transcribe(audio(1.0), kVocabulary), ForgedModels::parakeetGreetingSpelled);
}

// The model moves between the engines while dictations are recognised: none
// is lost, none is torn, none crashes.
TEST_F(SpeechEngineTest, SwitchingEnginesDuringRecognitionLosesNoDictation)
{
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    std::atomic<bool> done{false};
    std::atomic<int> switches{0};
    std::vector<std::optional<QString>> results;
    std::thread recogniser([&] {
        while (results.size() < 6 || switches < 4)
            results.push_back(engine.transcribe(audio(0.5), kVocabulary));
        done = true;
    });
    while (!done) {
        EXPECT_FALSE(engine.loadModel(switches % 2 == 0 ? kParakeet : WhisperModel::tiny).has_value());
        ++switches;
    }
    recogniser.join();
    ASSERT_GE(results.size(), 6u);
    for (const auto& result : results) {
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(*result == ForgedModels::greetingText || *result == ForgedModels::parakeetGreetingSpelled)
            << qPrintable(*result);
    }
}

} // namespace
