#pragma once

#include "core/TimerSource.h"
#include "core/WhisperModel.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QLockFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <atomic>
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

// Fetches one model file into the models folder: streamed into
// "<file>.download" next to the destination in 64 KiB pieces, with the
// progress published once per piece, and renamed to the destination when it
// is complete and checked. The destination's folder must be writable before
// a byte is fetched. A transfer that fails, times out, crawls below the
// minimum progress or ends with an HTTP error status never touches the
// destination; what arrived stays for the next try only where that try can
// continue it (below), otherwise nothing is left behind. A file that does not
// match the model's published checksum is removed. For a model without a
// published checksum, the SHA-256 and the size the model server announces
// with the download (announcedSha256Header, announcedSizeHeader, on the
// redirect to the file) take its place where they are given.
//
// Continuing: next to the partial file, "<file>.download.json" keeps the
// address, the server's validator (a strong ETag, else Last-Modified) and the
// file's whole length. The next download of the same model asks only for the
// missing bytes (Range with If-Range); a 206 answer from that offset is
// appended, a whole file (the server ignores ranges or the file has changed)
// replaces the partial one from its first byte. The checksum always covers
// the whole file: the bytes already there are hashed off the main thread
// before the request. A partial file is kept only with a validator, a known
// length and a checksum (published or announced) to check the joined file
// against. Lives on the main thread; all signals come from there.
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
    // A download still running is abandoned like cancel().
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
    // The model server's headers for a stored file's SHA-256 (quoted hex,
    // the ETag of its large-file storage) and its size in bytes.
    static constexpr const char* announcedSha256Header = "X-Linked-Etag";
    static constexpr const char* announcedSizeHeader = "X-Linked-Size";
    // Whether the running or last download was checked against a checksum
    // (published or announced), not only against its length.
    bool wasChecksumVerified() const { return m_checksumVerified; }

    // The German text for a failed connection, with what to do about it.
    static QString networkErrorText(int networkError, const QString& detail);

    // Where a download to destination keeps what has arrived, and what the
    // next try needs to continue it.
    static QString partialPath(const QString& destination);
    // A download into destination that stopped and will be continued: the
    // bytes that are there and the whole file's.
    struct Resumable {
        qint64 received;
        qint64 expected;
    };
    static std::optional<Resumable> resumable(const QString& destination);
    static QString partialInfoPath(const QString& destination);
    // Removes both, for a destination that has its file by other means.
    static void discardPartial(const QString& destination);

    // Starts downloading the model to destination; finished() tells how it
    // ended. False, and nothing started, while another download runs.
    bool download(WhisperModel model, const QString& destination);
    // Abandons the running download without finished(): the destination
    // stays as it was, and the partial file stays only for a next try that
    // can continue it.
    void cancel();

    // Bytes of the running or last download's file so far (a continued one
    // counts what was there before), and the file's whole length (-1 when
    // the server announced none).
    qint64 bytesReceived() const { return m_total; }
    qint64 bytesExpected() const { return m_expected; }

signals:
    void progressChanged(double progress);
    void isDownloadingChanged(bool isDownloading);
    void errorChanged();
    // errorDescription is empty on success.
    void finished(bool succeeded, const QString& errorDescription);

private:
    // The hash state of the file's bytes so far; handed to a worker thread
    // to take in the bytes of a partial file.
    struct Hashes {
        QCryptographicHash sha1{QCryptographicHash::Sha1};
        QCryptographicHash sha256{QCryptographicHash::Sha256};
    };
    enum class PartialFile { keepIfResumable, discard };

    void takeUpPartial();
    bool canResume() const;
    void hashPartial();
    void partialHashed(std::shared_ptr<Hashes> hashes);
    void startRequest();
    bool acceptResponse();
    void restartFromZero();
    void storePartialInfo() const;
    int statusCode() const;
    void onReadyRead();
    void onFinished();
    void onTimeout();
    void onProgressWindow();
    bool readPieces();
    bool writePiece();
    std::optional<QString> checkStatus() const;
    void noteAnnouncement();
    std::optional<QString> verify();
    std::optional<QString> replaceDestination();
    void fail(const QString& description, PartialFile partial = PartialFile::keepIfResumable);
    void endDownload(PartialFile partial);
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
    // Tells the results of a posted step apart from those of a later download.
    quint64 m_attempt = 0;
    std::shared_ptr<std::atomic<bool>> m_hashCancelled;
    WhisperModel m_model = WhisperModel::tiny;
    QString m_destination;
    QUrl m_url;
    QFile m_partial;
    // Held for the time of a download: another Talvinko (a second session of
    // the same user) must not remove or write the partial files meanwhile.
    std::unique_ptr<QLockFile> m_folderLock;
    // Bytes of the partial file when the request was sent.
    qint64 m_offset = 0;
    QByteArray m_validator;
    bool m_responseAccepted = false;
    std::optional<QString> m_responseError;
    QByteArray m_buffer;
    std::shared_ptr<Hashes> m_hashes;
    std::optional<QByteArray> m_announcedSha256;
    std::optional<qint64> m_announcedSize;
    bool m_checksumVerified = false;
    qint64 m_expected = -1;
    qint64 m_total = 0;
    bool m_timedOut = false;
    qint64 m_receivedInWindow = 0;
    bool m_tooSlow = false;
    std::optional<QString> m_writeError;
};
