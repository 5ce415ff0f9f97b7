#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "RoutesDbLocation.h"
#include "RoutesDbOperation.h"
#include "logger/LogSeverity.h"
#include "routes/IRoutes.h"
#include "routes/RouteRecords.h"

class QSqlDatabase;

namespace platform {

// The routes database on a small scale: a real SQL database through Qt SQL, SQLite or
// PostgreSQL with one schema. Each route is a routes row (uid, name, creation time, check
// status, load order) with its waypoints, event marks and schedule as rows, and the whole
// route as RTZ 1.2 text, from which getRoute rebuilds it; the row's check status is the one
// in force. Every change is one transaction.
//
// Calls come from the pool, the GUI and the dispatcher threads. Qt SQL connections belong to
// the thread that opened them, so each calling thread gets its own; one mutex serialises all
// use of them.
class RouteSqlStore : public IRoutesDb {
public:
    using Log = std::function<void(velmora::logger::LogSeverity, const QString&)>;

    RouteSqlStore(RoutesDbLocation location, Log log);
    ~RouteSqlStore() override;

    RouteSqlStore(const RouteSqlStore&) = delete;
    RouteSqlStore& operator=(const RouteSqlStore&) = delete;

    // IRoutesDb
    bool getRouteIds(std::vector<std::wstring>& uids) override;
    bool getRoute(const std::wstring& uid, Route& out) override;
    bool addRoute(const Route& route) override;
    bool deleteRoute(const std::wstring& uid) override;
    bool replaceRoute(const Route& route) override;
    bool setRouteCheckStatus(const std::wstring& uid, int status) override;
    bool resetAllRouteCheckStatus() override;

    bool contains(const std::wstring& uid);
    const RoutesDbLocation& location() const { return m_location; }

    // Test control.
    void failNext(RoutesDbOperation operation);
    bool seed(const Route& route);                          // stored whatever failNext says
    bool corrupt(const std::wstring& uid);                  // the stored text no longer parses
    bool storedText(const std::wstring& uid, QByteArray& text); // the stored RTZ 1.2 text

private:
    bool takeFailureLocked(RoutesDbOperation operation);
    // This thread's connection, opened (and the schema made) at its first use.
    bool connectionLocked(QSqlDatabase& db);
    bool addLocked(const Route& route);
    // What a replace does: the delete (when replacing) and the insert, in one transaction.
    bool writeLocked(const Route& route, bool replacing);
    // Deletes the rows of one uid inside the caller's transaction; false on an SQL error.
    bool deleteRowsLocked(QSqlDatabase& db, const QString& uid, int& removed);
    void log(velmora::logger::LogSeverity severity, const QString& text) const;

    const RoutesDbLocation m_location;
    const Log m_log;
    std::mutex m_mutex;
    QStringList m_connections;
    bool m_schemaReady = false;
    std::multiset<RoutesDbOperation> m_failures;
};

} // namespace platform
