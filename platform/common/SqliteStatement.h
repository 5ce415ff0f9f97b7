#pragma once

#include <QByteArray>

#include <cstdint>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// One prepared SQLite statement, finalized when it goes out of scope.
class SqliteStatement {
public:
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();

    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    bool isValid() const { return m_statement != nullptr; }

    // Parameters count from 1, as in SQLite.
    bool bind(int index, int64_t value);
    bool bind(int index, const QByteArray& blob);
    bool bindNull(int index);
    bool bindDouble(int index, double value);
    bool bindText(int index, const QByteArray& utf8);
    // Makes the statement ready to run again; the bindings stay until replaced.
    bool reset();

    // True while a row is available; check done() afterwards to tell the end from an error.
    bool next();
    bool done() const { return m_done; }
    // Runs a statement that returns no rows; true when it completed.
    bool run();

    int64_t int64At(int column) const;
    QByteArray blobAt(int column) const;
    bool isNullAt(int column) const;
    double doubleAt(int column) const;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    int typeAt(int column) const;

    std::string error() const;

    // Runs SQL text without parameters; true when every statement in it succeeded.
    static bool exec(sqlite3* db, const char* sql, std::string* error = nullptr);

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
    bool m_done = false;
};

} // namespace platform
