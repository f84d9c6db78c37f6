#pragma once

struct sqlite3_stmt;

// Owns one prepared statement and finalizes it when it goes away.
class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    sqlite3_stmt* get() const { return m_stmt; }
    sqlite3_stmt** out() { return &m_stmt; }

private:
    sqlite3_stmt* m_stmt = nullptr;
};
