/*
 * Builds an SQLite or PostgreSQL location and words one for the log; a PostgreSQL URL is checked
 * in full before the caller's object is assigned, so a refused text leaves it as it was.
 */
#include "RoutesDbLocation.h"

#include <QUrl>
#include <QUrlQuery>

namespace platform {

RoutesDbLocation RoutesDbLocation::sqlite(const QString& path)
{
    RoutesDbLocation location;
    location.kind = Kind::Sqlite;
    location.sqlitePath = path;
    return location;
}

bool RoutesDbLocation::parsePostgres(const QString& text, RoutesDbLocation& location, QString& error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("postgresql") && url.scheme() != QLatin1String("postgres"))) {
        error = QStringLiteral("not a postgresql:// URL");
        return false;
    }
    // A password can stand before the host or in the query, as in "?password=x"; both places are
    // looked at.
    if (!url.password().isEmpty() || QUrlQuery(url).hasQueryItem(QStringLiteral("password"))) {
        error = QStringLiteral("the URL carries a password; give it in PGPASSWORD or a .pgpass file instead");
        return false;
    }
    RoutesDbLocation parsed;
    parsed.kind = Kind::Postgres;
    parsed.host = url.host().isEmpty() ? QStringLiteral("localhost") : url.host();
    parsed.port = url.port(5432);
    parsed.userName = url.userName();
    // The path keeps its leading slash: "/routes" gives "routes", while an empty path or "/a/b" is
    // refused below.
    parsed.databaseName = url.path().mid(1);
    if (parsed.databaseName.isEmpty() || parsed.databaseName.contains(QLatin1Char('/'))) {
        error = QStringLiteral("the URL names no database");
        return false;
    }
    location = parsed;
    return true;
}

QString RoutesDbLocation::description() const
{
    if (kind == Kind::Sqlite) {
        return sqlitePath;
    }
    return QStringLiteral("postgresql %1:%2/%3").arg(host).arg(port).arg(databaseName);
}

} // namespace platform
