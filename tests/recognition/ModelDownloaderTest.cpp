#include "LoopbackHttpServer.h"
#include "ManualTimerSource.h"
#include "TempHome.h"
#include "recognition/ModelDownloader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr qint64 kPiece = ModelDownloader::pieceSize;
constexpr auto kTimeout = 5000ms;
const QByteArray kOldModel = QByteArrayLiteral("the model that was there before");

QByteArray body(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 251) & 0xff);
    return bytes;
}

QByteArray sha1Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

struct Outcome {
    bool succeeded;
    QString error;
};

class ModelDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary files go into a folder of this test, so leftovers show.
        ASSERT_TRUE(m_temporaryFolder.isValid());
        m_savedTmpdir = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temporaryFolder.path().toUtf8());

        destination = home.dataHome() + QStringLiteral("/Talvinko/Models/ggml-medium.bin");
        downloader.setRepository(server.url());
        downloader.setTimeout(kTimeout);
        QObject::connect(&downloader, &ModelDownloader::progressChanged,
                         [this](double value) { progress.push_back(value); });
        QObject::connect(&downloader, &ModelDownloader::finished, [this](bool succeeded, const QString& error) {
            outcome = Outcome{succeeded, error};
        });
    }

    void TearDown() override { qputenv("TMPDIR", m_savedTmpdir); }

    // Serves bytes as the medium model and publishes their checksum.
    void serve(const QByteArray& bytes, bool announceLength = true,
               LoopbackHttpServer::Ending ending = LoopbackHttpServer::Ending::complete)
    {
        LoopbackHttpServer::Response response;
        response.body = bytes;
        response.announceLength = announceLength;
        response.ending = ending;
        server.setResponse(response);
        downloader.setChecksums({{WhisperModel::medium, {sha1Hex(bytes), bytes.size()}}});
    }

    void placeOldModel()
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(destination).absolutePath()));
        QFile file(destination);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kOldModel);
    }

    QByteArray destinationContents() const
    {
        QFile file(destination);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QStringList temporaryFiles() const
    {
        return QDir(m_temporaryFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    bool waitForOutcome() { return QTest::qWaitFor([this] { return outcome.has_value(); }, 10000); }

    TempHome home;
    ManualTimerSource timers;
    LoopbackHttpServer server;
    ModelDownloader downloader{timers};
    QString destination;
    std::vector<double> progress;
    std::optional<Outcome> outcome;

private:
    QTemporaryDir m_temporaryFolder;
    QByteArray m_savedTmpdir;
};

struct TransferCase {
    const char* name;
    qint64 size;
    bool announceLength;
    // Every published value after the 0.0 of the start: one per complete
    // 64 KiB piece when the length is known, then 1.0 when the transfer is
    // complete and 1.0 when the download has ended.
    std::vector<double> updates;
};

void PrintTo(const TransferCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadTransferTest : public ModelDownloaderTest, public ::testing::WithParamInterface<TransferCase> {
};

TEST_P(DownloadTransferTest, StreamsInPiecesAndReplacesTheModelFile)
{
    const QByteArray bytes = body(GetParam().size);
    serve(bytes, GetParam().announceLength);
    placeOldModel();
    downloader.setError(QStringLiteral("Fehler vom letzten Mal"));

    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    EXPECT_TRUE(downloader.isDownloading());
    EXPECT_FALSE(downloader.error().has_value());
    ASSERT_TRUE(waitForOutcome());

    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
    EXPECT_EQ(destinationContents(), bytes);
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), 0.0);
    EXPECT_EQ(std::vector<double>(progress.begin() + 1, progress.end()), GetParam().updates);
    EXPECT_EQ(downloader.progress(), 1.0);
    EXPECT_FALSE(downloader.isDownloading());
    EXPECT_TRUE(temporaryFiles().isEmpty()) << qPrintable(temporaryFiles().join(QLatin1Char(' ')));
    EXPECT_EQ(server.requestedPaths(), QList<QByteArray>{"/models/resolve/main/ggml-medium.bin"});
}

const qint64 kThreePiecesAndFive = 3 * kPiece + 5;

INSTANTIATE_TEST_SUITE_P(
    Bodies, DownloadTransferTest,
    ::testing::Values(
        TransferCase{"OnePieceShort", kPiece - 1, true, {1.0, 1.0}},
        TransferCase{"OnePiece", kPiece, true, {1.0, 1.0, 1.0}},
        TransferCase{"ThreePiecesAndATail",
                     kThreePiecesAndFive,
                     true,
                     {1.0 * kPiece / kThreePiecesAndFive, 2.0 * kPiece / kThreePiecesAndFive,
                      3.0 * kPiece / kThreePiecesAndFive, 1.0, 1.0}},
        TransferCase{"ThreePiecesAndATailWithoutLength", kThreePiecesAndFive, false, {1.0, 1.0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    int status;
    LoopbackHttpServer::Ending ending;
    // Replaces the published checksum of the served body.
    std::optional<ModelChecksum> checksum;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class DownloadFailureTest : public ModelDownloaderTest, public ::testing::WithParamInterface<FailureCase> {
};

TEST_P(DownloadFailureTest, KeepsTheOldModelAndLeavesNoTemporaryFile)
{
    const FailureCase& c = GetParam();
    const QByteArray bytes = c.status == 200 ? body(kThreePiecesAndFive)
                                             : QByteArrayLiteral("<!DOCTYPE html><html><body><h1>Error</h1></body></html>");
    serve(bytes, true, c.ending);
    if (c.status != 200) {
        LoopbackHttpServer::Response response;
        response.status = c.status;
        response.reason = c.status == 404 ? "Not Found" : "Internal Server Error";
        response.contentType = "text/html";
        response.body = bytes;
        server.setResponse(response);
    }
    if (c.checksum)
        downloader.setChecksums({{WhisperModel::medium, *c.checksum}});
    placeOldModel();

    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    ASSERT_TRUE(waitForOutcome());

    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.contains(QString::fromUtf8(c.message))) << qPrintable(outcome->error);
    EXPECT_EQ(destinationContents(), kOldModel);
    EXPECT_FALSE(downloader.isDownloading());
    EXPECT_FALSE(downloader.error().has_value());
    EXPECT_LT(downloader.progress(), 1.0);
    EXPECT_TRUE(temporaryFiles().isEmpty()) << qPrintable(temporaryFiles().join(QLatin1Char(' ')));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadFailureTest,
    ::testing::Values(
        FailureCase{"NotFound", 404, LoopbackHttpServer::Ending::complete, std::nullopt, "HTTP-Status 404"},
        FailureCase{"ServerError", 500, LoopbackHttpServer::Ending::complete, std::nullopt, "HTTP-Status 500"},
        FailureCase{"DroppedHalfway", 200, LoopbackHttpServer::Ending::dropHalfway, std::nullopt,
                    "Die Verbindung zum Modell-Server ist abgebrochen."},
        FailureCase{"WrongChecksum", 200, LoopbackHttpServer::Ending::complete,
                    ModelChecksum{QByteArrayLiteral("fd9727b6e1217c2f614f9b698455c4ffd82463b4"), std::nullopt},
                    "Prüfsumme"},
        FailureCase{"WrongSize", 200, LoopbackHttpServer::Ending::complete,
                    ModelChecksum{sha1Hex(body(kThreePiecesAndFive)), kThreePiecesAndFive + 1}, "Größe"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelDownloaderTest, AStalledTransferTimesOutAfterTheTimeoutWithoutData)
{
    const QByteArray bytes = body(3 * kPiece);
    serve(bytes, true, LoopbackHttpServer::Ending::stallHalfway);
    placeOldModel();

    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    // Half the body arrives: one piece is written and published.
    ASSERT_TRUE(QTest::qWaitFor([this] { return progress.size() >= 2; }, 10000));
    const double published = 1.0 / 3.0;
    EXPECT_EQ(progress.back(), published);

    timers.advance(kTimeout - 1ms);
    QTest::qWait(20);
    EXPECT_FALSE(outcome.has_value());
    timers.advance(1ms);
    ASSERT_TRUE(waitForOutcome());

    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.startsWith(QStringLiteral("Zeitüberschreitung"))) << qPrintable(outcome->error);
    EXPECT_EQ(downloader.progress(), published);
    EXPECT_FALSE(downloader.isDownloading());
    EXPECT_EQ(destinationContents(), kOldModel);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

struct DestinationCase {
    const char* name;
    // The destination, given the test's data home.
    QString (*destination)(const QString& dataHome);
    const char* reason;
};

void PrintTo(const DestinationCase& c, std::ostream* os) { *os << c.name; }

class UnusableDestinationTest : public ModelDownloaderTest, public ::testing::WithParamInterface<DestinationCase> {
};

// Found before the transfer: not a byte of 1.5 GB is fetched for nothing, and
// the message says why.
TEST_P(UnusableDestinationTest, FailsBeforeTheTransferWithTheReason)
{
    const QString target = GetParam().destination(home.dataHome());
    QDir().mkpath(home.dataHome() + QStringLiteral("/Talvinko/Models/ggml-medium.bin"));
    QFile notAFolder(home.dataHome() + QStringLiteral("/file"));
    ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
    notAFolder.close();
    serve(body(kPiece));

    ASSERT_TRUE(downloader.download(WhisperModel::medium, target));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.startsWith(QStringLiteral("Das Modell kann nicht gespeichert werden")))
        << qPrintable(outcome->error);
    EXPECT_TRUE(outcome->error.contains(QRegularExpression(QString::fromUtf8(GetParam().reason))))
        << qPrintable(outcome->error);
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_FALSE(downloader.isDownloading());
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, UnusableDestinationTest,
    ::testing::Values(
        // /sys refuses new files even to root.
        DestinationCase{"ReadOnlyFolder", [](const QString&) { return QStringLiteral("/sys/ggml-medium.bin"); },
                        "Keine Berechtigung|schreibgeschützt"},
        DestinationCase{"DestinationIsAFolder",
                        [](const QString& data) { return data + QStringLiteral("/Talvinko/Models/ggml-medium.bin"); },
                        "ist ein Ordner"},
        DestinationCase{"FolderBelowAFile",
                        [](const QString& data) { return data + QStringLiteral("/file/Models/ggml-medium.bin"); },
                        "kein Ordner"}),
    [](const auto& info) { return std::string(info.param.name); });

// A byte now and then keeps the connection from falling silent, so only the
// minimum progress ends it.
TEST_F(ModelDownloaderTest, ATricklingTransferEndsBelowTheMinimumProgress)
{
    LoopbackHttpServer::Response response;
    response.body = body(3 * kPiece);
    response.ending = LoopbackHttpServer::Ending::headOnly;
    server.setResponse(response);
    downloader.setTimeout(60s);
    downloader.setMinimumProgress(1024, 20s);
    placeOldModel();

    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !server.requestedPaths().isEmpty(); }, 10000));
    // Enough within the first window.
    server.sendMore(body(2000));
    QTest::qWait(500);
    timers.advance(20s);
    QTest::qWait(20);
    ASSERT_FALSE(outcome.has_value()) << qPrintable(outcome->error);

    // Ten bytes a second in the second window.
    for (int second = 0; second < 19; ++second) {
        server.sendMore(body(10));
        QTest::qWait(5);
        timers.advance(1s);
    }
    QTest::qWait(20);
    EXPECT_FALSE(outcome.has_value());
    timers.advance(1s);
    ASSERT_TRUE(waitForOutcome());

    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.contains(QStringLiteral("kommt nicht voran"))) << qPrintable(outcome->error);
    EXPECT_FALSE(downloader.isDownloading());
    EXPECT_EQ(destinationContents(), kOldModel);
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(ModelDownloaderTest, RunsOneDownloadAtATime)
{
    serve(body(kPiece));
    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    EXPECT_FALSE(downloader.download(WhisperModel::largeTurbo, destination));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
    EXPECT_EQ(server.requestedPaths().size(), 1);
}

TEST_F(ModelDownloaderTest, CancelKeepsTheOldModelAndEndsWithoutFinishing)
{
    const QByteArray bytes = body(3 * kPiece);
    serve(bytes, true, LoopbackHttpServer::Ending::stallHalfway);
    placeOldModel();

    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    ASSERT_TRUE(QTest::qWaitFor([this] { return progress.size() >= 2; }, 10000));
    EXPECT_EQ(downloader.bytesReceived(), kPiece);
    EXPECT_EQ(downloader.bytesExpected(), bytes.size());

    downloader.cancel();
    EXPECT_FALSE(downloader.isDownloading());
    QTest::qWait(50);
    EXPECT_FALSE(outcome.has_value());
    EXPECT_EQ(destinationContents(), kOldModel);
    EXPECT_TRUE(temporaryFiles().isEmpty()) << qPrintable(temporaryFiles().join(QLatin1Char(' ')));

    // The downloader is free for the next one.
    serve(body(kPiece));
    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
}

TEST_F(ModelDownloaderTest, AnUnreachableServerEndsTheDownloadWithAnError)
{
    downloader.setRepository(QUrl(QStringLiteral("http://127.0.0.1:1/models")));
    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(outcome->error, QStringLiteral("Keine Verbindung zum Modell-Server. Bist du online? Du kannst auch "
                                             "eine Modelldatei wählen."));
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_TRUE(temporaryFiles().isEmpty());
}

TEST_F(ModelDownloaderTest, WithoutRoomForTheModelFailsBeforeTheFirstByte)
{
    serve(body(kPiece));
    placeOldModel();
    QStringList asked;
    downloader.setFreeSpace([&asked](const QString& folder) {
        asked << folder;
        return qint64{1500} * 1000 * 1000;
    });
    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(outcome->error.left(outcome->error.indexOf(QStringLiteral(" MB in "))),
              QStringLiteral("Nicht genug Speicherplatz für Medium (1,5 GB): gebraucht werden etwa 1.583 MB, frei sind "
                             "1.500"))
        << qPrintable(outcome->error);
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_EQ(destinationContents(), kOldModel);
    EXPECT_FALSE(asked.isEmpty());

    // Tiny fits into the same room.
    outcome.reset();
    ASSERT_TRUE(downloader.download(WhisperModel::tiny, destination));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
}

TEST(ModelDownloaderErrors, SayInGermanWhatToDo)
{
    const QString offline = QStringLiteral("Keine Verbindung zum Modell-Server. Bist du online? Du kannst auch eine "
                                           "Modelldatei wählen.");
    EXPECT_EQ(ModelDownloader::networkErrorText(QNetworkReply::HostNotFoundError, QStringLiteral("Host x not found")),
              offline);
    EXPECT_EQ(ModelDownloader::networkErrorText(QNetworkReply::ConnectionRefusedError, QString()), offline);
    EXPECT_TRUE(ModelDownloader::networkErrorText(QNetworkReply::RemoteHostClosedError, QString())
                    .startsWith(QStringLiteral("Die Verbindung zum Modell-Server ist abgebrochen.")));
    EXPECT_EQ(ModelDownloader::networkErrorText(QNetworkReply::ProtocolFailure, QStringLiteral("Protocol error")),
              QStringLiteral("Download fehlgeschlagen: Protocol error. Versuche es später noch einmal oder wähle eine "
                             "Modelldatei."));
}

} // namespace
