#include "ModelDownloader.h"

#include "WhisperEngine.h"
#include "core/ModelCatalog.h"
#include "core/Timer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStorageInfo>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

// The system's reason for a failed file operation, in German for the usual
// ones; others keep the system's own text.
QString reasonFor(int error)
{
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("Keine Berechtigung");
    case EROFS:
        return QStringLiteral("Das Dateisystem ist schreibgeschützt");
    case ENOSPC:
        return QStringLiteral("Kein Speicherplatz mehr frei");
    case EDQUOT:
        return QStringLiteral("Das Speicherkontingent ist erschöpft");
    case ENOTDIR:
        return QStringLiteral("Ein Teil des Pfads ist kein Ordner");
    case ENOENT:
        return QStringLiteral("Der Ordner existiert nicht");
    case ENAMETOOLONG:
        return QStringLiteral("Der Pfad ist zu lang");
    case ELOOP:
        return QStringLiteral("Zu viele symbolische Verknüpfungen im Pfad");
    default:
        return QString::fromLocal8Bit(std::strerror(error));
    }
}

// Why a model file cannot be stored at destination, or nothing: the folder
// is created if needed and a file is created and removed in it, so a
// read-only or foreign folder is found before the transfer, not after it.
std::optional<QString> destinationProblem(const QString& destination)
{
    const QString prefix = QStringLiteral("Das Modell kann nicht gespeichert werden in ");
    const QFileInfo info(destination);
    if (info.isDir())
        return QStringLiteral("Das Modell kann nicht gespeichert werden: %1 ist ein Ordner").arg(destination);
    const QString folder = info.absolutePath();
    std::error_code ec;
    std::filesystem::create_directories(QFileInfo(folder).filesystemFilePath(), ec);
    if (ec)
        return prefix + folder + QStringLiteral(": ") + reasonFor(ec.value());
    const QString probeName = QStringLiteral("/.talvinko-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray probe = QFile::encodeName(folder + probeName);
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return prefix + folder + QStringLiteral(": ") + reasonFor(errno);
    ::close(fd);
    ::unlink(probe.constData());
    return std::nullopt;
}

qint64 storageFreeSpace(const QString& folder)
{
    const QStorageInfo storage(folder);
    return storage.isValid() ? storage.bytesAvailable() : -1;
}

QString megabytes(qint64 bytes)
{
    return QLocale(QLocale::German).toString((bytes + 999999) / 1000000);
}

// What the next try needs to continue a partial file.
struct PartialInfo {
    QString url;
    QByteArray validator;
    qint64 size = 0;
    std::optional<QByteArray> announcedSha256;
};

std::optional<PartialInfo> readPartialInfo(const QString& path)
{
    QFile file(path);
    // A few hundred bytes; anything larger is not ours.
    if (!file.open(QIODevice::ReadOnly) || file.size() > 4096)
        return std::nullopt;
    const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
    PartialInfo info{json.value(QStringLiteral("url")).toString(),
                     json.value(QStringLiteral("validator")).toString().toLatin1(),
                     json.value(QStringLiteral("size")).toInteger(), std::nullopt};
    if (const QString sha256 = json.value(QStringLiteral("sha256")).toString(); !sha256.isEmpty())
        info.announcedSha256 = sha256.toLatin1();
    return info;
}

// A validator If-Range may carry: a strong ETag, else the modification time.
QByteArray validatorOf(const QNetworkReply& reply)
{
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    if (!etag.isEmpty() && !etag.startsWith("W/"))
        return etag;
    return reply.rawHeader("Last-Modified").trimmed();
}

struct ContentRange {
    qint64 first;
    qint64 total; // -1 for "*"
};

std::optional<ContentRange> parseContentRange(const QByteArray& value)
{
    static const QRegularExpression pattern(QStringLiteral("^bytes\\s+(\\d+)-(\\d+)/(\\d+|\\*)$"));
    const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(value.trimmed()));
    if (!match.hasMatch())
        return std::nullopt;
    const QString total = match.captured(3);
    return ContentRange{match.captured(1).toLongLong(), total == QLatin1String("*") ? -1 : total.toLongLong()};
}

} // namespace

