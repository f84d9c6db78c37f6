#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class Timer;
class TimerSource;

// Asks the release feed whether a newer Talvinko exists. The feed is a small
// JSON object {"version": "1.2.0", "downloadPage": "https://…", "notes": "…"}
// at an address fixed at build time; without one no check can ever start.
// It never downloads or replaces program files: the result names the
// download page, and the package manager or the user installs.
class UpdaterController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterController)

public:
    struct Result {
        enum class Kind { newer, current, failed };
        Kind kind = Kind::failed;
        QString message;      // German, for the user
        QString version;      // the feed's version, when it could be read
        QUrl downloadPage;    // for a newer version
        QString notes;
    };
    using Clock = std::function<QDateTime()>;

    // `lastCheckFile` remembers when the last automatic check ran.
    UpdaterController(QUrl feed, QString currentVersion, TimerSource& timers, QString lastCheckFile,
                      QObject* parent = nullptr, Clock clock = {});
    ~UpdaterController() override;

    // The address given to the build (TALVINKO_UPDATE_FEED_URL); may be empty.
    static QUrl configuredFeed();
    // $XDG_CACHE_HOME/talvinko/last-update-check
    static QString standardLastCheckFile();

    // An address is set and no check is running.
    bool canCheckForUpdates() const;
    // The user's check: checkFinished follows with whatever came out.
    void checkForUpdates();
    // At most one automatic check a day while an address is set: one now when
    // the last was a day ago or more, then whenever a day has passed. They
    // report only a newer version (updateAvailable).
    void startAutomaticChecks();

    void setTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }

    static constexpr std::chrono::milliseconds defaultTimeout{15000};
    static constexpr std::chrono::hours checkInterval{24};
    static constexpr qint64 maximumFeedBytes = 64 * 1024;

    // The result of a feed body fetched for `currentVersion`.
    static Result evaluate(const QByteArray& body, const QString& currentVersion);

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const UpdaterController::Result& result);
    void updateAvailable(const UpdaterController::Result& result);

private:
    bool hasFeed() const;
    void start(bool userInitiated);
    void finish(QNetworkReply* reply, bool userInitiated);
    void automaticTick();
    std::optional<QDateTime> lastAutomaticCheck() const;
    void rememberAutomaticCheck();

    QUrl m_feed;
    QString m_currentVersion;
    TimerSource& m_timers;
    QString m_lastCheckFile;
    Clock m_clock;
    std::unique_ptr<QNetworkAccessManager> m_network;
    QPointer<QNetworkReply> m_reply;
    std::unique_ptr<Timer> m_timeoutTimer;
    std::unique_ptr<Timer> m_automaticTimer;
    std::chrono::milliseconds m_timeout = defaultTimeout;
    bool m_timedOut = false;
    bool m_tooLarge = false;
};
