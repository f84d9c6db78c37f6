#include "ForgedModels.h"
#include "TempHome.h"
#include "recognition/WhisperBridge.h"
#include "recognition/WhisperEngine.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

const QStringList kVocabulary{QStringLiteral("Kubernetes"), QStringLiteral("Docker"), QStringLiteral("Grafana")};

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(contents), contents.size());
}

class WhisperEngineTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(engine.ensureModelsDirectory().has_value()); }

    void install(const QString& forged, WhisperModel model)
    {
        ForgedModels::install(forged, engine.modelPath(model));
    }

    TempHome home;
    WhisperEngine engine;
};

TEST_F(WhisperEngineTest, ModelsFolderIsTalvinkoModelsInTheDataHome)
{
    EXPECT_EQ(engine.modelsDirectory(), home.dataHome() + QStringLiteral("/Talvinko/Models"));
    EXPECT_EQ(engine.modelPath(WhisperModel::largeTurbo),
              home.dataHome() + QStringLiteral("/Talvinko/Models/ggml-large-v3-turbo.bin"));
}

TEST_F(WhisperEngineTest, EnsureModelsDirectoryReportsAFolderThatCannotBeMade)
{
    writeFile(home.path() + QStringLiteral("/blocker"), "a file, not a folder");
    const WhisperEngine blocked(home.path() + QStringLiteral("/blocker/Models"));
    const auto error = blocked.ensureModelsDirectory();
    ASSERT_TRUE(error.has_value());
    EXPECT_TRUE(error->contains(QStringLiteral("blocker/Models")));
}

TEST_F(WhisperEngineTest, TranscribeBeforeAnyLoadGivesNoText)
{
    EXPECT_FALSE(engine.isModelLoaded());
    EXPECT_FALSE(engine.currentModel().has_value());
    EXPECT_FALSE(engine.transcribe(ForgedModels::audio(1.0), kVocabulary).has_value());
}

TEST_F(WhisperEngineTest, MissingFileIsModelNotFound)
{
    const auto error = engine.loadModel(WhisperModel::medium);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, (WhisperError{WhisperError::Kind::modelNotFound, QStringLiteral("ggml-medium.bin")}));
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("Modelldatei nicht gefunden: ggml-medium.bin"));
    EXPECT_FALSE(engine.modelExists(WhisperModel::medium));
}

class UnloadableFileTest : public WhisperEngineTest, public ::testing::WithParamInterface<const char*> {
};

// The contents of a file named like a model that the library rejects.
QByteArray unloadableContents(const std::string& kind)
{
    if (kind == "empty")
        return {};
    if (kind == "html")
        return QByteArrayLiteral("<!DOCTYPE html><html><body>Not Found</body></html>");
    QFile forged(ForgedModels::greeting());
    EXPECT_TRUE(forged.open(QIODevice::ReadOnly));
    const QByteArray whole = forged.readAll();
    return whole.left(whole.size() / 2);
}

TEST_P(UnloadableFileTest, IsLoadFailedAndKeepsThePreviousModelUsable)
{
    install(ForgedModels::greeting(), WhisperModel::tiny);
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());

    writeFile(engine.modelPath(WhisperModel::medium), unloadableContents(GetParam()));
    EXPECT_TRUE(engine.modelExists(WhisperModel::medium));
    const auto error = engine.loadModel(WhisperModel::medium);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(*error, (WhisperError{WhisperError::Kind::loadFailed, QStringLiteral("ggml-medium.bin")}));
    EXPECT_EQ(error->localizedDescription(), QStringLiteral("Modell konnte nicht geladen werden: ggml-medium.bin"));

    EXPECT_TRUE(engine.isModelLoaded());
    EXPECT_EQ(engine.currentModel(), WhisperModel::tiny);
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), kVocabulary), ForgedModels::greetingText);
}

INSTANTIATE_TEST_SUITE_P(Files, UnloadableFileTest, ::testing::Values("empty", "html", "truncated"),
                         [](const auto& info) { return std::string(info.param); });

class SegmentLengthTest : public WhisperEngineTest, public ::testing::WithParamInterface<double> {
};