QString ModelDownloader::networkErrorText(int networkError, const QString& detail)
{
    switch (static_cast<QNetworkReply::NetworkError>(networkError)) {
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("Keine Verbindung zum Modell-Server. Bist du online? Du kannst auch eine Modelldatei "
                              "wählen.");
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Die Verbindung zum Modell-Server ist abgebrochen. Versuche es noch einmal oder wähle "
                              "eine Modelldatei.");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("Keine sichere Verbindung zum Modell-Server möglich. Prüfe Datum und Uhrzeit des "
                              "Computers oder wähle eine Modelldatei.");
    default:
        return QStringLiteral("Download fehlgeschlagen: %1. Versuche es später noch einmal oder wähle eine "
                              "Modelldatei.")
            .arg(detail);
    }
}

ModelChecksums ModelDownloader::publishedChecksums()
{
    ModelChecksums checksums;
    for (const ModelInfo& row : ModelCatalog::rows()) {
        if (const auto sha1 = row.sha1Bytes())
            checksums.emplace(row.model, ModelChecksum{*sha1, std::nullopt});
    }
    return checksums;
}

ModelDownloader::ModelDownloader(TimerSource& timers, QObject* parent)
    : QObject(parent)
    , m_timeoutTimer(timers.createTimer())
    , m_progressTimer(timers.createTimer())
    , m_checksums(publishedChecksums())
    , m_freeSpace(storageFreeSpace)
{
}

ModelDownloader::~ModelDownloader()
{
    // Like endDownload, without signals to receivers that may be going too.
    if (m_hashCancelled)
        *m_hashCancelled = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_partial.close();
    if (m_isDownloading && !m_partial.fileName().isEmpty() && !canResume())
        discardPartial(m_destination);
}

QString ModelDownloader::partialPath(const QString& destination)
{
    return destination + QStringLiteral(".download");
}

std::optional<ModelDownloader::Resumable> ModelDownloader::resumable(const QString& destination)
{
    // A partial file stays only with what continuing it needs.
    const std::optional<PartialInfo> info = readPartialInfo(partialInfoPath(destination));
    if (!info || info->validator.isEmpty())
        return std::nullopt;
    const qint64 received = QFileInfo(partialPath(destination)).size();
    if (received <= 0 || received >= info->size)
        return std::nullopt;
    return Resumable{received, info->size};
}

QString ModelDownloader::partialInfoPath(const QString& destination)
{
    return destination + QStringLiteral(".download.json");
}

void ModelDownloader::discardPartial(const QString& destination)
{
    QFile::remove(partialPath(destination));
    QFile::remove(partialInfoPath(destination));
}

