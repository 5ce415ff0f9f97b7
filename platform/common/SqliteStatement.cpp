/*
 * Wraps the SQLite calls so that failure shows in return values. If preparing fails the statement
 * stays null, and binding, stepping and reading then give false, zero, empty or NULL. The usual
 * order is bind, next() or run(), read the columns of the current row, then reset() before binding
 * or running again.
 */
#include "common/SqliteStatement.h"

#include <sqlite3.h>

namespace platform {

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql)
    : m_db(db)
{
    // With length -1 the text is read to its terminator, and only its first statement is compiled.
    if (m_db == nullptr || sqlite3_prepare_v2(m_db, sql, -1, &m_statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_statement);
}

bool SqliteStatement::bind(int index, int64_t value)
{
    return m_statement && sqlite3_bind_int64(m_statement, index, static_cast<sqlite3_int64>(value)) == SQLITE_OK;
}

bool SqliteStatement::bind(int index, const QByteArray& blob)
{
    // An empty body is still a value, never NULL.
    static const char kEmpty = 0;
    const char* data = blob.isEmpty() ? &kEmpty : blob.constData();
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's array need not outlive
    // the call.
    return m_statement && sqlite3_bind_blob(m_statement, index, data, blob.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::bindNull(int index)
{
    return m_statement && sqlite3_bind_null(m_statement, index) == SQLITE_OK;
}

bool SqliteStatement::bindDouble(int index, double value)
{
    return m_statement && sqlite3_bind_double(m_statement, index, value) == SQLITE_OK;
}

bool SqliteStatement::bindText(int index, const QByteArray& utf8)
{
    return m_statement && sqlite3_bind_text(m_statement, index, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) == SQLITE_OK;
}

bool SqliteStatement::reset()
{
    if (!m_statement) {
        return false;
    }
    // The result is ignored because it only repeats the error of the last step.
    sqlite3_reset(m_statement);
    m_done = false;
    return true;
}

bool SqliteStatement::next()
{
    // Stepping a finished statement would start it over, so the end is kept until reset().
    if (!m_statement || m_done) {
        return false;
    }
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_ROW) {
        return true;
    }
    m_done = result == SQLITE_DONE;
    if (!m_done) {
        // An error ends the statement as well; remember it as not done.
        sqlite3_reset(m_statement);
    }
    return false;
}

// Any rows are stepped over and dropped. A second call without reset() executes nothing and still
// returns true.
bool SqliteStatement::run()
{
    while (next()) {
    }
    return m_done;
}

// Columns count from 0, unlike parameters. A NULL also reads as 0, so ask isNullAt() where that
// matters.
int64_t SqliteStatement::int64At(int column) const
{
    return m_statement ? static_cast<int64_t>(sqlite3_column_int64(m_statement, column)) : 0;
}

QByteArray SqliteStatement::blobAt(int column) const
{
    if (!m_statement) {
        return {};
    }
    const void* data = sqlite3_column_blob(m_statement, column);
    const int size = sqlite3_column_bytes(m_statement, column);
    // Copied because SQLite's pointer lasts only until the next step, reset or conversion. An
    // empty blob and NULL both come back empty.
    return data ? QByteArray(static_cast<const char*>(data), size) : QByteArray();
}

bool SqliteStatement::isNullAt(int column) const
{
    return !m_statement || sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

double SqliteStatement::doubleAt(int column) const
{
    return m_statement ? sqlite3_column_double(m_statement, column) : 0.0;
}

int SqliteStatement::typeAt(int column) const
{
    return m_statement ? sqlite3_column_type(m_statement, column) : SQLITE_NULL;
}

// The text belongs to the connection and describes its latest call, so read it before using the
// database again.
std::string SqliteStatement::error() const
{
    return m_db ? sqlite3_errmsg(m_db) : "no database";
}

bool SqliteStatement::exec(sqlite3* db, const char* sql, std::string* error)
{
    char* message = nullptr;
    const bool ok = db && sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK;
    if (!ok && error) {
        *error = message ? message : "no database";
    }
    // SQLite allocated the message, so SQLite must free it; null is accepted.
    sqlite3_free(message);
    return ok;
}

} // namespace platform
