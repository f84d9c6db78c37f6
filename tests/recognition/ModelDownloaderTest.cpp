#include "LoopbackHttpServer.h"
#include "ManualTimerSource.h"
#include "TempHome.h"
#include "core/ModelCatalog.h"
#include "recognition/ModelDownloader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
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
               LoopbackHttpServer::Ending ending = LoopbackHttpServer::Ending::complete,
               QList<std::pair<QByteArray, QByteArray>> headers = {}, bool honourRanges = false)
    {
        LoopbackHttpServer::Response response;
        response.body = bytes;
        response.announceLength = announceLength;
        response.ending = ending;
        response.headers = std::move(headers);
        response.honourRanges = honourRanges;
        server.setResponse(response);
        downloader.setChecksums({{WhisperModel::medium, {sha1Hex(bytes), bytes.size()}}});
    }

    // Starts a download to destination and waits for its end.
    bool downloadAgain(WhisperModel model = WhisperModel::medium)
    {
        outcome.reset();
        progress.clear();
        return downloader.download(model, destination) && waitForOutcome();
    }

    QString partial() const { return ModelDownloader::partialPath(destination); }

    QByteArray partialContents() const
    {
        QFile file(partial());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

    // Files a download left beside the destination or in the temporary folder.
    QStringList leftovers() const
    {
        const QDir models = QFileInfo(destination).absoluteDir();
        QStringList files;
        for (const QString& name : models.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name != QFileInfo(destination).fileName())
                files << name;
        }
        return files + QDir(m_temporaryFolder.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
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
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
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

TEST_P(DownloadFailureTest, KeepsTheOldModelAndLeavesNoFileBehind)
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
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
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

// A model without a published checksum (Parakeet): the model server
// redirects to the file and announces its SHA-256 and size on the redirect,
// as the large-file storage does. What it announces is checked; without an
// announcement the length the server gives is all there is.
struct AnnouncementCase {
    const char* name;
    // The redirect's X-Linked-Etag and X-Linked-Size lines (empty: none).
    QByteArray etag;
    QByteArray size;
    bool succeeds;
    bool checksumVerified;
    const char* message;
};

void PrintTo(const AnnouncementCase& c, std::ostream* os) { *os << c.name; }

class AnnouncedChecksumTest : public ModelDownloaderTest, public ::testing::WithParamInterface<AnnouncementCase> {
};

TEST_P(AnnouncedChecksumTest, ChecksWhatTheServerAnnounces)
{
    const AnnouncementCase& c = GetParam();
    const WhisperModel model = WhisperModel::parakeetV3Q8_0;
    const QByteArray file = "/models/resolve/main/" + WhisperModels::rawValue(model).toUtf8();
    destination = home.dataHome() + QStringLiteral("/Talvinko/Models/") + WhisperModels::rawValue(model);
    ASSERT_FALSE(downloader.checksums().contains(model));
    const QByteArray bytes = body(kThreePiecesAndFive);
    LoopbackHttpServer::Response redirect;
    redirect.status = 302;
    redirect.reason = "Found";
    redirect.headers = {{"Location", server.url().toString().toUtf8() + "/storage/blob"}};
    if (!c.etag.isEmpty())
        redirect.headers.append({"X-Linked-Etag", c.etag});
    if (!c.size.isEmpty())
        redirect.headers.append({"X-Linked-Size", c.size});
    server.setResponse(file, redirect);
    LoopbackHttpServer::Response blob;
    blob.body = bytes;
    // The file server's own tag is something else.
    blob.headers = {{"ETag", "\"0123456789abcdef0123456789abcdef-42\""}};
    server.setResponse(blob);

    ASSERT_TRUE(downloader.download(model, destination));
    ASSERT_TRUE(waitForOutcome());
    EXPECT_EQ(outcome->succeeded, c.succeeds) << qPrintable(outcome->error);
    EXPECT_TRUE(outcome->error.contains(QString::fromUtf8(c.message))) << qPrintable(outcome->error);
    EXPECT_EQ(downloader.wasChecksumVerified(), c.checksumVerified);
    EXPECT_EQ(destinationContents(), c.succeeds ? bytes : QByteArray());
    EXPECT_EQ(server.requestedPaths(), (QList<QByteArray>{file, "/models/storage/blob"}));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
}

QByteArray sha256Hex(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

INSTANTIATE_TEST_SUITE_P(
    Announcements, AnnouncedChecksumTest,
    ::testing::Values(
        AnnouncementCase{"Matching", "\"" + sha256Hex(body(kThreePiecesAndFive)) + "\"",
                         QByteArray::number(kThreePiecesAndFive), true, true, ""},
        AnnouncementCase{"MatchingWeakInCapitals", "W/\"" + sha256Hex(body(kThreePiecesAndFive)).toUpper() + "\"", "",
                         true, true, ""},
        AnnouncementCase{"OtherChecksum", "\"" + sha256Hex("another file") + "\"", "", false, false,
                         "vom Server angekündigten Prüfsumme"},
        AnnouncementCase{"OtherSize", "", QByteArray::number(kThreePiecesAndFive + 1), false, false,
                         "angekündigte Größe"},
        // A git object id, not a SHA-256: nothing to check it against.
        AnnouncementCase{"NotASha256", "\"0a1b2c3d4e5f60718293a4b5c6d7e8f901234567\"", "", true, false, ""},
        AnnouncementCase{"NoAnnouncement", "", "", true, false, ""}),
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
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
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
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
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
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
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
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));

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
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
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

// Continuing an interrupted download. The first try breaks off halfway;
// what arrived stays beside the destination with the server's validator, and
// the next try asks only for the rest.
const qint64 kEightPiecesAndFive = 8 * kPiece + 5;
const QByteArray kFirstTag = QByteArrayLiteral("\"v1\"");

QByteArray changedBody()
{
    QByteArray bytes = body(6 * kPiece + 7);
    std::reverse(bytes.begin(), bytes.end());
    return bytes;
}

struct ResumeCase {
    const char* name;
    // The validator header of the first try; the second keeps it unless the
    // file has changed.
    std::pair<QByteArray, QByteArray> validator;
    bool honourRanges;
    // The second try finds another file with another ETag.
    bool fileChanged;
    // The partial file's bytes are overwritten before the second try.
    bool corruptPartial;
    // The second try continues the partial file (206) rather than starting over.
    bool continues;
    const char* message;
};

void PrintTo(const ResumeCase& c, std::ostream* os) { *os << c.name; }

class ResumeTest : public ModelDownloaderTest, public ::testing::WithParamInterface<ResumeCase> {
};

TEST_P(ResumeTest, TheNextTryContinuesOnlyWhatStillFits)
{
    const ResumeCase& c = GetParam();
    const QByteArray first = body(kEightPiecesAndFive);
    serve(first, true, LoopbackHttpServer::Ending::dropHalfway, {c.validator});
    placeOldModel();
    ASSERT_TRUE(downloadAgain());
    ASSERT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.startsWith(QStringLiteral("Die Verbindung zum Modell-Server ist abgebrochen.")))
        << qPrintable(outcome->error);
    const qint64 kept = QFileInfo(partial()).size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, first.size());
    EXPECT_EQ(partialContents(), first.left(kept));
    EXPECT_TRUE(QFile::exists(ModelDownloader::partialInfoPath(destination)));
    EXPECT_EQ(destinationContents(), kOldModel);

    if (c.corruptPartial) {
        QFile file(partial());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray(kept, 'x'));
    }
    const QByteArray second = c.fileChanged ? changedBody() : first;
    serve(second, true, LoopbackHttpServer::Ending::complete,
          {c.fileChanged ? std::pair<QByteArray, QByteArray>{"ETag", "\"v2\""} : c.validator}, c.honourRanges);
    ASSERT_TRUE(downloadAgain());

    const auto request = server.requests().back();
    EXPECT_EQ(request.headers.value("range"), "bytes=" + QByteArray::number(kept) + '-');
    EXPECT_EQ(request.headers.value("if-range"), c.validator.second);
    // The progress goes on from what was there, or back to 0 for a new start.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.front(), double(kept) / double(first.size()));
    std::vector<double> expected;
    const qint64 from = c.continues ? kept : 0;
    if (!c.continues)
        expected.push_back(0.0);
    for (qint64 total = from + kPiece; total <= second.size(); total += kPiece)
        expected.push_back(double(total) / double(second.size()));
    if (c.message) {
        EXPECT_FALSE(outcome->succeeded);
        EXPECT_TRUE(outcome->error.contains(QString::fromUtf8(c.message))) << qPrintable(outcome->error);
        EXPECT_EQ(destinationContents(), kOldModel);
        EXPECT_LT(downloader.progress(), 1.0);
        EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
        // With nothing left to continue, the try after that fetches the whole file.
        ASSERT_TRUE(downloadAgain());
        EXPECT_FALSE(server.requests().back().headers.contains("range"));
        EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
        EXPECT_EQ(destinationContents(), second);
        return;
    }
    expected.insert(expected.end(), {1.0, 1.0});
    EXPECT_EQ(std::vector<double>(progress.begin() + 1, progress.end()), expected);
    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
    EXPECT_TRUE(downloader.wasChecksumVerified());
    EXPECT_EQ(destinationContents(), second);
    EXPECT_EQ(downloader.bytesReceived(), second.size());
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
}

