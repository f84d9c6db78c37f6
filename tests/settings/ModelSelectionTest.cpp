#include "LoopbackHttpServer.h"
#include "ManualTimerSource.h"
#include "TempHome.h"
#include "core/AppSettings.h"
#include "core/MemoryDefaultsDomain.h"
#include "recognition/SpeechEngine.h"
#include "ui/common/ModelSelection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    ASSERT_TRUE(QFile::copy(from, to)) << qPrintable(from) << " -> " << qPrintable(to);
}

// The settings tab and the onboarding step over a real engine with forged
// models and a real downloader fetching from a server on 127.0.0.1. The
// engine starts with tiny (a forged model) chosen and loaded.
class ModelSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temporaryFolder.isValid());
        m_savedTmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temporaryFolder.path().toUtf8());

        ASSERT_FALSE(engine->ensureModelsDirectory().has_value());
        copyFile(QStringLiteral(TALVINKO_FORGED_GREETING), engine->modelPath(WhisperModel::tiny));
        ASSERT_FALSE(engine->loadModel(WhisperModel::tiny).has_value());
        settings.setWhisperModel(WhisperModel::tiny);

        served = readAll(QStringLiteral(TALVINKO_FORGED_DEPLOY));
        ASSERT_FALSE(served.isEmpty());
        LoopbackHttpServer::Response response;
        response.body = served;
        server.setResponse(response);
        selection.setBuiltinTiny(true);
        selection.downloader().setRepository(server.url());
        selection.downloader().setChecksums(
            {{WhisperModel::medium,
              {QCryptographicHash::hash(served, QCryptographicHash::Sha1).toHex(), served.size()}}});
    }

    void TearDown() override { qputenv("TMPDIR", m_savedTmpdir); }

    bool waitUntilIdle()
    {
        return QTest::qWaitFor([this] { return selection.rowsEnabled() && !selection.isDownloading(); }, 15000);
    }

    // Files a download left in the temporary folder or beside the models.
    QStringList leftovers() const
    {
        const QDir::Filters files = QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot;
        return QDir(m_temporaryFolder.path()).entryList(files)
            + QDir(engine->modelsDirectory()).entryList({QStringLiteral("*.download*")}, files);
    }

    ModelSelection::Row row(WhisperModel model) const
    {
        for (const auto& r : selection.rows()) {
            if (r.model == model)
                return r;
        }
        ADD_FAILURE();
        return {};
    }

    TempHome home;
    ManualTimerSource timers;
    MemoryDefaultsDomain defaults;
    AppSettings settings{defaults};
    std::shared_ptr<SpeechEngine> engine = std::make_shared<SpeechEngine>();
    LoopbackHttpServer server;
    ModelSelection selection{settings, engine, timers};
    QByteArray served;

private:
    QTemporaryDir m_temporaryFolder;
    QByteArray m_savedTmpdir;
};

TEST_F(ModelSelectionTest, RowsShowEveryModelOfTheCatalogWithTitleAndStatus)
{
    const auto rows = selection.rows();
    ASSERT_EQ(rows.size(), static_cast<qsizetype>(WhisperModels::allCases().size()));
    EXPECT_EQ(rows.front().title, QStringLiteral("Tiny (75 MB) — integriert"));
    EXPECT_EQ(row(WhisperModel::medium).title, QStringLiteral("Medium (1,5 GB)"));
    EXPECT_EQ(rows.back().title, QStringLiteral("Large v3 Turbo (1,6 GB)"));
    EXPECT_EQ(row(WhisperModel::baseQ5_1).title, QStringLiteral("Base 5-Bit (57 MB)"));
    EXPECT_TRUE(rows.front().selected);
    EXPECT_FALSE(row(WhisperModel::medium).selected);
    EXPECT_EQ(rows.front().statusText, QStringLiteral("Verfügbar"));
    for (const auto& r : rows) {
        EXPECT_FALSE(r.expectedSeconds.has_value());
        EXPECT_FALSE(r.recommended);
        if (r.model == WhisperModel::tiny)
            continue;
        EXPECT_EQ(r.status, ModelSelection::Status::notLoaded);
        EXPECT_EQ(r.statusText, QStringLiteral("Nicht heruntergeladen"));
    }
}

