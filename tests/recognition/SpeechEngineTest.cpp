#include "ForgedModels.h"
#include "TempHome.h"
#include "recognition/SpeechEngine.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

constexpr WhisperModel kParakeetModel = WhisperModel::parakeetV3Q8_0;

class SpeechEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(engine.ensureModelsDirectory().has_value());
        ForgedModels::install(ForgedModels::greeting(), engine.modelPath(WhisperModel::tiny));
        ForgedModels::install(ForgedModels::parakeetGreeting(), engine.modelPath(kParakeetModel));
    }

    TempHome home;
    SpeechEngine engine;
};

// One engine object for both kinds of model: the caller never says which
// library runs, and the text is each model's own.
TEST_F(SpeechEngineTest, SwitchesBetweenWhisperAndParakeetAtRunTime)
{
    EXPECT_FALSE(engine.isModelLoaded());
    EXPECT_FALSE(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary).has_value());
    for (int round = 0; round < 2; ++round) {
        ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
        EXPECT_EQ(engine.currentModel(), WhisperModel::tiny);
        EXPECT_TRUE(engine.isModelLoaded());
        EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary), ForgedModels::greetingText);
        ASSERT_FALSE(engine.loadModel(kParakeetModel).has_value());
        EXPECT_EQ(engine.currentModel(), kParakeetModel);
        EXPECT_TRUE(engine.isModelLoaded());
        EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary),
                  ForgedModels::parakeetGreetingSpelled);
    }
}

// A failed load keeps the model that ran before, whichever engine it is in.
TEST_F(SpeechEngineTest, AFailedLoadKeepsThePreviousModelOfEitherEngine)
{
    ForgedModels::install(ForgedModels::parakeetGreeting(), engine.modelPath(WhisperModel::medium));
    ForgedModels::install(ForgedModels::greeting(), engine.modelPath(WhisperModel::parakeetV3Q8_0));
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    // A Parakeet file under a Whisper name, a Whisper file under the Parakeet name.
    for (const WhisperModel wrong : {WhisperModel::medium, kParakeetModel}) {
        const auto error = engine.loadModel(wrong);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->kind, WhisperError::Kind::loadFailed);
        EXPECT_EQ(engine.currentModel(), WhisperModel::tiny);
        EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary), ForgedModels::greetingText);
    }
    ForgedModels::install(ForgedModels::parakeetGreeting(), engine.modelPath(kParakeetModel));
    ASSERT_FALSE(engine.loadModel(kParakeetModel).has_value());
    EXPECT_EQ(engine.loadModel(WhisperModel::base)->kind, WhisperError::Kind::modelNotFound);
    EXPECT_EQ(engine.currentModel(), kParakeetModel);
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary),
              ForgedModels::parakeetGreetingSpelled);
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
            results.push_back(engine.transcribe(ForgedModels::audio(0.5), ForgedModels::vocabulary));
        done = true;
    });
    while (!done) {
        EXPECT_FALSE(engine.loadModel(switches % 2 == 0 ? kParakeetModel : WhisperModel::tiny).has_value());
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