INSTANTIATE_TEST_SUITE_P(
    Resumes, ResumeTest,
    ::testing::Values(
        ResumeCase{"AfterADroppedConnection", {"ETag", kFirstTag}, true, false, false, true, nullptr},
        ResumeCase{"ByModificationTime",
                   {"Last-Modified", "Tue, 14 Jan 2025 09:30:00 GMT"},
                   true,
                   false,
                   false,
                   true,
                   nullptr},
        ResumeCase{"ServerIgnoresRanges", {"ETag", kFirstTag}, false, false, false, false, nullptr},
        ResumeCase{"FileChangedOnTheServer", {"ETag", kFirstTag}, true, true, false, false, nullptr},
        ResumeCase{"CorruptedPartialFile",
                   {"ETag", kFirstTag},
                   true,
                   false,
                   true,
                   true,
                   "Die heruntergeladene Datei stimmt nicht mit der veröffentlichten Prüfsumme überein"}),
    [](const auto& info) { return std::string(info.param.name); });

struct KeepCase {
    const char* name;
    QList<std::pair<QByteArray, QByteArray>> headers;
    bool announceLength;
    bool publishedChecksum;
    bool kept;
};

void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.name; }

class KeepPartialTest : public ModelDownloaderTest, public ::testing::WithParamInterface<KeepCase> {
};