// "integriert" only where this installation brings the tiny model; without
// one, tiny is a model like the others: present or to be downloaded.
TEST_F(ModelSelectionTest, TinyIsIntegratedOnlyWithABuiltinCopy)
{
    EXPECT_TRUE(WhisperEngine::hasBuiltinTinyModel({QStringLiteral(TALVINKO_FORGED_GREETING)}));
    EXPECT_FALSE(WhisperEngine::hasBuiltinTinyModel({QStringLiteral("/nowhere/ggml-tiny.bin")}));
    EXPECT_FALSE(WhisperEngine::hasBuiltinTinyModel({}));

    selection.setBuiltinTiny(false);
    EXPECT_EQ(row(WhisperModel::tiny).title, QStringLiteral("Tiny (75 MB)"));
    EXPECT_EQ(row(WhisperModel::tiny).status, ModelSelection::Status::available);
    QFile::remove(engine->modelPath(WhisperModel::tiny));
    EXPECT_EQ(row(WhisperModel::tiny).status, ModelSelection::Status::notLoaded);
    EXPECT_TRUE(selection.needsDownload(WhisperModel::tiny));

    selection.select(WhisperModel::tiny);
    EXPECT_EQ(selection.downloadingModel(), WhisperModel::tiny);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_EQ(server.requestedPaths().size(), 1);
    EXPECT_TRUE(server.requestedPaths().front().endsWith("/resolve/main/ggml-tiny.bin"));
    EXPECT_FALSE(selection.loadError().has_value()) << qPrintable(*selection.loadError());
    EXPECT_EQ(readAll(engine->modelPath(WhisperModel::tiny)), served);
    EXPECT_EQ(engine->currentModel(), WhisperModel::tiny);
}

TEST_F(ModelSelectionTest, ShowsTheExpectedWaitsAndRecommendsTheMostAccurateFastModel)
{
    QSignalSpy measured(&selection, &ModelSelection::speedMeasured);
    selection.setExpectedSeconds({{WhisperModel::tiny, 0.62},
                                  {WhisperModel::baseQ5_1, 1.04},
                                  {WhisperModel::base, 1.46},
                                  {WhisperModel::small, 4.2},
                                  {WhisperModel::medium, 17.3}});
    EXPECT_EQ(measured.count(), 1);
    EXPECT_EQ(selection.recommendedModel(), WhisperModel::base);
    EXPECT_TRUE(row(WhisperModel::base).recommended);
    EXPECT_FALSE(row(WhisperModel::medium).recommended);
    EXPECT_EQ(row(WhisperModel::base).waitText, QStringLiteral("≈ 1,5 s"));
    EXPECT_EQ(row(WhisperModel::medium).waitText, QStringLiteral("≈ 17 s"));
    EXPECT_TRUE(row(WhisperModel::largeTurbo).waitText.isEmpty());
}

TEST_F(ModelSelectionTest, MeasuresThisComputerOffTheMainThread)
{
    QSignalSpy measured(&selection, &ModelSelection::speedMeasured);
    selection.measureSpeed();
    EXPECT_TRUE(selection.isMeasuring());
    // The rows stay usable while it measures.
    EXPECT_TRUE(selection.rowsEnabled());
    ASSERT_TRUE(measured.wait(60000));
    EXPECT_FALSE(selection.isMeasuring());
    int recommended = 0;
    for (const auto& r : selection.rows()) {
        ASSERT_TRUE(r.expectedSeconds.has_value()) << qPrintable(r.title);
        EXPECT_GT(*r.expectedSeconds, 0.0);
        recommended += r.recommended ? 1 : 0;
    }
    EXPECT_EQ(recommended, 1);
    EXPECT_LT(*row(WhisperModel::tiny).expectedSeconds, *row(WhisperModel::medium).expectedSeconds);
    EXPECT_TRUE(server.requestedPaths().isEmpty());
}

// "Modelldatei wählen…": a file the user has, without a network.
struct FileChoiceCase {
    const char* name;
    const char* fileName;
    // Which forged file, or none for a file that is not a model.
    bool model;
    // The import's table knows the forged file's checksum as base's.
    bool knownChecksum;
    std::optional<WhisperModel> taken;
    const char* error;
};

class ModelFileChoiceTest : public ModelSelectionTest, public ::testing::WithParamInterface<FileChoiceCase> {};

