#include "DictationHistory.h"

#include "DatabaseDate.h"
#include "SqliteDatabase.h"
#include "core/Logging.h"
#include "core/Timer.h"
#include "core/TimerSource.h"

#include <sqlite3.h>

#include <algorithm>
#include <vector>

namespace {
DictationRecord recordFromRow(const QVariantMap& row)
{
    DictationRecord r;
    r.key = row.value(QStringLiteral("id")).toLongLong();
    r.createdAt = DatabaseDate::fromValue(row.value(QStringLiteral("createdAt")));
    r.application = row.value(QStringLiteral("application")).toString();
    r.text = row.value(QStringLiteral("text")).toString();
    r.rawText = row.value(QStringLiteral("rawText")).toString();
    r.delivery = DictationDeliveries::fromRawValue(row.value(QStringLiteral("delivery")).toString());
    return r;
}

bool matches(const DictationRecord& r, const QString& search)
{
    return search.isEmpty() || r.text.contains(search, Qt::CaseInsensitive)
        || r.rawText.contains(search, Qt::CaseInsensitive) || r.application.contains(search, Qt::CaseInsensitive);
}
} // namespace

namespace DictationDeliveries {

QString rawValue(DictationDelivery delivery)
{
    switch (delivery) {
    case DictationDelivery::pending:
        return QStringLiteral("pending");
    case DictationDelivery::delivered:
        return QStringLiteral("delivered");
    case DictationDelivery::targetGone:
        return QStringLiteral("targetGone");
    case DictationDelivery::windowChanged:
        return QStringLiteral("windowChanged");
    case DictationDelivery::notSent:
        return QStringLiteral("notSent");
    }
    return QStringLiteral("pending");
}

DictationDelivery fromRawValue(const QString& raw)
{
    for (DictationDelivery d :
         {DictationDelivery::delivered, DictationDelivery::targetGone, DictationDelivery::windowChanged,
          DictationDelivery::notSent}) {
        if (rawValue(d) == raw)
            return d;
    }
    return DictationDelivery::pending;
}

} // namespace DictationDeliveries

DictationHistory::DictationHistory(std::unique_ptr<SqliteDatabase> database, HistoryRetention retention,
                                   TimerSource& timers, Clock clock, QObject* parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_retention(retention)
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_cleanupTimer(timers.createTimer())
{
    // The dictation waits for this write: a lock another process holds
    // must not hold up the text for long.
    if (m_database)
        m_database->setBusyTimeout(busyTimeout);
    removeExpired();
    m_cleanupTimer->start(cleanupInterval, true, [this] {
        writeUnsaved();
        removeExpired();
    });
}

DictationHistory::~DictationHistory() = default;

void DictationHistory::setRetention(HistoryRetention retention)
{
    if (retention == m_retention)
        return;
    m_retention = retention;
    removeExpired();
}

qint64 DictationHistory::record(const QString& text, const QString& rawText, const QString& application)
{
    m_lastText = text;
    if (m_retention == HistoryRetention::off)
        return 0;
    DictationRecord r;
    r.key = m_nextMemoryKey--;
    r.createdAt = m_clock().toUTC();
    r.application = application;
    r.text = text;
    r.rawText = rawText;
    const qint64 key = r.key;
    m_unsaved.append(std::move(r));
    writeUnsaved();
    emit changed();
    return databaseKey(key);
}

void DictationHistory::setDelivery(qint64 key, DictationDelivery delivery)
{
    if (key == 0) {
        // Not kept (the history is off), but the user still hears of it.
        DictationRecord unkept;
        unkept.text = m_lastText.value_or(QString());
        unkept.delivery = delivery;
        if (unkept.isDoubtful())
            emit deliveryDoubtful(unkept);
        return;
    }
    key = databaseKey(key);
    DictationRecord marked;
    if (key < 0) {
        const auto it = std::find_if(m_unsaved.begin(), m_unsaved.end(),
                                     [key](const DictationRecord& r) { return r.key == key; });
        if (it == m_unsaved.end())
            return;
        it->delivery = delivery;
        marked = *it;
    } else {
        if (!m_database)
            return;
        std::optional<DictationRecord> row;
        const bool ok = m_database->transaction([&](SqliteDatabase& db) {
            if (!db.execute(QStringLiteral("UPDATE dictations SET delivery = ? WHERE id = ?"),
                            {DictationDeliveries::rawValue(delivery), key}))
                return false;
            const auto rows = db.query(QStringLiteral("SELECT * FROM dictations WHERE id = ?"), {key});
            if (!rows)
                return false;
            if (!rows->empty())
                row = recordFromRow(rows->front());
            return true;
        });
        // A mark that is not written leaves the entry pending: still shown
        // as doubtful, which is the safe side.
        if (!ok)
            reportFailure();
        if (!row) {
            marked.key = key;
            marked.delivery = delivery;
        } else {
            marked = *row;
        }
    }
    emit changed();
    if (marked.isDoubtful())
        emit deliveryDoubtful(marked);
}

QList<DictationRecord> DictationHistory::entries(const QString& search)
{
    QList<DictationRecord> list;
    if (m_database) {
        m_database->transaction([&](SqliteDatabase& db) {
            const auto rows = db.query(QStringLiteral("SELECT * FROM dictations ORDER BY id DESC"));
            if (!rows)
                return false;
            for (const QVariantMap& row : *rows) {
                DictationRecord r = recordFromRow(row);
                if (matches(r, search))
                    list.append(std::move(r));
            }
            return true;
        });
    }
    for (const DictationRecord& r : m_unsaved) {
        if (matches(r, search))
            list.append(r);
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const DictationRecord& a, const DictationRecord& b) { return a.createdAt > b.createdAt; });
    return list;
}

