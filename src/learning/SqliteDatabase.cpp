#include "SqliteDatabase.h"

#include "SqliteStatement.h"

#include <QByteArray>
#include <QMutexLocker>

#include <sqlite3.h>

namespace {
// A second instance of the app may hold the write lock for a moment.
constexpr int busyTimeoutMs = 2000;

const QString migrationsTable = QStringLiteral("schema_migrations");
} // namespace

SqliteDatabase::SqliteDatabase(sqlite3* handle, bool readOnly)
    : m_db(handle)
    , m_readOnly(readOnly)
{
}

SqliteDatabase::~SqliteDatabase() { sqlite3_close_v2(m_db); }

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const QString& path, QString* error)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &handle,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    sqlite3_extended_result_codes(handle, 1);
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(handle, false));
    // Reading the schema fails early on a file that is not a database.
    const bool ok = db->transaction(
        [](SqliteDatabase& d) {
            return d.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS ") + migrationsTable
                             + QStringLiteral(" (identifier TEXT NOT NULL PRIMARY KEY)"));
        },
        error);
    if (!ok)
        return nullptr;
    return db;
}

std::unique_ptr<SqliteDatabase> SqliteDatabase::openReadOnly(const QString& path, QString* error)
{
    sqlite3* handle = nullptr;
    const int rc
        = sqlite3_open_v2(path.toUtf8().constData(), &handle, SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        if (error)
            *error = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(handle);
        return nullptr;
    }
    sqlite3_busy_timeout(handle, busyTimeoutMs);
    sqlite3_extended_result_codes(handle, 1);
    std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(handle, true));
    const bool ok = db->transaction(
        [](SqliteDatabase& d) { return d.query(QStringLiteral("SELECT name FROM sqlite_master LIMIT 1")).has_value(); },
        error);
    if (!ok)
        return nullptr;
    return db;
}

void SqliteDatabase::setBusyTimeout(std::chrono::milliseconds timeout)
{
    QMutexLocker lock(&m_mutex);
    sqlite3_busy_timeout(m_db, int(timeout.count()));
}

bool SqliteDatabase::migrate(const std::vector<Migration>& migrations, QString* error)
{
    for (const Migration& m : migrations) {
        const bool ok = transaction(
            [&m](SqliteDatabase& d) {
                const auto applied = d.query(QStringLiteral("SELECT identifier FROM ") + migrationsTable
                                                 + QStringLiteral(" WHERE identifier = ?"),
                                             {m.identifier});
                if (!applied)
                    return false;
                if (!applied->empty())
                    return true;
                return d.execute(m.sql)
                    && d.execute(QStringLiteral("INSERT INTO ") + migrationsTable
                                     + QStringLiteral(" (identifier) VALUES (?)"),
                                 {m.identifier});
            },
            error);
        if (!ok)
            return false;
    }
    return true;
}

QStringList SqliteDatabase::appliedMigrations()
{
    QStringList ids;
    transaction([&ids](SqliteDatabase& d) {
        const auto rows = d.query(QStringLiteral("SELECT identifier FROM ") + migrationsTable
                                  + QStringLiteral(" ORDER BY rowid"));
        if (!rows)
            return false;
        for (const QVariantMap& row : *rows)
            ids << row.value(QStringLiteral("identifier")).toString();
        return true;
    });
    return ids;
}

bool SqliteDatabase::transaction(const std::function<bool(SqliteDatabase&)>& body, QString* error)
{
    QMutexLocker lock(&m_mutex);
    m_lastError.clear();
    m_lastErrorCode = 0;
    // A read-only connection cannot take the write lock that IMMEDIATE asks for.
    if (sqlite3_exec(m_db, m_readOnly ? "BEGIN" : "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        recordError();
        if (error)
            *error = m_lastError;
        return false;
    }
    bool ok = body(*this);
    if (ok && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        recordError();
        ok = false;
    }
    if (!ok) {
        // After a failed COMMIT SQLite may already have rolled back.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (error)
            *error = m_lastError.isEmpty() ? QStringLiteral("transaction rolled back") : m_lastError;
    }
    return ok;
}

bool SqliteDatabase::prepare(const QString& sql, const QVariantList& parameters, SqliteStatement& statement)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), statement.out(), nullptr) != SQLITE_OK) {
        recordError();
        return false;
    }
    for (int i = 0; i < parameters.size(); ++i) {
        const QVariant& value = parameters.at(i);
        int rc = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(statement.get(), i + 1, value.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(statement.get(), i + 1, value.toDouble());
            break;
        default:
            if (value.isNull()) {
                rc = sqlite3_bind_null(statement.get(), i + 1);
            } else {
                const QByteArray utf8 = value.toString().toUtf8();
                rc = sqlite3_bind_text64(statement.get(), i + 1, utf8.constData(), sqlite3_uint64(utf8.size()),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
            }
        }
        if (rc != SQLITE_OK) {
            recordError();
            return false;
        }
    }
    return true;
}

bool SqliteDatabase::step(SqliteStatement& statement, bool& hasRow)
{
    const int rc = sqlite3_step(statement.get());
    hasRow = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW || rc == SQLITE_DONE)
        return true;
    recordError();
    return false;
}

bool SqliteDatabase::execute(const QString& sql, const QVariantList& parameters)
{
    SqliteStatement statement;
    if (!prepare(sql, parameters, statement))
        return false;
    bool hasRow = true;
    while (hasRow) {
        if (!step(statement, hasRow))
            return false;
    }
    return true;
}

std::optional<std::vector<QVariantMap>> SqliteDatabase::query(const QString& sql, const QVariantList& parameters)
{
    SqliteStatement statement;
    if (!prepare(sql, parameters, statement))
        return std::nullopt;
    const int columns = sqlite3_column_count(statement.get());
    QStringList names;
    for (int c = 0; c < columns; ++c)
        names << QString::fromUtf8(sqlite3_column_name(statement.get(), c));
    std::vector<QVariantMap> rows;
    for (;;) {
        bool hasRow = false;
        if (!step(statement, hasRow))
            return std::nullopt;
        if (!hasRow)
            break;
        QVariantMap row;
        for (int c = 0; c < columns; ++c) {
            sqlite3_stmt* s = statement.get();
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                row.insert(names.at(c), QVariant(qlonglong(sqlite3_column_int64(s, c))));
                break;
            case SQLITE_FLOAT:
                row.insert(names.at(c), QVariant(sqlite3_column_double(s, c)));
                break;
            case SQLITE_NULL:
                row.insert(names.at(c), QVariant());
                break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, c));
                row.insert(names.at(c), QString::fromUtf8(text, sqlite3_column_bytes(s, c)));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

long long SqliteDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

void SqliteDatabase::recordError()
{
    m_lastError = QString::fromUtf8(sqlite3_errmsg(m_db));
    m_lastErrorCode = sqlite3_errcode(m_db);
}