TEST_P(ModelFileChoiceTest, TakesAModelFileOrChangesNothing)
{
    const FileChoiceCase& c = GetParam();
    QTemporaryDir elsewhere;
    const QString source = elsewhere.filePath(QString::fromUtf8(c.fileName));
    if (c.model) {
        copyFile(QStringLiteral(TALVINKO_FORGED_DEPLOY), source);
    } else {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("Einkaufsliste: Brot, Milch, Käse\n");
    }
    ModelChecksums checksums = ModelDownloader::publishedChecksums();
    if (c.knownChecksum)
        checksums[WhisperModel::base] = {QCryptographicHash::hash(readAll(source), QCryptographicHash::Sha1).toHex(),
                                         std::nullopt};
    selection.downloader().setChecksums(checksums);
    // An interrupted download of the same model: not needed once the file is taken.
    const QString interrupted = ModelDownloader::partialPath(engine->modelPath(WhisperModel::base));
    for (const QString& path : {interrupted, ModelDownloader::partialInfoPath(engine->modelPath(WhisperModel::base))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{}");
    }
    const QStringList before = QDir(engine->modelsDirectory()).entryList(QDir::Files);
    QSignalSpy loaded(&selection, &ModelSelection::modelLoaded);

    selection.chooseFile(source);
    EXPECT_TRUE(selection.isImporting());
    EXPECT_FALSE(selection.rowsEnabled());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    if (c.taken) {
        EXPECT_FALSE(selection.loadError().has_value()) << qPrintable(*selection.loadError());
        EXPECT_EQ(loaded.count(), 1);
        EXPECT_EQ(settings.whisperModel(), *c.taken);
        EXPECT_EQ(engine->currentModel(), *c.taken);
        EXPECT_EQ(readAll(engine->modelPath(*c.taken)), readAll(source));
        EXPECT_FALSE(QFile::exists(engine->modelPath(*c.taken) + QStringLiteral(".part")));
        EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
    } else {
        EXPECT_TRUE(selection.loadError().value_or(QString()).contains(QString::fromUtf8(c.error)))
            << qPrintable(selection.loadError().value_or(QStringLiteral("(no error)")));
        EXPECT_EQ(loaded.count(), 0);
        EXPECT_EQ(settings.whisperModel(), WhisperModel::tiny);
        EXPECT_EQ(engine->currentModel(), WhisperModel::tiny);
        EXPECT_EQ(QDir(engine->modelsDirectory()).entryList(QDir::Files), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ModelFileChoiceTest,
    ::testing::Values(
        FileChoiceCase{"KnownChecksum", "ggml-base.bin", true, true, WhisperModel::base, ""},
        FileChoiceCase{"KnownChecksumUnderAnotherName", "mein-modell.bin", true, true, WhisperModel::base, ""},
        FileChoiceCase{"KnownNameWrongChecksum", "ggml-small.bin", true, false, std::nullopt,
                       "ist nicht das veröffentlichte Modell Small (466 MB): die Prüfsumme stimmt nicht"},
        FileChoiceCase{"NotAModel", "ggml-base.bin", false, false, std::nullopt,
                       "ist nicht das veröffentlichte Modell"},
        FileChoiceCase{"NotAModelUnknownName", "notizen.txt", false, false, std::nullopt,
                       "„notizen.txt“ ist keine Modelldatei, die Talvinko laden kann. Es wurde nichts geändert."},
        FileChoiceCase{"UnknownModel", "mein-modell.bin", true, false, std::nullopt,
                       "ist ein Modell, aber keines aus Talvinkos Liste"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelSelectionTest, SelectingAMissingModelDownloadsStoresAndLoadsIt)
{
    QSignalSpy loaded(&selection, &ModelSelection::modelLoaded);
    selection.select(WhisperModel::medium);

    // Every row is disabled from the choice on; the row shows the download.
    EXPECT_FALSE(selection.rowsEnabled());
    EXPECT_EQ(selection.downloadingModel(), WhisperModel::medium);
    ASSERT_TRUE(QTest::qWaitFor([this] { return selection.isDownloading(); }, 5000));
    EXPECT_EQ(row(WhisperModel::medium).status, ModelSelection::Status::downloading);
    EXPECT_EQ(settings.whisperModel(), WhisperModel::tiny);

    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(settings.whisperModel(), WhisperModel::medium);
    EXPECT_EQ(engine->currentModel(), WhisperModel::medium);
    EXPECT_EQ(readAll(engine->modelPath(WhisperModel::medium)), served);
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_FALSE(selection.loadError().has_value());
    EXPECT_EQ(row(WhisperModel::medium).statusText, QStringLiteral("Verfügbar"));
    EXPECT_TRUE(row(WhisperModel::medium).selected);
    EXPECT_TRUE(leftovers().isEmpty());
    EXPECT_EQ(server.requestedPaths(), QList<QByteArray>{"/models/resolve/main/ggml-medium.bin"});
}

struct FailureCase {
    const char* name;
    int status;
    LoopbackHttpServer::Ending ending;
    bool wrongChecksum;
    bool cancel;
    // Part of the German message; none for a cancelled download.
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class ModelSelectionFailureTest : public ModelSelectionTest, public ::testing::WithParamInterface<FailureCase> {
};

TEST_P(ModelSelectionFailureTest, KeepsTheOldModelAndLeavesNoFileBehind)
{
    const FailureCase& c = GetParam();
    LoopbackHttpServer::Response response;
    response.status = c.status;
    response.reason = c.status == 404 ? "Not Found" : "OK";
    response.body = served;
    response.ending = c.ending;
    server.setResponse(response);
    if (c.wrongChecksum)
        selection.downloader().setChecksums(
            {{WhisperModel::medium, {QByteArrayLiteral("fd9727b6e1217c2f614f9b698455c4ffd82463b4"), std::nullopt}}});

    selection.select(WhisperModel::medium);
    if (c.cancel) {
        ASSERT_TRUE(QTest::qWaitFor([this] { return selection.downloader().bytesReceived() > 0; }, 5000));
        EXPECT_FALSE(selection.progressText().isEmpty());
        selection.cancelDownload();
    }
    ASSERT_TRUE(waitUntilIdle());

    EXPECT_TRUE(selection.rowsEnabled());
    EXPECT_EQ(settings.whisperModel(), WhisperModel::tiny);
    EXPECT_EQ(engine->currentModel(), WhisperModel::tiny);
    EXPECT_FALSE(QFile::exists(engine->modelPath(WhisperModel::medium)));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
    EXPECT_EQ(row(WhisperModel::medium).statusText, QStringLiteral("Nicht heruntergeladen"));
    if (c.message) {
        ASSERT_TRUE(selection.loadError().has_value());
        EXPECT_TRUE(selection.loadError()->contains(QString::fromUtf8(c.message))) << qPrintable(*selection.loadError());
    } else {
        EXPECT_FALSE(selection.loadError().has_value());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, ModelSelectionFailureTest,
    ::testing::Values(
        FailureCase{"NotFound", 404, LoopbackHttpServer::Ending::complete, false, false, "HTTP-Status 404"},
        FailureCase{"DroppedConnection", 200, LoopbackHttpServer::Ending::dropHalfway, false, false,
                    "Die Verbindung zum Modell-Server ist abgebrochen."},
        FailureCase{"WrongChecksum", 200, LoopbackHttpServer::Ending::complete, true, false, "Prüfsumme"},
        FailureCase{"Cancelled", 200, LoopbackHttpServer::Ending::stallHalfway, false, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Choosing the model again after a broken connection fetches only the rest,
// and the joined file is the model that loads.
TEST_F(ModelSelectionTest, ChoosingAgainContinuesAnInterruptedDownload)
{
    LoopbackHttpServer::Response response;
    response.body = served;
    response.headers = {{"ETag", "\"deploy\""}};
    response.ending = LoopbackHttpServer::Ending::dropHalfway;
    server.setResponse(response);
    selection.select(WhisperModel::medium);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(selection.loadError().has_value());
    const qint64 kept = QFileInfo(ModelDownloader::partialPath(engine->modelPath(WhisperModel::medium))).size();
    ASSERT_GT(kept, 0);
    EXPECT_EQ(row(WhisperModel::medium).status, ModelSelection::Status::notLoaded);
    EXPECT_EQ(row(WhisperModel::medium).statusText,
              QStringLiteral("Teilweise geladen: %1 / %2 MB")
                  .arg(ModelSelection::megabytes(kept), ModelSelection::megabytes(served.size())));

    response.ending = LoopbackHttpServer::Ending::complete;
    response.honourRanges = true;
    server.setResponse(response);
    selection.select(WhisperModel::medium);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(selection.loadError().has_value()) << qPrintable(*selection.loadError());
    EXPECT_EQ(server.requests().back().headers.value("range"), "bytes=" + QByteArray::number(kept) + '-');
    EXPECT_EQ(engine->currentModel(), WhisperModel::medium);
    EXPECT_EQ(readAll(engine->modelPath(WhisperModel::medium)), served);
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
}

TEST_F(ModelSelectionTest, AnErrorStaysUntilTheNextSelection)
{
    LoopbackHttpServer::Response response;
    response.status = 404;
    response.reason = "Not Found";
    server.setResponse(response);
    selection.select(WhisperModel::largeTurbo);
    ASSERT_TRUE(waitUntilIdle());
    ASSERT_TRUE(selection.loadError().has_value());

    selection.select(WhisperModel::tiny);
    EXPECT_FALSE(selection.loadError().has_value());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_FALSE(selection.loadError().has_value());
}

TEST_F(ModelSelectionTest, ABuiltinTinyNeverDownloadsAndReportsAMissingFile)
{
    QFile::remove(engine->modelPath(WhisperModel::tiny));
    EXPECT_EQ(row(WhisperModel::tiny).statusText, QStringLiteral("Verfügbar"));

    selection.select(WhisperModel::tiny);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_EQ(selection.loadError(), QStringLiteral("Modelldatei nicht gefunden: ggml-tiny.bin"));
    // The engine keeps the model it had.
    EXPECT_EQ(engine->currentModel(), WhisperModel::tiny);
}

TEST_F(ModelSelectionTest, AnExistingInvalidFileIsAvailableButFailsToLoad)
{
    QFile file(engine->modelPath(WhisperModel::largeTurbo));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a model");
    file.close();
    EXPECT_EQ(row(WhisperModel::largeTurbo).statusText, QStringLiteral("Verfügbar"));

    selection.select(WhisperModel::largeTurbo);
    EXPECT_FALSE(selection.rowsEnabled());
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    // The choice is stored although the engine keeps its model.
    EXPECT_EQ(settings.whisperModel(), WhisperModel::largeTurbo);
    EXPECT_EQ(engine->currentModel(), WhisperModel::tiny);
    EXPECT_EQ(selection.loadError(), QStringLiteral("Modell konnte nicht geladen werden: ggml-large-v3-turbo.bin"));
}

TEST_F(ModelSelectionTest, SelectingTheChosenModelLoadsItAgain)
{
    copyFile(QStringLiteral(TALVINKO_FORGED_DEPLOY), engine->modelPath(WhisperModel::tiny));
    QSignalSpy loaded(&selection, &ModelSelection::modelLoaded);
    selection.select(WhisperModel::tiny);
    ASSERT_TRUE(waitUntilIdle());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(engine->currentModel(), WhisperModel::tiny);
}

TEST_F(ModelSelectionTest, DeletesOnlyADownloadedModelThatIsNotInUse)
{
    EXPECT_FALSE(selection.canDelete(WhisperModel::tiny));
    EXPECT_FALSE(selection.canDelete(WhisperModel::medium)); // not on disk
    copyFile(QStringLiteral(TALVINKO_FORGED_DEPLOY), engine->modelPath(WhisperModel::medium));
    EXPECT_TRUE(selection.canDelete(WhisperModel::medium));
    EXPECT_TRUE(row(WhisperModel::medium).canDelete);
    EXPECT_TRUE(selection.deleteConfirmation(WhisperModel::medium).contains(QStringLiteral("Medium (1,5 GB)")));

    // Chosen in the settings: in use.
    settings.setWhisperModel(WhisperModel::medium);
    EXPECT_FALSE(selection.canDelete(WhisperModel::medium));
    EXPECT_FALSE(selection.deleteModel(WhisperModel::medium));
    EXPECT_TRUE(QFile::exists(engine->modelPath(WhisperModel::medium)));

    // Loaded by the engine: in use as well.
    ASSERT_FALSE(engine->loadModel(WhisperModel::medium).has_value());
    settings.setWhisperModel(WhisperModel::tiny);
    EXPECT_FALSE(selection.canDelete(WhisperModel::medium));

    ASSERT_FALSE(engine->loadModel(WhisperModel::tiny).has_value());
    EXPECT_TRUE(selection.deleteModel(WhisperModel::medium));
    EXPECT_FALSE(QFile::exists(engine->modelPath(WhisperModel::medium)));
    EXPECT_EQ(row(WhisperModel::medium).statusText, QStringLiteral("Nicht heruntergeladen"));
}

// The file choice opens where a model fetched by hand lands.
TEST(ModelFileChoiceFolder, IsTheDownloadsFolderOrTheHomeWithoutOne)
{
    TempHome home;
    EXPECT_EQ(ModelSelection::fileChoiceFolder(), home.path());
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
    EXPECT_EQ(ModelSelection::fileChoiceFolder(), home.path() + QStringLiteral("/Downloads"));
}

struct MegabyteCase {
    qint64 bytes;
    const char* text;
};

void PrintTo(const MegabyteCase& c, std::ostream* os)
{
    *os << c.bytes;
}

class MegabyteTest : public ::testing::TestWithParam<MegabyteCase> {
};

TEST_P(MegabyteTest, WholeMegabytesWithGermanGrouping)
{
    EXPECT_EQ(ModelSelection::megabytes(GetParam().bytes), QString::fromUtf8(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Sizes, MegabyteTest,
                         ::testing::Values(MegabyteCase{0, "0,0"}, MegabyteCase{262144, "0,3"},
                                           MegabyteCase{9940000, "9,9"}, MegabyteCase{10400000, "10"},
                                           MegabyteCase{312500000, "312"}, MegabyteCase{1533301781, "1.533"}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.bytes); });

} // namespace
