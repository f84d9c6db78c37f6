#include "SqliteStatement.h"

#include <sqlite3.h>

SqliteStatement::~SqliteStatement() { sqlite3_finalize(m_stmt); }
