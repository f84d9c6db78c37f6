#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
class SqliteStatement;

// One SQLite connection behind one lock: every caller runs whole transactions
// through transaction(), so reads and writes never interleave, whichever
// thread they come from. Migrations are named, run once each in order, and
// recorded in the table "schema_migrations".
class SqliteDatabase {
public:
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase&) = delete;
    SqliteDatabase& operator=(const SqliteDatabase&) = delete;

    // Opens (creating if needed) the file at path; null with *error set when
    // it cannot be opened or is not a usable database.
    static std::unique_ptr<SqliteDatabase> open(const QString& path, QString* error = nullptr);
    // Opens an existing file for reading only: every write fails.
    static std::unique_ptr<SqliteDatabase> openReadOnly(const QString& path, QString* error = nullptr);

    // How long a statement waits for another connection's lock (2 s).
    void setBusyTimeout(std::chrono::milliseconds timeout);

    struct Migration {
        QString identifier;
        QString sql;
    };
    // Runs, in one transaction each, the migrations not yet recorded.
    bool migrate(const std::vector<Migration>& migrations, QString* error = nullptr);
    QStringList appliedMigrations();

    // Runs body inside BEGIN IMMEDIATE ... COMMIT; body returns false to roll
    // back. Returns whether the transaction committed.
    bool transaction(const std::function<bool(SqliteDatabase&)>& body, QString* error = nullptr);

    // Statements for use inside transaction(). Parameters bind positionally;
    // a null QVariant binds NULL.
    bool execute(const QString& sql, const QVariantList& parameters = {});
    // Each row as column name -> value; nullopt on error.
    std::optional<std::vector<QVariantMap>> query(const QString& sql, const QVariantList& parameters = {});
    long long lastInsertRowId() const;

    QString lastError() const { return m_lastError; }
    // SQLite's primary result code of the last error (SQLITE_BUSY,
    // SQLITE_FULL, ...); 0 after a transaction that committed.
    int lastErrorCode() const { return m_lastErrorCode; }

private:
    SqliteDatabase(sqlite3* handle, bool readOnly);
    bool prepare(const QString& sql, const QVariantList& parameters, SqliteStatement& statement);
    bool step(SqliteStatement& statement, bool& hasRow);
    void recordError();

    sqlite3* m_db;
    bool m_readOnly;
    QMutex m_mutex;
    QString m_lastError;
    int m_lastErrorCode = 0;
};