void ModelDownloader::setError(const std::optional<QString>& error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

bool ModelDownloader::download(WhisperModel model, const QString& destination)
{
    if (m_isDownloading)
        return false;
    const quint64 attempt = ++m_attempt;
    m_model = model;
    m_destination = destination;
    m_url = WhisperEngine::downloadURL(model, m_repository);
    m_partial.setFileName(QString());
    m_offset = 0;
    m_validator.clear();
    m_responseAccepted = false;
    m_responseError.reset();
    m_buffer.clear();
    m_buffer.reserve(pieceSize);
    m_hashes = std::make_shared<Hashes>();
    m_hashCancelled = std::make_shared<std::atomic<bool>>(false);
    m_announcedSha256.reset();
    m_announcedSize.reset();
    m_checksumVerified = false;
    m_expected = -1;
    m_total = 0;
    m_timedOut = false;
    m_receivedInWindow = 0;
    m_tooSlow = false;
    m_writeError.reset();
    setDownloading(true);
    setError(std::nullopt);

    // Failures before the transfer starts are reported like every other one:
    // after download() has returned.
    const auto failLater = [this, attempt](const QString& description) {
        QMetaObject::invokeMethod(
            this,
            [this, attempt, description] {
                if (m_isDownloading && m_attempt == attempt)
                    fail(description);
            },
            Qt::QueuedConnection);
        return true;
    };
    if (const auto problem = destinationProblem(destination)) {
        setProgress(0.0);
        return failLater(*problem);
    }
    const QString folder = QFileInfo(destination).absolutePath();
    m_folderLock = std::make_unique<QLockFile>(folder + QStringLiteral("/.download.lock"));
    // A download may take an hour; only a lock whose process has ended is stale.
    m_folderLock->setStaleLockTime(0);
    if (!m_folderLock->tryLock(0)) {
        m_folderLock.reset();
        setProgress(0.0);
        return failLater(QStringLiteral("Ein anderes Talvinko lädt gerade ein Modell in %1. Warte, bis es fertig "
                                        "ist, und versuche es dann noch einmal.")
                             .arg(folder));
    }
    m_partial.setFileName(partialPath(destination));
    takeUpPartial();
    setProgress(m_expected > 0 ? static_cast<double>(m_total) / static_cast<double>(m_expected) : 0.0);

    // Room for what is still missing, before the first byte.
    const qint64 needed = ModelCatalog::info(model).bytes + spaceMargin - m_offset;
    const qint64 free = m_freeSpace(folder);
    if (free >= 0 && free < needed)
        return failLater(QStringLiteral("Nicht genug Speicherplatz für %1: gebraucht werden etwa %2 MB, frei sind "
                                        "%3 MB in %4. Schaffe Platz und versuche es noch einmal.")
                             .arg(ModelCatalog::info(model).labelString(), megabytes(needed), megabytes(free),
                                  folder));
    if (m_offset > 0)
        hashPartial();
    else
        startRequest();
    return true;
}

void ModelDownloader::takeUpPartial()
{
    // At most one partial download is kept: another model's would only take room.
    const QString folder = QFileInfo(m_destination).absolutePath() + QLatin1Char('/');
    for (const WhisperModel other : WhisperModels::allCases()) {
        const QString path = folder + WhisperModels::rawValue(other);
        if (other != m_model && path != m_destination)
            discardPartial(path);
    }

    const QFileInfo partial(m_partial.fileName());
    const std::optional<PartialInfo> info = readPartialInfo(partialInfoPath(m_destination));
    if (partial.isFile() && info && info->url == m_url.toString()) {
        m_validator = info->validator;
        m_expected = info->size;
        m_total = partial.size();
        m_announcedSha256 = info->announcedSha256;
        if (canResume()) {
            m_offset = m_total;
            return;
        }
    }
    discardPartial(m_destination);
    m_validator.clear();
    m_expected = -1;
    m_total = 0;
    m_announcedSha256.reset();
}

bool ModelDownloader::canResume() const
{
    // The joined file must be checkable as a whole.
    const bool checkable = m_checksums.contains(m_model) || m_announcedSha256.has_value();
    return checkable && !m_validator.isEmpty() && m_total > 0 && m_total < m_expected;
}

void ModelDownloader::hashPartial()
{
    QPointer<ModelDownloader> self(this);
    const quint64 attempt = m_attempt;
    const QString path = m_partial.fileName();
    const qint64 length = m_offset;
    const bool sha256 = !m_checksums.contains(m_model);
    const std::shared_ptr<std::atomic<bool>> cancelled = m_hashCancelled;
    QThreadPool::globalInstance()->start([self, attempt, path, length, sha256, cancelled] {
        auto hashes = std::make_shared<Hashes>();
        QFile file(path);
        bool ok = file.open(QIODevice::ReadOnly);
        qint64 done = 0;
        while (ok && done < length && !*cancelled) {
            const QByteArray bytes = file.read(std::min(16 * pieceSize, length - done));
            ok = !bytes.isEmpty();
            hashes->sha1.addData(bytes);
            if (sha256)
                hashes->sha256.addData(bytes);
            done += bytes.size();
        }
        if (!ok || done != length)
            hashes.reset();
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, attempt, hashes] {
                if (self && self->m_isDownloading && self->m_attempt == attempt)
                    self->partialHashed(hashes);
            },
            Qt::QueuedConnection);
    });
}

