#include "TempHome.h"
#include "recognition/WhisperEngine.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A real Whisper model cannot be fetched here; this runs only where one is
// given through TALVINKO_REAL_MODEL.
TEST(RealModel, LoadsAndRecognisesSilenceAsNoText)
{
    const QString model = qEnvironmentVariable("TALVINKO_REAL_MODEL");
    if (model.isEmpty())
        GTEST_SKIP() << "SKIPPED: set TALVINKO_REAL_MODEL to a ggml Whisper model file to run this test";
    ASSERT_TRUE(QFile::exists(model)) << qPrintable(model);

    TempHome home;
    WhisperEngine engine;
    ASSERT_FALSE(engine.ensureModelsDirectory().has_value());
    ASSERT_TRUE(QFile::link(model, engine.modelPath(WhisperModel::tiny)));
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    EXPECT_TRUE(engine.isModelLoaded());

    const std::vector<float> silence(2 * 16000, 0.0f);
    const auto text = engine.transcribe(silence, {QStringLiteral("Kubernetes")});
    EXPECT_TRUE(!text.has_value() || text->trimmed().isEmpty()) << qPrintable(*text);
}

} // namespace