// Short segments are zero-extended to one second; longer ones pass as they are.
TEST_P(SegmentLengthTest, ForgedModelSaysItsText)
{
    install(ForgedModels::greeting(), WhisperModel::tiny);
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    EXPECT_TRUE(engine.isModelLoaded());
    EXPECT_EQ(engine.currentModel(), WhisperModel::tiny);
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(GetParam()), kVocabulary), ForgedModels::greetingText);
}

INSTANTIATE_TEST_SUITE_P(Seconds, SegmentLengthTest, ::testing::Values(0.5, 1.0, 2.5), [](const auto& info) {
    return std::to_string(static_cast<int>(info.param * 1000)) + "ms";
});

TEST_F(WhisperEngineTest, EmptyVocabularyStillRecognises)
{
    install(ForgedModels::greeting(), WhisperModel::tiny);
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), {}), ForgedModels::greetingText);
}

TEST_F(WhisperEngineTest, AResultThatIsOnlyABlankMarkerGivesNoText)
{
    install(ForgedModels::blank(), WhisperModel::medium);
    ASSERT_FALSE(engine.loadModel(WhisperModel::medium).has_value());
    EXPECT_FALSE(engine.transcribe(ForgedModels::audio(1.0), kVocabulary).has_value());
}

TEST_F(WhisperEngineTest, LoadingAnotherModelReplacesTheLoadedOne)
{
    install(ForgedModels::greeting(), WhisperModel::tiny);
    install(ForgedModels::deploy(), WhisperModel::largeTurbo);
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    ASSERT_FALSE(engine.loadModel(WhisperModel::largeTurbo).has_value());
    EXPECT_EQ(engine.currentModel(), WhisperModel::largeTurbo);
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), kVocabulary), ForgedModels::deployText);
}

TEST_F(WhisperEngineTest, ModelExistsForAnyFileOfTheRightName)
{
    EXPECT_FALSE(engine.modelExists(WhisperModel::largeTurbo));
    writeFile(engine.modelPath(WhisperModel::largeTurbo), "not a model");
    EXPECT_TRUE(engine.modelExists(WhisperModel::largeTurbo));
}

// Two dictations in quick succession: both are recognised, one after the other.
TEST_F(WhisperEngineTest, ConcurrentRecognitionsBothComplete)
{
    install(ForgedModels::greeting(), WhisperModel::tiny);
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    std::optional<QString> first;
    std::optional<QString> second;
    std::thread a([&] { first = engine.transcribe(ForgedModels::audio(1.0), kVocabulary); });
    std::thread b([&] { second = engine.transcribe(ForgedModels::audio(0.5), kVocabulary); });
    a.join();
    b.join();
    EXPECT_EQ(first, ForgedModels::greetingText);
    EXPECT_EQ(second, ForgedModels::greetingText);
}

// The main thread swaps models while a background thread keeps recognising:
// every result is one model's whole text, and no context dies under a
// running recognition.
TEST_F(WhisperEngineTest, ModelSwapDuringRecognitionNeitherCrashesNorTears)
{
    install(ForgedModels::greeting(), WhisperModel::tiny);
    install(ForgedModels::deploy(), WhisperModel::medium);
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());

    std::atomic<bool> done{false};
    std::vector<std::optional<QString>> results;
    std::thread recogniser([&] {
        for (int i = 0; i < 4; ++i)
            results.push_back(engine.transcribe(ForgedModels::audio(0.5), kVocabulary));
        done = true;
    });
    int swaps = 0;
    while (!done) {
        const WhisperModel next = swaps % 2 == 0 ? WhisperModel::medium : WhisperModel::tiny;
        ASSERT_FALSE(engine.loadModel(next).has_value());
        ++swaps;
    }
    recogniser.join();

    EXPECT_GE(swaps, 2);
    ASSERT_EQ(results.size(), 4u);
    for (const auto& result : results) {
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(*result == ForgedModels::greetingText || *result == ForgedModels::deployText)
            << qPrintable(*result);
    }
}

