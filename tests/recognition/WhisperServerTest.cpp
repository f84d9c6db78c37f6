#include "ForgedModels.h"
#include "TempHome.h"
#include "WhisperServerProcess.h"
#include "recognition/RoutedRecognizer.h"
#include "recognition/SpeechEngine.h"

#include <gtest/gtest.h>

namespace {

class WhisperServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(local->ensureModelsDirectory().has_value());
        ForgedModels::install(ForgedModels::deploy(), local->modelPath(WhisperModel::tiny));
    }

    TempHome home;
    std::shared_ptr<SpeechEngine> local = std::make_shared<SpeechEngine>();
};

// A dictation recognised by the real server; once the server is gone, the
// next one is recognised by the local model, and the tray is told.
TEST_F(WhisperServerTest, DictationThroughTheServerThenLocallyWhenItIsGone)
{
    WhisperServerProcess server(QStringLiteral(TALVINKO_WHISPER_SERVER), ForgedModels::greeting());
    ASSERT_TRUE(server.waitUntilListening()) << server.output().constData();
    ASSERT_FALSE(local->loadModel(WhisperModel::tiny).has_value());

    RoutedRecognizer recognizer(local);
    QStringList notices;
    recognizer.setNoticeHandler([&notices](const QString& notice) { notices << notice; });
    recognizer.setServer({.enabled = true,
                          .address = server.address(),
                          .protocol = RecognitionServerProtocol::whisperCpp,
                          .model = {},
                          .certificateFile = {}},
                         {});

    EXPECT_EQ(recognizer.transcribe(ForgedModels::audio(2.0), ForgedModels::vocabulary),
              ForgedModels::greetingText);
    EXPECT_TRUE(notices.isEmpty());

    server.stop();
    EXPECT_EQ(recognizer.transcribe(ForgedModels::audio(2.0), ForgedModels::vocabulary), ForgedModels::deployText);
    EXPECT_EQ(notices, QStringList{RoutedRecognizer::fallbackNotice()});
}

// Without a local model, the server alone recognises.
TEST_F(WhisperServerTest, ServerWithoutALocalModel)
{
    WhisperServerProcess server(QStringLiteral(TALVINKO_WHISPER_SERVER), ForgedModels::greeting());
    ASSERT_TRUE(server.waitUntilListening()) << server.output().constData();
    RoutedRecognizer recognizer(local);
    recognizer.setServer({.enabled = true,
                          .address = server.address(),
                          .protocol = RecognitionServerProtocol::whisperCpp,
                          .model = {},
                          .certificateFile = {}},
                         {});
    EXPECT_FALSE(local->isModelLoaded());
    EXPECT_TRUE(recognizer.isModelLoaded());
    const std::optional<QString> text = recognizer.transcribe(ForgedModels::audio(1.0), {});
    ASSERT_TRUE(text);
    EXPECT_EQ(text->trimmed(), ForgedModels::greetingText);
}

} // namespace
