#pragma once

#include "core/TimerSource.h"
#include "core/WhisperModel.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class QNetworkReply;
class Timer;

// What a complete model file must look like: its SHA-1 (lower-case hex) and,
// where known, its size in bytes.
struct ModelChecksum {
    QByteArray sha1;
    std::optional<qint64> size;
};
using ModelChecksums = std::map<WhisperModel, ModelChecksum>;

// Fetches one model file into the models folder: streamed through a file in
// the temporary folder in 64 KiB pieces, with the progress published once per
// piece. The destination's folder must be writable before a byte is fetched.
// A transfer that fails, times out, crawls below the minimum progress, ends
// with an HTTP error status or does not match the model's published checksum
// never touches the destination and leaves no temporary file behind. Lives on
// the main thread; all signals come from there.
class ModelDownloader : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY(ModelDownloader)

public:
    static constexpr qint64 pieceSize = 65536;
    static constexpr std::chrono::milliseconds defaultTimeout{60000};
    static constexpr qint64 defaultMinimumProgress = 1024;
    static constexpr std::chrono::milliseconds defaultProgressWindow{60000};

    // The published checksums of the downloadable models.
    static ModelChecksums publishedChecksums();

    explicit ModelDownloader(TimerSource& timers, QObject* parent = nullptr);
    // A download still running is abandoned and its temporary file removed.
    ~ModelDownloader() override;

    double progress() const { return m_progress; }
    bool isDownloading() const { return m_isDownloading; }
    // The message a view shows; the downloader only clears it when a download starts.
    std::optional<QString> error() const { return m_error; }
    void setError(const std::optional<QString>& error);

    void setRepository(const QUrl& repository) { m_repository = repository; }
    // How long the transfer may go without receiving anything.
    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    // A server that trickles a byte now and then never falls silent: the
    // download ends when fewer than bytes arrive within any window.
    void setMinimumProgress(qint64 bytes, std::chrono::milliseconds window)
    {
        m_minimumProgress = bytes;
        m_progressWindow = window;
    }
    void setChecksums(ModelChecksums checksums) { m_checksums = std::move(checksums); }
    const ModelChecksums& checksums() const { return m_checksums; }
    // Bytes free in a folder; QStorageInfo unless a test gives another.
    using FreeSpace = std::function<qint64(const QString& folder)>;
    void setFreeSpace(FreeSpace freeSpace) { m_freeSpace = std::move(freeSpace); }
    // What a download needs beyond the model's published size.
    static constexpr qint64 spaceMargin = 50 * 1000 * 1000;

    // The German text for a failed connection, with what to do about it.
    static QString networkErrorText(int networkError, const QString& detail);

    // Starts downloading the model to destination; finished() tells how it
    // ended. False, and nothing started, while another download runs.
    bool download(WhisperModel model, const QString& destination);
    // Abandons the running download without finished(): the destination
    // stays as it was and the temporary file is removed.
    void cancel();

    // Bytes of the running or last download written so far, and the length
    // the server announced (-1 when it announced none).
    qint64 bytesReceived() const { return m_total; }
    qint64 bytesExpected() const { return m_expected; }

signals:
    void progressChanged(double progress);
    void isDownloadingChanged(bool isDownloading);
    void errorChanged();
    // errorDescription is empty on success.
    void finished(bool succeeded, const QString& errorDescription);

private:
    void onReadyRead();
    void onFinished();
    void onTimeout();
    void onProgressWindow();
    bool readPieces();
    bool writePiece();
    std::optional<QString> checkStatus() const;
    std::optional<QString> verify() const;
    std::optional<QString> replaceDestination();
    void fail(const QString& description);
    void endDownload();
    void setProgress(double progress);
    void setDownloading(bool downloading);

    QNetworkAccessManager m_network;
    std::unique_ptr<Timer> m_timeoutTimer;
    std::unique_ptr<Timer> m_progressTimer;
    QUrl m_repository;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    qint64 m_minimumProgress = defaultMinimumProgress;
    std::chrono::milliseconds m_progressWindow = defaultProgressWindow;
    ModelChecksums m_checksums;
    FreeSpace m_freeSpace;

    double m_progress = 0.0;
    bool m_isDownloading = false;
    std::optional<QString> m_error;

    // The running download.
    QPointer<QNetworkReply> m_reply;
    WhisperModel m_model = WhisperModel::tiny;
    QString m_destination;
    QFile m_temporary;
    QByteArray m_buffer;
    QCryptographicHash m_sha1{QCryptographicHash::Sha1};
    qint64 m_expected = -1;
    qint64 m_total = 0;
    bool m_timedOut = false;
    qint64 m_receivedInWindow = 0;
    bool m_tooSlow = false;
    std::optional<QString> m_writeError;
};
