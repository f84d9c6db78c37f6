#include "ForgedModels.h"
#include "TempHome.h"
#include "recognition/ParakeetEngine.h"
#include "recognition/WhisperEngine.h"

#include <QFile>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr WhisperModel kParakeet = WhisperModel::parakeetV3Q8_0;
// Another row's file name, for a second Parakeet model in the folder.
constexpr WhisperModel kOtherName = WhisperModel::medium;

class ParakeetEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(WhisperEngine(models).ensureModelsDirectory().has_value()); }

    void install(const QString& forged, WhisperModel model) { ForgedModels::install(forged, engine.modelPath(model)); }

    TempHome home;
    QString models = WhisperEngine::defaultModelsDirectory();
    ParakeetEngine engine{models};
};

TEST_F(ParakeetEngineTest, NothingLoadedGivesNoText)
{
    EXPECT_FALSE(engine.isModelLoaded());
    EXPECT_FALSE(engine.currentModel().has_value());
    EXPECT_FALSE(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary).has_value());
    const auto error = engine.loadModel(kParakeet);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, WhisperError::Kind::modelNotFound);
    EXPECT_EQ(error->fileName, QStringLiteral("ggml-parakeet-tdt-0.6b-v3-q8_0.bin"));
}

// The library writes "ss" for "ß"; the engine spells it; the vocabulary
// changes nothing.
TEST_F(ParakeetEngineTest, SaysTheForgedTextWithTheSharpSBack)
{
    install(ForgedModels::parakeetGreeting(), kParakeet);
    EXPECT_TRUE(engine.modelExists(kParakeet));
    ASSERT_FALSE(engine.loadModel(kParakeet).has_value());
    EXPECT_TRUE(engine.isModelLoaded());
    EXPECT_EQ(engine.currentModel(), kParakeet);
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(2.0), ForgedModels::vocabulary),
              ForgedModels::parakeetGreetingSpelled);
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(2.0), {}), ForgedModels::parakeetGreetingSpelled);
}

// Nothing heard is an empty text; a lone marker is no text.
TEST_F(ParakeetEngineTest, EmptyAndMarkerOnlyResults)
{
    install(ForgedModels::parakeetSilent(), kParakeet);
    ASSERT_FALSE(engine.loadModel(kParakeet).has_value());
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary), QString());
    install(ForgedModels::parakeetMarker(), kParakeet);
    ASSERT_FALSE(engine.loadModel(kParakeet).has_value());
    EXPECT_FALSE(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary).has_value());
}

class UnloadableParakeetModelTest : public ParakeetEngineTest, public ::testing::WithParamInterface<const char*> { };

// A file the library rejects, or a Whisper model under the Parakeet name:
// the load fails and the previous model goes on working.
TEST_P(UnloadableParakeetModelTest, IsLoadFailedAndKeepsThePreviousModel)
{
    install(ForgedModels::parakeetGreeting(), kOtherName);
    ASSERT_FALSE(engine.loadModel(kOtherName).has_value());

    const std::string kind = GetParam();
    if (kind == "whisper") {
        install(ForgedModels::greeting(), kParakeet);
    } else {
        QFile file(engine.modelPath(kParakeet));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArrayLiteral("<!DOCTYPE html><html><body>Not Found</body></html>"));
    }
    const auto error = engine.loadModel(kParakeet);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->kind, WhisperError::Kind::loadFailed);
    EXPECT_EQ(engine.currentModel(), kOtherName);
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary),
              ForgedModels::parakeetGreetingSpelled);
}

INSTANTIATE_TEST_SUITE_P(Files, UnloadableParakeetModelTest, ::testing::Values("html", "whisper"),
                         [](const auto& info) { return std::string(info.param); });

TEST_F(ParakeetEngineTest, UnloadingLetsTheModelGo)
{
    install(ForgedModels::parakeetGreeting(), kParakeet);
    ASSERT_FALSE(engine.loadModel(kParakeet).has_value());
    engine.unloadModel();
    EXPECT_FALSE(engine.isModelLoaded());
    EXPECT_FALSE(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary).has_value());
}

// Loads on this thread while another keeps recognising: every result is one
// model's whole text and no context dies under a running recognition.
TEST_F(ParakeetEngineTest, ModelSwapDuringRecognitionNeitherCrashesNorTears)
{
    install(ForgedModels::parakeetGreeting(), kParakeet);
    install(ForgedModels::parakeetDeploy(), kOtherName);
    ASSERT_FALSE(engine.loadModel(kParakeet).has_value());
    // The recogniser goes on until it has seen both several results and several loads.
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::vector<std::optional<QString>> results;
    std::thread recogniser([&] {
        while (results.size() < 6 || swaps < 4)
            results.push_back(engine.transcribe(ForgedModels::audio(1.0), ForgedModels::vocabulary));
        done = true;
    });
    while (!done) {
        EXPECT_FALSE(engine.loadModel(swaps % 2 == 0 ? kOtherName : kParakeet).has_value());
        ++swaps;
    }
    recogniser.join();
    ASSERT_GE(results.size(), 6u);
    for (const auto& result : results) {
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(*result == ForgedModels::parakeetGreetingSpelled || *result == ForgedModels::deployText)
            << qPrintable(*result);
    }
}

} // namespace