std::optional<QString> DictationHistory::lastText()
{
    if (m_retention == HistoryRetention::off)
        return m_lastText;
    // The newest row only: a key binding asks for this, not for the list.
    std::optional<DictationRecord> newest;
    const bool read = !m_database || m_database->transaction([&](SqliteDatabase& db) {
        const auto rows = db.query(QStringLiteral("SELECT * FROM dictations ORDER BY id DESC LIMIT 1"));
        if (!rows)
            return false;
        if (!rows->empty())
            newest = recordFromRow(rows->front());
        return true;
    });
    for (const DictationRecord& r : m_unsaved) {
        if (!newest || r.createdAt >= newest->createdAt)
            newest = r;
    }
    if (newest)
        return newest->text;
    // Unreadable: this run's last text is better than none.
    return read ? std::nullopt : m_lastText;
}

bool DictationHistory::remove(qint64 key)
{
    key = databaseKey(key);
    const auto unsaved
        = std::find_if(m_unsaved.begin(), m_unsaved.end(), [key](const DictationRecord& r) { return r.key == key; });
    bool ok = true;
    if (unsaved != m_unsaved.end()) {
        m_unsaved.erase(unsaved);
    } else if (m_database) {
        ok = m_database->transaction([key](SqliteDatabase& db) {
            return db.execute(QStringLiteral("DELETE FROM dictations WHERE id = ?"), {key});
        });
        if (!ok)
            reportFailure();
    }
    emit changed();
    return ok;
}

bool DictationHistory::removeAll()
{
    m_unsaved.clear();
    m_lastText.reset();
    bool ok = true;
    if (m_database) {
        ok = m_database->transaction(
            [](SqliteDatabase& db) { return db.execute(QStringLiteral("DELETE FROM dictations")); });
        if (!ok)
            reportFailure();
    }
    emit changed();
    return ok;
}

void DictationHistory::removeExpired()
{
    if (m_retention == HistoryRetention::off) {
        // Nothing is to be kept, not even in memory.
        m_unsaved.clear();
        if (m_database)
            m_database->transaction(
                [](SqliteDatabase& db) { return db.execute(QStringLiteral("DELETE FROM dictations")); });
        emit changed();
        return;
    }
    const std::optional<std::chrono::hours> age = HistoryRetentions::maximumAge(m_retention);
    if (!age)
        return;
    const QDateTime cutoff = m_clock().toUTC().addSecs(-std::chrono::seconds(*age).count());
    m_unsaved.removeIf([&cutoff](const DictationRecord& r) { return r.createdAt < cutoff; });
    if (m_database) {
        m_database->transaction([&cutoff](SqliteDatabase& db) {
            return db.execute(QStringLiteral("DELETE FROM dictations WHERE createdAt < ?"),
                              {DatabaseDate::toText(cutoff)});
        });
    }
    emit changed();
}

bool DictationHistory::writeUnsaved()
{
    if (m_unsaved.isEmpty())
        return true;
    if (!m_database) {
        reportFailure();
        return false;
    }
    std::vector<std::pair<qint64, qint64>> written;
    const bool ok = m_database->transaction([&](SqliteDatabase& db) {
        written.clear();
        for (const DictationRecord& r : m_unsaved) {
            if (!db.execute(QStringLiteral("INSERT INTO dictations (createdAt, application, text, rawText, delivery) "
                                           "VALUES (?, ?, ?, ?, ?)"),
                            {DatabaseDate::toText(r.createdAt),
                             r.application.isEmpty() ? QVariant() : QVariant(r.application), r.text, r.rawText,
                             DictationDeliveries::rawValue(r.delivery)}))
                return false;
            written.emplace_back(r.key, db.lastInsertRowId());
        }
        return true;
    });
    if (!ok) {
        reportFailure();
        return false;
    }
    for (const auto& [memoryKey, id] : written)
        m_savedAs[memoryKey] = id;
    m_unsaved.clear();
    if (m_failing) {
        m_failing = false;
        qCInfo(lcAppState, "[Talvinko] History written again");
    }
    return true;
}

void DictationHistory::reportFailure()
{
    const int code = m_database ? m_database->lastErrorCode() : SQLITE_CANTOPEN;
    if (m_failing)
        return;
    m_failing = true;
    const QString message = problemText(code);
    qCWarning(lcAppState).noquote() << "[Talvinko] History not written:"
                                    << (m_database ? m_database->lastError() : QStringLiteral("no database"));
    emit problem(message);
}

qint64 DictationHistory::databaseKey(qint64 key) const
{
    const auto it = m_savedAs.find(key);
    return it == m_savedAs.end() ? key : it->second;
}

QString DictationHistory::problemText(int sqliteErrorCode)
{
    QString reason;
    switch (sqliteErrorCode & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        reason = QStringLiteral("Die Datenbank ist gerade von einem anderen Programm gesperrt.");
        break;
    case SQLITE_FULL:
        reason = QStringLiteral("Auf dem Datenträger ist kein Platz mehr.");
        break;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        reason = QStringLiteral("Die Datenbank lässt sich nicht beschreiben.");
        break;
    case SQLITE_CANTOPEN:
        reason = QStringLiteral("Die Datenbank lässt sich nicht öffnen.");
        break;
    default:
        reason = QStringLiteral("Die Datenbank meldet einen Fehler.");
    }
    return QStringLiteral("Der Verlauf kann nicht gespeichert werden. %1 Die Diktate bleiben im Verlauf, bis "
                          "Talvinko beendet wird, und werden gespeichert, sobald es wieder geht.")
        .arg(reason);
}
