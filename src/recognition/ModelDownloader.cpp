#include "ModelDownloader.h"

#include "WhisperEngine.h"
#include "core/ModelCatalog.h"
#include "core/Timer.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

std::filesystem::path fsPath(const QString& path)
{
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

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
    std::filesystem::create_directories(fsPath(folder), ec);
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
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_temporary.close();
    if (!m_temporary.fileName().isEmpty())
        QFile::remove(m_temporary.fileName());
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
    const QUrl url = WhisperEngine::downloadURL(model, m_repository);

    m_model = model;
    m_destination = destination;
    m_buffer.clear();
    m_buffer.reserve(pieceSize);
    m_sha1.reset();
    m_expected = -1;
    m_total = 0;
    m_timedOut = false;
    m_receivedInWindow = 0;
    m_tooSlow = false;
    m_writeError.reset();
    setDownloading(true);
    setProgress(0.0);
    setError(std::nullopt);

    // Failures before the transfer starts are reported like every other one:
    // after download() has returned.
    const auto failLater = [this](const QString& description) {
        QMetaObject::invokeMethod(
            this,
            [this, description] {
                if (m_isDownloading)
                    fail(description);
            },
            Qt::QueuedConnection);
        return true;
    };
    if (const auto problem = destinationProblem(destination))
        return failLater(*problem);
    // The file streams into the temporary folder and then moves next to the
    // destination: both need room for it, before the first byte.
    const qint64 needed = ModelCatalog::info(model).bytes + spaceMargin;
    for (const QString& folder : {QDir::tempPath(), QFileInfo(destination).absolutePath()}) {
        const qint64 free = m_freeSpace(folder);
        if (free >= 0 && free < needed)
            return failLater(QStringLiteral("Nicht genug Speicherplatz für %1: gebraucht werden etwa %2 MB, frei sind "
                                            "%3 MB in %4. Schaffe Platz und versuche es noch einmal.")
                                 .arg(ModelCatalog::info(model).labelString(), megabytes(needed), megabytes(free),
                                      folder));
    }

    m_temporary.setFileName(QDir::tempPath() + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!m_temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        const QString description =
            QStringLiteral("Die temporäre Datei konnte nicht angelegt werden: ") + m_temporary.errorString();
        m_temporary.setFileName(QString());
        return failLater(description);
    }

    QNetworkRequest request(url);
    // Content-Length must count the bytes we store, not compressed ones.
    request.setRawHeader("Accept-Encoding", "identity");
    m_reply = m_network.get(request);
    // Bounds what piles up in memory while the file is written.
    m_reply->setReadBufferSize(4 * pieceSize);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        m_timeoutTimer->start(m_timeout, false, [this] { onTimeout(); });
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &ModelDownloader::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &ModelDownloader::onFinished);
    m_timeoutTimer->start(m_timeout, false, [this] { onTimeout(); });
    m_progressTimer->start(m_progressWindow, true, [this] { onProgressWindow(); });
    return true;
}

void ModelDownloader::cancel()
{
    if (m_isDownloading)
        endDownload();
}

void ModelDownloader::onReadyRead()
{
    m_timeoutTimer->start(m_timeout, false, [this] { onTimeout(); });
    // An error page is never stored: stop at once, onFinished reports the status.
    if (checkStatus() || !readPieces())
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
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    m_expected = length.isValid() ? length.toLongLong() : -1;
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
    if (m_temporary.write(m_buffer) != m_buffer.size()) {
        m_writeError = QStringLiteral("Die temporäre Datei konnte nicht geschrieben werden: ") + m_temporary.errorString();
        return false;
    }
    m_sha1.addData(m_buffer);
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
        fail(*status);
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
    if (!readPieces()) {
        fail(*m_writeError);
        return;
    }
    if (!m_buffer.isEmpty() && !writePiece()) {
        fail(*m_writeError);
        return;
    }
    if (!m_temporary.flush()) {
        fail(QStringLiteral("Die temporäre Datei konnte nicht geschrieben werden: ") + m_temporary.errorString());
        return;
    }
    m_temporary.close();
    if (m_expected >= 0 && m_total != m_expected) {
        fail(QStringLiteral("Die Verbindung zum Modell-Server ist abgebrochen. Download unvollständig: %1. Versuche "
                            "es noch einmal oder wähle eine Modelldatei.")
                 .arg(fileName));
        return;
    }
    if (const auto mismatch = verify()) {
        fail(*mismatch);
        return;
    }
    setProgress(1.0);
    if (const auto moveError = replaceDestination()) {
        fail(*moveError);
        return;
    }
    endDownload();
    setProgress(1.0);
    emit finished(true, QString());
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

std::optional<QString> ModelDownloader::verify() const
{
    const auto it = m_checksums.find(m_model);
    if (it == m_checksums.end())
        return std::nullopt;
    const ModelChecksum& expected = it->second;
    const QString fileName = WhisperModels::rawValue(m_model);
    if (expected.size && *expected.size != m_total)
        return QStringLiteral("Die heruntergeladene Datei hat nicht die erwartete Größe: ") + fileName;
    if (m_sha1.result().toHex() != expected.sha1.toLower())
        return QStringLiteral("Die heruntergeladene Datei stimmt nicht mit der veröffentlichten Prüfsumme überein: ")
            + fileName;
    return std::nullopt;
}

std::optional<QString> ModelDownloader::replaceDestination()
{
    // The old model stays until the new file replaces it in one step.
    const QString temporary = m_temporary.fileName();
    std::error_code ec;
    std::filesystem::rename(fsPath(temporary), fsPath(m_destination), ec);
    if (!ec)
        return std::nullopt;
    // Across file systems: copy next to the destination first.
    const QString staging = m_destination + QStringLiteral(".download");
    QFile::remove(staging);
    if (QFile::copy(temporary, staging)) {
        std::filesystem::rename(fsPath(staging), fsPath(m_destination), ec);
        if (!ec) {
            QFile::remove(temporary);
            return std::nullopt;
        }
    }
    QFile::remove(staging);
    return QStringLiteral("Das Modell konnte nicht gespeichert werden: ") + m_destination;
}

void ModelDownloader::fail(const QString& description)
{
    endDownload();
    emit finished(false, description);
}

void ModelDownloader::endDownload()
{
    m_timeoutTimer->stop();
    m_progressTimer->stop();
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
        m_reply = nullptr;
    }
    m_temporary.close();
    if (!m_temporary.fileName().isEmpty())
        QFile::remove(m_temporary.fileName());
    m_temporary.setFileName(QString());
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