void ModelDownloader::partialHashed(std::shared_ptr<Hashes> hashes)
{
    if (hashes)
        m_hashes = std::move(hashes);
    else
        restartFromZero();
    startRequest();
}

void ModelDownloader::startRequest()
{
    const QIODevice::OpenMode mode = m_offset > 0 ? QIODevice::WriteOnly | QIODevice::Append
                                                  : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!m_partial.open(mode)) {
        fail(QStringLiteral("Die temporäre Datei konnte nicht angelegt werden: ") + m_partial.errorString());
        return;
    }
    if (m_partial.size() != m_offset)
        restartFromZero();

    QNetworkRequest request(m_url);
    // Content-Length must count the bytes we store, not compressed ones.
    request.setRawHeader("Accept-Encoding", "identity");
    if (m_offset > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + '-');
        request.setRawHeader("If-Range", m_validator);
    }
    m_reply = m_network.get(request);
    // Bounds what piles up in memory while the file is written.
    m_reply->setReadBufferSize(4 * pieceSize);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_timeoutTimer->start(m_timeout, false, [this] { onTimeout(); });
        noteAnnouncement();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &ModelDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ModelDownloader::onFinished);
    m_timeoutTimer->start(m_timeout, false, [this] { onTimeout(); });
    m_progressTimer->start(m_progressWindow, true, [this] { onProgressWindow(); });
}

void ModelDownloader::restartFromZero()
{
    m_partial.resize(0);
    m_hashes = std::make_shared<Hashes>();
    m_offset = 0;
    m_total = 0;
    m_buffer.resize(0);
    setProgress(0.0);
}

bool ModelDownloader::acceptResponse()
{
    if (m_responseAccepted)
        return true;
    m_responseAccepted = true;
    if (statusCode() == 206) {
        // Only the bytes from where the partial file ends fit onto it.
        const std::optional<ContentRange> range = parseContentRange(m_reply->rawHeader("Content-Range"));
        if (m_offset == 0 || !range || range->first != m_offset || (range->total >= 0 && range->total != m_expected)) {
            m_responseError = QStringLiteral("Download fehlgeschlagen: Der Server schickte nicht den erbetenen Teil "
                                             "der Datei. Versuche es noch einmal oder wähle eine Modelldatei.");
            return false;
        }
        return true;
    }
    // A whole file: the server ignores ranges, or the file has changed since
    // the partial one began. It starts over; nothing is appended to old bytes.
    if (m_offset > 0)
        restartFromZero();
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_expected = length.isValid() ? length.toLongLong() : -1;
    m_validator = validatorOf(*m_reply);
    storePartialInfo();
    return true;
}

void ModelDownloader::storePartialInfo() const
{
    const QString path = partialInfoPath(m_destination);
    if (m_validator.isEmpty() || m_expected <= 0) {
        QFile::remove(path);
        return;
    }
    QJsonObject json{{QStringLiteral("url"), m_url.toString()},
                     {QStringLiteral("validator"), QString::fromLatin1(m_validator)},
                     {QStringLiteral("size"), m_expected}};
    if (m_announcedSha256)
        json.insert(QStringLiteral("sha256"), QString::fromLatin1(*m_announcedSha256));
    // Without it the partial file is simply not continued.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(json).toJson(QJsonDocument::Compact)) < 0
        || !file.commit())
        QFile::remove(path);
}

void ModelDownloader::cancel()
{
    if (m_isDownloading)
        endDownload(PartialFile::keepIfResumable);
}

