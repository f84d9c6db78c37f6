#include "UpdaterController.h"

#include "core/Timer.h"
#include "core/TimerSource.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVersionNumber>

namespace {

// "1.2.0" or "v1.2.0"; anything else (suffixes, letters) cannot be compared.
std::optional<QVersionNumber> parseVersion(QString text)
{
    text = text.trimmed();
    if (text.startsWith(QLatin1Char('v')))
        text.remove(0, 1);
    qsizetype suffix = 0;
    const QVersionNumber version = QVersionNumber::fromString(text, &suffix);
    if (version.isNull() || suffix != text.size())
        return std::nullopt;
    return version;
}

UpdaterController::Result failure(const QString& message)
{
    UpdaterController::Result result;
    result.kind = UpdaterController::Result::Kind::failed;
    result.message = message;
    return result;
}

// The hourly look at the calendar: cheap, and a suspended laptop catches up
// within an hour of waking.
constexpr std::chrono::hours kAutomaticTick{1};

} // namespace

UpdaterController::UpdaterController(QUrl feed, QString currentVersion, TimerSource& timers, QString lastCheckFile,
                                     QObject* parent, Clock clock)
    : QObject(parent)
    , m_feed(std::move(feed))
    , m_currentVersion(std::move(currentVersion))
    , m_timers(timers)
    , m_lastCheckFile(std::move(lastCheckFile))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_timeoutTimer(m_timers.createTimer())
{
}

UpdaterController::~UpdaterController()
{
    if (m_reply)
        m_reply->abort();
}

QUrl UpdaterController::configuredFeed() { return QUrl(QStringLiteral(TALVINKO_UPDATE_FEED_URL)); }

QString UpdaterController::standardLastCheckFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
        + QStringLiteral("/talvinko/last-update-check");
}

bool UpdaterController::hasFeed() const
{
    const QString scheme = m_feed.scheme();
    return m_feed.isValid() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool UpdaterController::canCheckForUpdates() const { return hasFeed() && !m_reply; }

void UpdaterController::checkForUpdates()
{
    if (canCheckForUpdates())
        start(true);
}

void UpdaterController::startAutomaticChecks()
{
    if (!hasFeed())
        return;
    m_automaticTimer = m_timers.createTimer();
    m_automaticTimer->start(kAutomaticTick, true, [this] { automaticTick(); });
    automaticTick();
}

void UpdaterController::automaticTick()
{
    if (!canCheckForUpdates())
        return;
    const auto last = lastAutomaticCheck();
    const QDateTime now = m_clock();
    if (last && *last <= now && last->secsTo(now) < std::chrono::seconds(checkInterval).count())
        return;
    rememberAutomaticCheck();
    start(false);
}

std::optional<QDateTime> UpdaterController::lastAutomaticCheck() const
{
    QFile file(m_lastCheckFile);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QDateTime when = QDateTime::fromString(QString::fromLatin1(file.read(64)).trimmed(), Qt::ISODate);
    if (!when.isValid())
        return std::nullopt;
    return when;
}

void UpdaterController::rememberAutomaticCheck()
{
    QDir().mkpath(QFileInfo(m_lastCheckFile).absolutePath());
    QSaveFile file(m_lastCheckFile);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(m_clock().toUTC().toString(Qt::ISODate).toLatin1());
        file.commit();
    }
}

void UpdaterController::start(bool userInitiated)
{
    if (!m_network)
        m_network = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(m_feed);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Talvinko/") + m_currentVersion);
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    m_timedOut = false;
    m_tooLarge = false;
    m_reply = m_network->get(request);
    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this, reply](qint64 received, qint64 total) {
        if (received > maximumFeedBytes || total > maximumFeedBytes) {
            m_tooLarge = true;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated] { finish(reply, userInitiated); });
    m_timeoutTimer->start(m_timeout, false, [this, reply] {
        m_timedOut = true;
        reply->abort();
    });
    emit canCheckForUpdatesChanged(false);
}

void UpdaterController::finish(QNetworkReply* reply, bool userInitiated)
{
    // May run inside the time-out's own callback (abort finishes at once).
    m_timeoutTimer->stop();
    reply->deleteLater();
    m_reply = nullptr;

    Result result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_timedOut) {
        result = failure(QStringLiteral("Der Update-Server antwortet nicht (Zeitüberschreitung). Versuche es "
                                        "später noch einmal."));
    } else if (m_tooLarge) {
        result = failure(QStringLiteral("Die Antwort des Update-Servers ist keine gültige Versionsangabe."));
    } else if (status >= 400) {
        result = failure(QStringLiteral("Der Update-Server hat mit einem Fehler geantwortet (HTTP %1).").arg(status));
    } else if (reply->error() != QNetworkReply::NoError) {
        result = failure(QStringLiteral("Der Update-Server ist nicht erreichbar. Prüfe die Internetverbindung und "
                                        "versuche es später noch einmal."));
    } else {
        result = evaluate(reply->read(maximumFeedBytes + 1), m_currentVersion);
    }

    emit canCheckForUpdatesChanged(canCheckForUpdates());
    if (userInitiated)
        emit checkFinished(result);
    else if (result.kind == Result::Kind::newer)
        emit updateAvailable(result);
}

UpdaterController::Result UpdaterController::evaluate(const QByteArray& body, const QString& currentVersion)
{
    const QString invalid = QStringLiteral("Die Antwort des Update-Servers ist keine gültige Versionsangabe.");
    if (body.size() > maximumFeedBytes)
        return failure(invalid);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return failure(invalid);
    const QJsonObject feed = document.object();
    if (!feed.value(QStringLiteral("version")).isString())
        return failure(invalid);

    Result result;
    result.version = feed.value(QStringLiteral("version")).toString().trimmed();
    result.notes = feed.value(QStringLiteral("notes")).toString().trimmed().left(2000);
    const auto latest = parseVersion(result.version);
    const auto current = parseVersion(currentVersion);
    if (!latest || !current) {
        result.kind = Result::Kind::failed;
        result.message = QStringLiteral("Die Versionsnummer „%1“ des Update-Servers lässt sich nicht mit Version "
                                        "%2 vergleichen.")
                             .arg(result.version.left(40), currentVersion);
        return result;
    }
    if (*latest <= *current) {
        result.kind = Result::Kind::current;
        result.message = QStringLiteral("Talvinko %1 ist die neueste Version.").arg(currentVersion);
        return result;
    }
    const QUrl page(feed.value(QStringLiteral("downloadPage")).toString().trimmed(), QUrl::StrictMode);
    if (!page.isValid() || (page.scheme() != QLatin1String("https") && page.scheme() != QLatin1String("http")))
        return failure(invalid);
    result.kind = Result::Kind::newer;
    result.downloadPage = page;
    result.message = QStringLiteral("Talvinko %1 ist verfügbar (du hast Version %2).")
                         .arg(latest->toString(), currentVersion);
    return result;
}
