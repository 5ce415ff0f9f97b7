#pragma once

#include <QString>

namespace platform {

// Where the routes database lives: an SQLite file (the embedded default), or a PostgreSQL
// database given as "postgresql://[user@]host[:port]/dbname". A password never comes with
// the location: libpq takes it from PGPASSWORD or a .pgpass file.
struct RoutesDbLocation {
    enum class Kind { Sqlite, Postgres };

    Kind kind = Kind::Sqlite;
    QString sqlitePath;
    QString host;
    int port = 5432;
    QString databaseName;
    QString userName;

    static RoutesDbLocation sqlite(const QString& path);
    // False with the reason for a text that is no PostgreSQL URL or that carries a password.
    static bool parsePostgres(const QString& url, RoutesDbLocation& location, QString& error);

    // For log lines: the SQLite path, or host, port and database; never a password.
    QString description() const;
};

} // namespace platform