void ModelDownloader::onReadyRead()
{
    m_timeoutTimer->start(m_timeout, false, [this] { onTimeout(); });
    // An error page is never stored: stop at once, onFinished reports the status.
    if (checkStatus() || !acceptResponse() || !readPieces())
        m_reply->abort();
}

void ModelDownloader::onTimeout()
{
    m_timedOut = true;
    if (m_reply)
        m_reply->abort();
}

void ModelDownloader::onProgressWindow()
{
    if (m_receivedInWindow < m_minimumProgress) {
        m_tooSlow = true;
        if (m_reply)
            m_reply->abort();
        return;
    }
    m_receivedInWindow = 0;
}

bool ModelDownloader::readPieces()
{
    while (m_reply->bytesAvailable() > 0) {
        const QByteArray bytes = m_reply->read(pieceSize - m_buffer.size());
        m_receivedInWindow += bytes.size();
        m_buffer += bytes;
        if (m_buffer.size() < pieceSize)
            continue;
        if (!writePiece())
            return false;
        if (m_expected > 0)
            setProgress(static_cast<double>(m_total) / static_cast<double>(m_expected));
    }
    return true;
}

bool ModelDownloader::writePiece()
{
    if (m_partial.write(m_buffer) != m_buffer.size()) {
        m_writeError =
            QStringLiteral("Die temporäre Datei konnte nicht geschrieben werden: ") + m_partial.errorString();
        return false;
    }
    m_hashes->sha1.addData(m_buffer);
    if (!m_checksums.contains(m_model))
        m_hashes->sha256.addData(m_buffer);
    m_total += m_buffer.size();
    m_buffer.resize(0);
    return true;
}

void ModelDownloader::onFinished()
{
    m_timeoutTimer->stop();
    m_progressTimer->stop();
    const QString fileName = WhisperModels::rawValue(m_model);
    if (m_timedOut) {
        fail(QStringLiteral("Zeitüberschreitung beim Herunterladen von ") + fileName);
        return;
    }
    if (m_tooSlow) {
        fail(QStringLiteral("Der Download von %1 kommt nicht voran: weniger als %2 Byte in %3 Sekunden")
                 .arg(fileName)
                 .arg(m_minimumProgress)
                 .arg(double(m_progressWindow.count()) / 1000.0));
        return;
    }
    if (const auto status = checkStatus()) {
        // 416: the partial file does not fit the server's file.
        fail(*status, statusCode() == 416 ? PartialFile::discard : PartialFile::keepIfResumable);
        return;
    }
    if (m_responseError) {
        fail(*m_responseError, PartialFile::discard);
        return;
    }
    if (m_writeError) {
        fail(*m_writeError);
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(networkErrorText(m_reply->error(), m_reply->errorString()));
        return;
    }
    if (!acceptResponse()) {
        fail(*m_responseError, PartialFile::discard);
        return;
    }
    if (!readPieces()) {
        fail(*m_writeError);
        return;
    }
    if (!m_buffer.isEmpty() && !writePiece()) {
        fail(*m_writeError);
        return;
    }
    if (!m_partial.flush()) {
        fail(QStringLiteral("Die temporäre Datei konnte nicht geschrieben werden: ") + m_partial.errorString());
        return;
    }
    m_partial.close();
    if (m_expected >= 0 && m_total != m_expected) {
        fail(QStringLiteral("Die Verbindung zum Modell-Server ist abgebrochen. Download unvollständig: %1. Versuche "
                            "es noch einmal oder wähle eine Modelldatei.")
                 .arg(fileName));
        return;
    }
    if (const auto mismatch = verify()) {
        fail(*mismatch, PartialFile::discard);
        return;
    }
    setProgress(1.0);
    if (const auto moveError = replaceDestination()) {
        fail(*moveError, PartialFile::discard);
        return;
    }
    endDownload(PartialFile::discard);
    setProgress(1.0);
    emit finished(true, QString());
}

