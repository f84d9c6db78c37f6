#pragma once

#include "DictationRecord.h"
#include "core/HistoryRetention.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>

class SqliteDatabase;
class Timer;
class TimerSource;

// The history of past dictations in the table "dictations" of the learning
// database, on a connection of its own that waits only briefly for a lock.
// Each text is recorded before its injection starts and marked with how the
// injection went afterwards, so neither a crash nor a failed delivery loses
// it. Entries older than the retention go at start and every hour; with the
// retention "Aus" nothing is written and what was there is deleted.
//
// A write the database refuses (locked, disk full, read-only) keeps the
// entry in memory, reports one German sentence, and is tried again with
// the next write and at the hourly clean-up.
class DictationHistory final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DictationHistory)

public:
    using Clock = std::function<QDateTime()>;

    static constexpr std::chrono::hours cleanupInterval{1};
    static constexpr std::chrono::milliseconds busyTimeout{100};

    // Without a database (none could be opened) the history lives in memory
    // until the program ends.
    DictationHistory(std::unique_ptr<SqliteDatabase> database, HistoryRetention retention, TimerSource& timers,
                     Clock clock = {}, QObject* parent = nullptr);
    ~DictationHistory() override;

    HistoryRetention retention() const { return m_retention; }
    // Applies the new retention at once (deleting everything for "Aus").
    void setRetention(HistoryRetention retention);

    // Records a text about to be injected; the key marks it later. With the
    // retention "Aus" nothing is kept and the key is 0.
    qint64 record(const QString& text, const QString& rawText, const QString& application);
    void setDelivery(qint64 key, DictationDelivery delivery);

    // Newest first; those whose text, recognition or program contain
    // `search` (ignoring case) when it is not empty.
    QList<DictationRecord> entries(const QString& search = {});
    // The text of the newest dictation, in this run or, from the history,
    // an earlier one.
    std::optional<QString> lastText();

    bool remove(qint64 key);
    bool removeAll();
    // Deletes what is older than the retention allows.
    void removeExpired();

    // The German sentence for a database error code.
    static QString problemText(int sqliteErrorCode);

signals:
    // The entries changed (an entry added, marked or removed).
    void changed();
    // An injection ended in doubt: the entry shows it, the tray says so
    // (also with the history off, for a record that is not kept: key 0).
    void deliveryDoubtful(const DictationRecord& record);
    // The database refused a write; the entries stay in memory.
    void problem(const QString& message);

private:
    bool writeUnsaved();
    bool insert(DictationRecord& record);
    void reportFailure();
    qint64 databaseKey(qint64 key) const;

    std::unique_ptr<SqliteDatabase> m_database;
    HistoryRetention m_retention;
    Clock m_clock;
    std::unique_ptr<Timer> m_cleanupTimer;
    // Entries the database has not taken yet, oldest first.
    QList<DictationRecord> m_unsaved;
    // Memory keys of entries written later, to their row ids.
    std::map<qint64, qint64> m_savedAs;
    qint64 m_nextMemoryKey = -1;
    std::optional<QString> m_lastText;
    bool m_failing = false;
};