// Only a partial file the next try can continue and check is kept.
TEST_P(KeepPartialTest, KeepsWhatArrivedOnlyWhenItCanBeContinued)
{
    const KeepCase& c = GetParam();
    serve(body(kEightPiecesAndFive), c.announceLength, LoopbackHttpServer::Ending::dropHalfway, c.headers);
    if (!c.publishedChecksum)
        downloader.setChecksums({});
    ASSERT_TRUE(downloadAgain());
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_EQ(QFile::exists(partial()), c.kept);
    EXPECT_EQ(QFile::exists(ModelDownloader::partialInfoPath(destination)), c.kept);
    if (!c.kept) {
        EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Validators, KeepPartialTest,
    ::testing::Values(
        KeepCase{"StrongETag", {{"ETag", kFirstTag}}, true, true, true},
        KeepCase{"WeakETagOnly", {{"ETag", "W/\"v1\""}}, true, true, false},
        KeepCase{"WeakETagAndModificationTime",
                 {{"ETag", "W/\"v1\""}, {"Last-Modified", "Tue, 14 Jan 2025 09:30:00 GMT"}},
                 true,
                 true,
                 true},
        KeepCase{"NoValidator", {}, true, true, false},
        // Without a length the transfer cannot tell a break from the end.
        KeepCase{"NoLength", {{"ETag", kFirstTag}}, false, true, false},
        KeepCase{"NothingToCheckTheWholeFileAgainst", {{"ETag", kFirstTag}}, true, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A Parakeet file: checked against the SHA-256 the model server announces on
// the redirect, which the next try need not announce again. The range request
// follows the redirect to the file server.
TEST_F(ModelDownloaderTest, AContinuedDownloadIsCheckedAgainstTheAnnouncedChecksum)
{
    const WhisperModel model = WhisperModel::parakeetV3Q8_0;
    const QByteArray file = "/models/resolve/main/" + WhisperModels::rawValue(model).toUtf8();
    destination = home.dataHome() + QStringLiteral("/Talvinko/Models/") + WhisperModels::rawValue(model);
    const QByteArray bytes = body(kEightPiecesAndFive);
    LoopbackHttpServer::Response redirect;
    redirect.status = 302;
    redirect.reason = "Found";
    redirect.headers = {{"Location", server.url().toString().toUtf8() + "/storage/blob"},
                        {"X-Linked-Etag", "\"" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()
                                              + "\""}};
    server.setResponse(file, redirect);
    LoopbackHttpServer::Response blob;
    blob.body = bytes;
    blob.headers = {{"ETag", "\"blob-1\""}};
    blob.ending = LoopbackHttpServer::Ending::dropHalfway;
    server.setResponse(blob);
    ASSERT_TRUE(downloadAgain(model));
    ASSERT_FALSE(outcome->succeeded);
    const qint64 kept = QFileInfo(partial()).size();
    ASSERT_GT(kept, 0);

    redirect.headers.removeLast();
    server.setResponse(file, redirect);
    blob.ending = LoopbackHttpServer::Ending::complete;
    blob.honourRanges = true;
    server.setResponse(blob);
    ASSERT_TRUE(downloadAgain(model));
    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
    EXPECT_TRUE(downloader.wasChecksumVerified());
    EXPECT_EQ(destinationContents(), bytes);
    const auto request = server.requests().back();
    EXPECT_EQ(request.path, "/models/storage/blob");
    EXPECT_EQ(request.headers.value("range"), "bytes=" + QByteArray::number(kept) + '-');

    // The same continuation of a file that is not the announced one fails the check.
    blob.ending = LoopbackHttpServer::Ending::dropHalfway;
    server.setResponse(blob);
    redirect.headers.append({"X-Linked-Etag", "\"" + sha256Hex("another file") + "\""});
    server.setResponse(file, redirect);
    downloader.setChecksums({});
    QFile::remove(destination);
    ASSERT_TRUE(downloadAgain(model));
    ASSERT_TRUE(QFile::exists(partial()));
    blob.ending = LoopbackHttpServer::Ending::complete;
    server.setResponse(blob);
    ASSERT_TRUE(downloadAgain(model));
    EXPECT_TRUE(server.requests().back().headers.contains("range"));
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.contains(QStringLiteral("vom Server angekündigten Prüfsumme")))
        << qPrintable(outcome->error);
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
}

struct MisfitCase {
    const char* name;
    int status;
    QByteArray reason;
    // The Content-Range of the answer, given the bytes of the partial file,
    // for a body of kEightPiecesAndFive.
    QByteArray (*contentRange)(qint64 kept);
    const char* message;
};

void PrintTo(const MisfitCase& c, std::ostream* os) { *os << c.name; }

class MisfitTest : public ModelDownloaderTest, public ::testing::WithParamInterface<MisfitCase> {
};

// An answer to the range request that does not fit onto the partial file
// ends the download and removes the partial file, so the next try starts afresh.
TEST_P(MisfitTest, APartThatDoesNotFitIsNotAppended)
{
    const MisfitCase& c = GetParam();
    const QByteArray bytes = body(kEightPiecesAndFive);
    serve(bytes, true, LoopbackHttpServer::Ending::dropHalfway, {{"ETag", kFirstTag}});
    ASSERT_TRUE(downloadAgain());
    const qint64 kept = QFileInfo(partial()).size();
    ASSERT_GT(kept, 7);

    LoopbackHttpServer::Response misfit;
    misfit.status = c.status;
    misfit.reason = c.reason;
    misfit.body = c.status == 206 ? bytes.mid(7) : QByteArray();
    misfit.headers = {{"ETag", kFirstTag}, {"Content-Range", c.contentRange(kept)}};
    server.setResponse(misfit);
    ASSERT_TRUE(downloadAgain());
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.startsWith(QString::fromUtf8(c.message))) << qPrintable(outcome->error);
    EXPECT_FALSE(QFile::exists(destination));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
}

INSTANTIATE_TEST_SUITE_P(
    Misfits, MisfitTest,
    ::testing::Values(
        MisfitCase{"FromAnotherOffset", 206, "Partial Content",
                   [](qint64) {
                       return "bytes 7-" + QByteArray::number(kEightPiecesAndFive - 1) + '/'
                           + QByteArray::number(kEightPiecesAndFive);
                   },
                   "Download fehlgeschlagen: Der Server schickte nicht den erbetenen Teil der Datei."},
        MisfitCase{"OfAnotherLength", 206, "Partial Content",
                   [](qint64 kept) {
                       return "bytes " + QByteArray::number(kept) + '-' + QByteArray::number(kEightPiecesAndFive + 99)
                           + '/' + QByteArray::number(kEightPiecesAndFive + 100);
                   },
                   "Download fehlgeschlagen: Der Server schickte nicht den erbetenen Teil der Datei."},
        MisfitCase{"RangeNotSatisfiable", 416, "Range Not Satisfiable",
                   [](qint64) { return "bytes */" + QByteArray::number(kEightPiecesAndFive); },
                   "Download fehlgeschlagen: Der Server antwortete mit HTTP-Status 416"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ModelDownloaderTest, ACancelledOrAbandonedDownloadIsContinuedNextTime)
{
    const QByteArray bytes = body(kEightPiecesAndFive);
    serve(bytes, true, LoopbackHttpServer::Ending::stallHalfway, {{"ETag", kFirstTag}});
    ASSERT_TRUE(downloader.download(WhisperModel::medium, destination));
    ASSERT_TRUE(QTest::qWaitFor([this] { return downloader.bytesReceived() > 0; }, 10000));
    downloader.cancel();
    const qint64 kept = QFileInfo(partial()).size();
    EXPECT_EQ(kept, downloader.bytesReceived());

    // A downloader that goes away keeps it as well.
    serve(bytes, true, LoopbackHttpServer::Ending::stallHalfway, {{"ETag", kFirstTag}}, true);
    {
        ModelDownloader abandoned(timers);
        abandoned.setRepository(server.url());
        abandoned.setChecksums(downloader.checksums());
        ASSERT_TRUE(abandoned.download(WhisperModel::medium, destination));
        ASSERT_TRUE(QTest::qWaitFor([&abandoned, kept] { return abandoned.bytesReceived() > kept; }, 10000));
    }
    const qint64 keptLater = QFileInfo(partial()).size();
    EXPECT_GT(keptLater, kept);
    EXPECT_EQ(server.requests().back().headers.value("range"), "bytes=" + QByteArray::number(kept) + '-');

    serve(bytes, true, LoopbackHttpServer::Ending::complete, {{"ETag", kFirstTag}}, true);
    ASSERT_TRUE(downloadAgain());
    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
    EXPECT_EQ(server.requests().back().headers.value("range"), "bytes=" + QByteArray::number(keptLater) + '-');
    EXPECT_EQ(destinationContents(), bytes);
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
}

// The free space asked for is what is still missing.
TEST_F(ModelDownloaderTest, TheBytesAlreadyThereCountTowardsTheRoomNeeded)
{
    const QByteArray bytes = body(kEightPiecesAndFive);
    serve(bytes, true, LoopbackHttpServer::Ending::dropHalfway, {{"ETag", kFirstTag}});
    ASSERT_TRUE(downloadAgain());
    const qint64 kept = QFileInfo(partial()).size();
    ASSERT_GT(kept, 0);
    serve(bytes, true, LoopbackHttpServer::Ending::complete, {{"ETag", kFirstTag}}, true);
    const qint64 missing = ModelCatalog::info(WhisperModel::medium).bytes + ModelDownloader::spaceMargin - kept;

    downloader.setFreeSpace([missing](const QString&) { return missing - 1; });
    ASSERT_TRUE(downloadAgain());
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.startsWith(QStringLiteral("Nicht genug Speicherplatz"))) << qPrintable(outcome->error);
    // Nothing was fetched, and what is there stays.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(QFileInfo(partial()).size(), kept);

    downloader.setFreeSpace([missing](const QString&) { return missing; });
    ASSERT_TRUE(downloadAgain());
    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
    EXPECT_EQ(destinationContents(), bytes);
}

TEST_F(ModelDownloaderTest, AnotherModelsPartialFileIsRemovedWhenADownloadStarts)
{
    serve(body(kEightPiecesAndFive), true, LoopbackHttpServer::Ending::dropHalfway, {{"ETag", kFirstTag}});
    ASSERT_TRUE(downloadAgain());
    const QString medium = partial();
    ASSERT_TRUE(QFile::exists(medium));

    destination = home.dataHome() + QStringLiteral("/Talvinko/Models/ggml-large-v3-turbo.bin");
    serve(body(kPiece));
    downloader.setChecksums({{WhisperModel::largeTurbo, {sha1Hex(body(kPiece)), std::nullopt}}});
    ASSERT_TRUE(downloadAgain(WhisperModel::largeTurbo));
    EXPECT_TRUE(outcome->succeeded) << qPrintable(outcome->error);
    EXPECT_FALSE(QFile::exists(medium));
    EXPECT_TRUE(leftovers().isEmpty()) << qPrintable(leftovers().join(QLatin1Char(' ')));
}

TEST_F(ModelDownloaderTest, LeavesTheFolderAloneWhileAnotherTalvinkoDownloadsIntoIt)
{
    serve(body(kEightPiecesAndFive), true, LoopbackHttpServer::Ending::dropHalfway, {{"ETag", kFirstTag}});
    ASSERT_TRUE(downloadAgain());
    const QString medium = partial();
    const qint64 mediumBytes = QFileInfo(medium).size();
    ASSERT_GT(mediumBytes, 0);

    // The other Talvinko holds the folder's lock while its download runs.
    QLockFile other(QFileInfo(destination).absolutePath() + QStringLiteral("/.download.lock"));
    ASSERT_TRUE(other.tryLock(0));
    destination = home.dataHome() + QStringLiteral("/Talvinko/Models/ggml-large-v3-turbo.bin");
    serve(body(kPiece));
    const auto requestsBefore = server.requests().size();
    ASSERT_TRUE(downloadAgain(WhisperModel::largeTurbo));
    EXPECT_FALSE(outcome->succeeded);
    EXPECT_TRUE(outcome->error.startsWith(QStringLiteral("Ein anderes Talvinko lädt gerade ein Modell")))
        << qPrintable(outcome->error);
    EXPECT_EQ(QFileInfo(medium).size(), mediumBytes);
    EXPECT_EQ(server.requests().size(), requestsBefore);

    // Once it has ended, the next try runs.
    other.unlock();
    downloader.setChecksums({{WhisperModel::largeTurbo, {sha1Hex(body(kPiece)), std::nullopt}}});
    ASSERT_TRUE(downloadAgain(WhisperModel::largeTurbo));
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