int ModelDownloader::statusCode() const
{
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

std::optional<QString> ModelDownloader::checkStatus() const
{
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    const int code = status.toInt();
    if (code >= 200 && code < 300)
        return std::nullopt;
    const QString reason = m_reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    QString description = QStringLiteral("Download fehlgeschlagen: Der Server antwortete mit HTTP-Status %1").arg(code);
    if (!reason.isEmpty())
        description += QStringLiteral(" (%1)").arg(reason);
    return description;
}

void ModelDownloader::noteAnnouncement()
{
    // Qt reports the headers of every response on the way, the redirect's
    // too; the file server's own response carries no announcement.
    QByteArray tag = m_reply->rawHeader(announcedSha256Header).trimmed();
    if (tag.startsWith("W/"))
        tag = tag.mid(2);
    if (tag.size() >= 2 && tag.startsWith('"') && tag.endsWith('"'))
        tag = tag.mid(1, tag.size() - 2);
    static const QRegularExpression sha256(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (sha256.match(QString::fromLatin1(tag)).hasMatch())
        m_announcedSha256 = tag.toLower();
    bool ok = false;
    const qint64 size = m_reply->rawHeader(announcedSizeHeader).trimmed().toLongLong(&ok);
    if (ok && size > 0)
        m_announcedSize = size;
}

std::optional<QString> ModelDownloader::verify()
{
    const QString fileName = WhisperModels::rawValue(m_model);
    const auto it = m_checksums.find(m_model);
    if (it == m_checksums.end()) {
        // No published checksum: what the model server announced, if anything.
        if (m_announcedSize && *m_announcedSize != m_total)
            return QStringLiteral("Die heruntergeladene Datei hat nicht die angekündigte Größe: ") + fileName;
        if (!m_announcedSha256)
            return std::nullopt;
        if (m_hashes->sha256.result().toHex() != *m_announcedSha256)
            return QStringLiteral("Die heruntergeladene Datei stimmt nicht mit der vom Server angekündigten "
                                  "Prüfsumme überein: ")
                + fileName;
        m_checksumVerified = true;
        return std::nullopt;
    }
    const ModelChecksum& expected = it->second;
    if (expected.size && *expected.size != m_total)
        return QStringLiteral("Die heruntergeladene Datei hat nicht die erwartete Größe: ") + fileName;
    if (m_hashes->sha1.result().toHex() != expected.sha1.toLower())
        return QStringLiteral("Die heruntergeladene Datei stimmt nicht mit der veröffentlichten Prüfsumme überein: ")
            + fileName;
    m_checksumVerified = true;
    return std::nullopt;
}

std::optional<QString> ModelDownloader::replaceDestination()
{
    // The old model stays until the new file replaces it in one step; the
    // partial file lies in the same folder.
    std::error_code ec;
    std::filesystem::rename(QFileInfo(m_partial.fileName()).filesystemFilePath(),
                            QFileInfo(m_destination).filesystemFilePath(), ec);
    if (ec)
        return QStringLiteral("Das Modell konnte nicht gespeichert werden: ") + m_destination;
    QFile::remove(partialInfoPath(m_destination));
    return std::nullopt;
}

void ModelDownloader::fail(const QString& description, PartialFile partial)
{
    endDownload(partial);
    emit finished(false, description);
}

void ModelDownloader::endDownload(PartialFile partial)
{
    m_timeoutTimer->stop();
    m_progressTimer->stop();
    if (m_hashCancelled)
        *m_hashCancelled = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_partial.close();
    if (!m_partial.fileName().isEmpty() && (partial == PartialFile::discard || !canResume()))
        discardPartial(m_destination);
    m_partial.setFileName(QString());
    m_folderLock.reset();
    m_buffer.clear();
    setDownloading(false);
}

void ModelDownloader::setProgress(double progress)
{
    m_progress = progress;
    emit progressChanged(progress);
}

void ModelDownloader::setDownloading(bool downloading)
{
    if (m_isDownloading == downloading)
        return;
    m_isDownloading = downloading;
    emit isDownloadingChanged(downloading);
}