struct FilterCase {
    const char* raw;
    bool kept;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << '"' << QString::fromUtf8(c.raw).replace(QLatin1Char('\n'), QStringLiteral("\\n")).toStdString() << '"'
        << (c.kept ? " kept" : " dropped");
}

class FilterResultTest : public ::testing::TestWithParam<FilterCase> {
};

TEST_P(FilterResultTest, DropsBlankAndNoiseMarkers)
{
    const QString raw = QString::fromUtf8(GetParam().raw);
    const auto filtered = WhisperEngine::filterResult(raw);
    if (GetParam().kept)
        EXPECT_EQ(filtered, raw);
    else
        EXPECT_FALSE(filtered.has_value()) << qPrintable(raw);
}

INSTANTIATE_TEST_SUITE_P(
    Results, FilterResultTest,
    ::testing::Values(FilterCase{"[BLANK_AUDIO]", false}, FilterCase{"  [BLANK_AUDIO] \n", false},
                      FilterCase{"[blank_audio]", false}, FilterCase{"(blank audio)", false},
                      FilterCase{"[MUSIK SPIELT]", false}, FilterCase{"[music playing]", false},
                      FilterCase{"(Applaus)", false}, FilterCase{"[Lachen]", false}, FilterCase{"()", false},
                      FilterCase{"Hallo [Musik]", true}, FilterCase{"[Musik] Hallo", true},
                      FilterCase{"(Hallo] Welt", true}, FilterCase{"Guten Morgen.", true}, FilterCase{"", true}));

TEST(WhisperEngineFilter, NoRawResultStaysNoText)
{
    EXPECT_FALSE(WhisperEngine::filterResult(std::nullopt).has_value());
}

TEST(WhisperEngineDownloadURL, PointsIntoTheModelRepository)
{
    EXPECT_EQ(WhisperEngine::downloadURL(WhisperModel::tiny),
              QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-tiny.bin")));
    EXPECT_EQ(WhisperEngine::downloadURL(WhisperModel::smallQ5_1),
              QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-small-q5_1.bin")));
    EXPECT_EQ(WhisperEngine::downloadURL(WhisperModel::medium),
              QUrl(QStringLiteral("https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-medium.bin")));
    EXPECT_EQ(WhisperEngine::downloadURL(WhisperModel::largeTurbo),
              QUrl(QStringLiteral(
                  "https://huggingface.co/ggerganov/whisper.cpp/resolve/main/ggml-large-v3-turbo.bin")));
    EXPECT_EQ(WhisperEngine::downloadURL(WhisperModel::medium, QUrl(QStringLiteral("http://127.0.0.1:8080/m"))),
              QUrl(QStringLiteral("http://127.0.0.1:8080/m/resolve/main/ggml-medium.bin")));
}

TEST_F(WhisperEngineTest, BuiltinTinyModelIsCopiedFromTheFirstSourceThatExists)
{
    const QString missing = home.path() + QStringLiteral("/nowhere/ggml-tiny.bin");
    EXPECT_TRUE(engine.installBuiltinTinyModel({missing, ForgedModels::greeting()}));
    EXPECT_FALSE(QFile::exists(engine.modelPath(WhisperModel::tiny) + QStringLiteral(".part")));
    ASSERT_FALSE(engine.loadModel(WhisperModel::tiny).has_value());
    EXPECT_EQ(engine.transcribe(ForgedModels::audio(1.0), kVocabulary), ForgedModels::greetingText);
}

TEST_F(WhisperEngineTest, BuiltinTinyModelNeverOverwritesOneThatIsThere)
{
    writeFile(engine.modelPath(WhisperModel::tiny), "the user's own");
    EXPECT_TRUE(engine.installBuiltinTinyModel({ForgedModels::greeting()}));
    QFile kept(engine.modelPath(WhisperModel::tiny));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArrayLiteral("the user's own"));
}

TEST_F(WhisperEngineTest, BuiltinTinyModelWithoutAnySourceIsNotInstalled)
{
    EXPECT_FALSE(engine.installBuiltinTinyModel({home.path() + QStringLiteral("/nowhere/ggml-tiny.bin")}));
    EXPECT_FALSE(engine.modelExists(WhisperModel::tiny));
}

} // namespace
