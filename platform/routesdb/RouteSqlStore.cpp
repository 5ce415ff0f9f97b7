/*
 * Keeps routes in an SQLite or PostgreSQL database, each one whole as RTZ text beside columns
 * broken out of it for SQL. Reading a route back parses that text and takes only the check status
 * from a column; the waypoint, event mark and schedule tables are written and deleted here, never
 * read. Public calls lock the store's one mutex, then get the calling thread's own connection,
 * which is opened, and the schema created, on first use. Adding, replacing and deleting run in a
 * transaction that is rolled back when a step fails before the commit. Failure is reported as
 * false, in most cases with a log line.
 */
#include "RouteSqlStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cmath>
#include <unordered_map>

#include "RtzReader.h"
#include "RtzText.h"
#include "RtzWriter.h"

namespace platform {

using velmora::logger::ERROR;
using velmora::logger::INFO;
using velmora::logger::WARNING;

namespace {

// Run by the first call that needs the database, on new and existing ones alike. IF NOT EXISTS
// leaves an existing table as it is, so a column added here does not reach databases created
// earlier. The keys use positions (seq), not the ids, so repeated waypoint or mark ids within a
// route do not collide.
const char* const kSchema[] = {
    "CREATE TABLE IF NOT EXISTS routes ("
    " uid TEXT PRIMARY KEY, name TEXT NOT NULL, created BIGINT NOT NULL, check_status INTEGER NOT NULL,"
    " load_order BIGINT NOT NULL, rtz TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS waypoints ("
    " route_uid TEXT NOT NULL, seq INTEGER NOT NULL, id BIGINT NOT NULL, name TEXT NOT NULL,"
    " lat DOUBLE PRECISION, lon DOUBLE PRECISION, turn_radius DOUBLE PRECISION, planned_speed DOUBLE PRECISION,"
    " aux_value1 DOUBLE PRECISION, aux_value2 DOUBLE PRECISION, aux_value3 DOUBLE PRECISION,"
    " xtd_port DOUBLE PRECISION, xtd_stbd DOUBLE PRECISION, stream_up INTEGER NOT NULL,"
    " leg_geometry INTEGER NOT NULL, PRIMARY KEY (route_uid, seq))",
    "CREATE TABLE IF NOT EXISTS event_marks ("
    " route_uid TEXT NOT NULL, waypoint_seq INTEGER NOT NULL, seq INTEGER NOT NULL, id BIGINT NOT NULL,"
    " lat DOUBLE PRECISION, lon DOUBLE PRECISION, description TEXT NOT NULL, dist_alarm DOUBLE PRECISION,"
    " time_alarm INTEGER NOT NULL, PRIMARY KEY (route_uid, waypoint_seq, seq))",
    "CREATE TABLE IF NOT EXISTS schedule ("
    " route_uid TEXT NOT NULL, waypoint_seq INTEGER NOT NULL, etd BIGINT, stay INTEGER NOT NULL,"
    " PRIMARY KEY (route_uid, waypoint_seq))",
};

// The schema has no foreign keys, so nothing cascades from routes: deleteRowsLocked clears each
// table named here. A child table left out would keep its rows after a deletion, and storing the
// same uid again would then collide with them. Each needs a route_uid column.
const char* const kChildTables[] = {"waypoints", "event_marks", "schedule"};


// Columns take what SQL can hold; the stored RTZ text keeps the exact values.
QVariant column(double value)
{
    // NaN and infinity become a null variant of type double, which is bound as NULL; that is why
    // the measurement columns have no NOT NULL.
    return std::isfinite(value) ? QVariant(value) : QVariant(QVariant::Double);
}

QVariant column(const std::wstring& text)
{
    return RtzText::xmlText(RtzText::fromWide(text));
}

// Binds by position: a prepared statement run once per row.
void bindAll(QSqlQuery& query, std::initializer_list<QVariant> values)
{
    // Positions count from 0 in the order of the question marks. A prepared query keeps its
    // earlier bindings, so a row that passed too few values would silently reuse those of the row
    // before.
    int index = 0;
    for (const QVariant& value : values) {
        query.bindValue(index++, value);
    }
}

// Ends a transaction that did not commit.
class Transaction {
public:
    // When the begin fails, m_open stays false and the destructor has nothing to roll back;
    // callers ask isOpen() to tell.
    explicit Transaction(QSqlDatabase& db) : m_db(db), m_open(db.transaction()) {}
    // Early returns rely on this. Queries declared after the transaction are destroyed before it,
    // so they are finished by the time the rollback runs.
    ~Transaction()
    {
        if (m_open) {
            m_db.rollback();
        }
    }
    bool isOpen() const { return m_open; }
    bool commit()
    {
        m_open = false;
        return m_db.commit();
    }

private:
    QSqlDatabase& m_db;
    bool m_open;
};

} // namespace

namespace {

// Whether a thread that ends may still close its connections: not once the application is
// gone, when the pool's last threads end after Qt SQL's own registry.
std::atomic<bool> g_closeAtThreadEnd{false};

// Runs as the application object is destroyed; connections still open after that are left to the
// destructors of their stores.
void stopClosingAtThreadEnd()
{
    g_closeAtThreadEnd = false;
}

// The connections this thread opened, one per store. They are closed when the thread ends, so
// that the pool's short-lived threads leave none behind; a store closes the rest when it goes.
class ThreadConnections {
public:
    ~ThreadConnections()
    {
        // The flag starts out false, so without an application object a thread's end closes
        // nothing either.
        if (!g_closeAtThreadEnd) {
            return;
        }
        // A name whose store has already gone is no longer registered, and removeDatabase ignores
        // names it does not know.
        for (const auto& entry : m_names) {
            QSqlDatabase::removeDatabase(entry.second);
        }
    }
    QString find(const void* store) const
    {
        // The address is only a key and is never dereferenced, so it may belong to a store that no
        // longer exists. An empty string means this thread has no connection for it.
        const auto it = m_names.find(store);
        return it == m_names.end() ? QString() : it->second;
    }
    void set(const void* store, const QString& name) { m_names[store] = name; }

private:
    std::unordered_map<const void*, QString> m_names;
};

// One instance per thread, so looking up and setting names needs no lock of its own.
thread_local ThreadConnections t_connections;
// Shared by all stores, each of which locks only its own mutex, hence atomic. Numbers are not
// reused, so a connection name never comes to mean a different connection.
std::atomic<quint64> g_connectionCount{0};

} // namespace

// Opens nothing yet: a database that cannot be reached shows up as a failure of the first call
// that needs it.
RouteSqlStore::RouteSqlStore(RoutesDbLocation location, Log log)
    : m_location(std::move(location)),
      m_log(std::move(log))
{
    if (m_location.kind == RoutesDbLocation::Kind::Sqlite) {
        // SQLite creates a missing database file but not the directories above it.
        QDir().mkpath(QFileInfo(m_location.sqlitePath).absolutePath());
    }
    static std::once_flag closing;
    // Tested outside call_once, so a store built before the application exists does not use up the
    // one registration; a later store can still make it.
    if (QCoreApplication::instance() != nullptr) {
        std::call_once(closing, [] {
            qAddPostRoutine(stopClosingAtThreadEnd);
            g_closeAtThreadEnd = true;
        });
    }
}

// Closes the connections of every thread that used this store, so no call may still be running.
// Names already removed at a thread's end are still in the list and are skipped by Qt.
RouteSqlStore::~RouteSqlStore()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const QString& name : m_connections) {
        QSqlDatabase::removeDatabase(name);
    }
}

// Without a log function messages are dropped. Most calls come with m_mutex held, and that mutex
// is not recursive, so the function must not call back into the store.
void RouteSqlStore::log(velmora::logger::LogSeverity severity, const QString& text) const
{
    if (m_log) {
        m_log(severity, text);
    }
}

// Uses up one request made with failNext. Callers ask before connecting, so a requested failure
// does not touch the database.
bool RouteSqlStore::takeFailureLocked(RoutesDbOperation operation)
{
    const auto it = m_failures.find(operation);
    if (it == m_failures.end()) {
        return false;
    }
    m_failures.erase(it);
    log(WARNING, QStringLiteral("failing the operation as the test asked"));
    return true;
}

// Arms a failure for a later call of that operation. seed, contains, corrupt and storedText do not
// look at these requests and leave them pending.
void RouteSqlStore::failNext(RoutesDbOperation operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.insert(operation);
}


// Gives the caller, who holds m_mutex, an open connection belonging to the current thread, with
// the schema in place. Qt allows a connection to be used only in the thread that created it, so
// each thread gets its own, named routesdb-1, routesdb-2 and so on.
bool RouteSqlStore::connectionLocked(QSqlDatabase& db)
{
    // A store at the address of an earlier one finds that one's name here, but not in its own
    // list: it then opens a connection of its own.
    QString name = t_connections.find(this);
    if (!name.isEmpty() && m_connections.contains(name) && QSqlDatabase::contains(name)) {
        // false keeps the lookup from opening the connection, so that opening and its error
        // message stay in one place below.
        db = QSqlDatabase::database(name, false);
    } else {
        name = QStringLiteral("routesdb-%1").arg(++g_connectionCount);
        t_connections.set(this, name);
        const bool sqlite = m_location.kind == RoutesDbLocation::Kind::Sqlite;
        db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"), name);
        m_connections.append(name);
        if (sqlite) {
            db.setDatabaseName(m_location.sqlitePath);
            // Waits up to 5000 ms for a lock before giving up. Calls on this store already take
            // turns on the mutex, so the lock would be held by another store or process.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        } else {
            // No password here: libpq takes it from PGPASSWORD or the user's .pgpass.
            db.setHostName(m_location.host);
            db.setPort(m_location.port);
            db.setDatabaseName(m_location.databaseName);
            db.setUserName(m_location.userName);
        }
    }
    // Also true for a connection whose earlier open failed: it stays registered, and the next call
    // tries again.
    if (!db.isOpen()) {
        if (!db.open()) {
            log(ERROR, QStringLiteral("cannot open the routes database %1: %2")
                           .arg(m_location.description(), db.lastError().text()));
            return false;
        }
        if (m_location.kind == RoutesDbLocation::Kind::Postgres) {
            // "relation already exists" notices of the schema statements are no news.
            QSqlQuery quiet(db);
            quiet.exec(QStringLiteral("SET client_min_messages TO WARNING"));
        }
    }
    // Once per store, not per connection. The flag is set only after every statement has
    // succeeded, so a failed attempt is repeated by the next call.
    if (!m_schemaReady) {
        // One transaction: a new database gets its whole schema or none of it, and SQLite
        // syncs its journal once instead of once for each table.
        Transaction transaction(db);
        for (const char* statement : kSchema) {
            QSqlQuery query(db);
            if (!query.exec(QString::fromLatin1(statement))) {
                log(ERROR, QStringLiteral("cannot create the schema of the routes database %1: %2")
                               .arg(m_location.description(), query.lastError().text()));
                return false;
            }
        }
        // If the begin failed, each statement took effect by itself and there is nothing to
        // commit.
        if (transaction.isOpen() && !transaction.commit()) {
            log(ERROR, QStringLiteral("cannot create the schema of the routes database %1: %2")
                           .arg(m_location.description(), db.lastError().text()));
            return false;
        }
        m_schemaReady = true;
    }
    return true;
}

bool RouteSqlStore::getRouteIds(std::vector<std::wstring>& uids)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlDatabase db;
    if (takeFailureLocked(RoutesDbOperation::GetRouteIds) || !connectionLocked(db)) {
        return false;
    }
    QSqlQuery query(db);
    // The uid settles ties in load_order, which has no unique constraint, so the listing order is
    // repeatable.
    if (!query.exec(QStringLiteral("SELECT uid FROM routes ORDER BY load_order, uid"))) {
        log(ERROR, QStringLiteral("cannot list the routes of %1: %2")
                       .arg(m_location.description(), query.lastError().text()));
        return false;
    }
    // Cleared only now, so a failure above leaves the caller's list as it was.
    uids.clear();
    while (query.next()) {
        uids.push_back(query.value(0).toString().toStdWString());
    }
    return true;
}

// Fills out only on success; a missing route, a failed query and text that does not parse all
// leave it untouched.
bool RouteSqlStore::getRoute(const std::wstring& uid, Route& out)
{
    QByteArray text;
    int status = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        QSqlDatabase db;
        if (takeFailureLocked(RoutesDbOperation::GetRoute) || !connectionLocked(db)) {
            return false;
        }
        QSqlQuery query(db);
        query.prepare(QStringLiteral("SELECT rtz, check_status FROM routes WHERE uid = ?"));
        query.addBindValue(RtzText::fromWide(uid));
        if (!query.exec()) {
            log(ERROR, QStringLiteral("cannot read route uid:%1 from %2: %3")
                           .arg(RtzText::fromWide(uid), m_location.description(), query.lastError().text()));
            return false;
        }
        if (!query.next()) {
            log(INFO, QStringLiteral("no stored route uid:%1").arg(RtzText::fromWide(uid)));
            return false;
        }
        text = query.value(0).toString().toUtf8();
        status = query.value(1).toInt();
    }
    // Parsed outside the lock: the text is this call's own copy.
    Route route;
    QString error;
    RtzReader::Options options;
    options.ownText = true;
    if (!RtzReader::read(text, options, route, error)) {
        log(ERROR, QStringLiteral("stored route uid:%1 in %2 does not parse: %3")
                       .arg(RtzText::fromWide(uid), m_location.description(), error));
        return false;
    }
    // The row has the last word over the text: setRouteCheckStatus changes only the column and
    // does not rewrite the RTZ, so the status must come from there.
    route.uid = uid;
    route.checkStatus = status;
    out = std::move(route);
    return true;
}

// A database that cannot be opened or queried also gives false, so false alone does not prove that
// the uid is free.
bool RouteSqlStore::contains(const std::wstring& uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlDatabase db;
    if (!connectionLocked(db)) {
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM routes WHERE uid = ?"));
    query.addBindValue(RtzText::fromWide(uid));
    return query.exec() && query.next();
}

bool RouteSqlStore::addRoute(const Route& route)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (takeFailureLocked(RoutesDbOperation::AddRoute)) {
        return false;
    }
    return addLocked(route);
}

// Adds like addRoute, refusing an existing uid, but leaves a pending AddRoute failure for the next
// real addRoute.
bool RouteSqlStore::seed(const Route& route)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return addLocked(route);
}

// A uid that is not stored yet is simply added: the number of rows removed is not checked, unlike
// in deleteRoute.
bool RouteSqlStore::replaceRoute(const Route& route)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (takeFailureLocked(RoutesDbOperation::ReplaceRoute)) {
        return false;
    }
    return writeLocked(route, true);
}

bool RouteSqlStore::addLocked(const Route& route)
{
    return writeLocked(route, false);
}

// The caller must have a transaction open, since a failure halfway leaves some tables already
// cleared. removed counts rows of routes only, so it is 0 or 1.
bool RouteSqlStore::deleteRowsLocked(QSqlDatabase& db, const QString& uid, int& removed)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM routes WHERE uid = ?"));
    query.addBindValue(uid);
    if (!query.exec()) {
        log(ERROR, QStringLiteral("cannot delete route uid:%1 in %2: %3")
                       .arg(uid, m_location.description(), query.lastError().text()));
        return false;
    }
    removed = query.numRowsAffected();
    for (const char* table : kChildTables) {
        QSqlQuery child(db);
        // A table name cannot be a bound parameter, so it is put into the text; it comes only from
        // the fixed list above.
        child.prepare(QStringLiteral("DELETE FROM %1 WHERE route_uid = ?").arg(QString::fromLatin1(table)));
        child.addBindValue(uid);
        if (!child.exec()) {
            log(ERROR, QStringLiteral("cannot delete route uid:%1 in %2: %3")
                           .arg(uid, m_location.description(), child.lastError().text()));
            return false;
        }
    }
    return true;
}

// Writes the route row and all its child rows in one transaction, with m_mutex held by the caller.
// replacing deletes the old rows first; otherwise an existing uid is refused.
bool RouteSqlStore::writeLocked(const Route& route, bool replacing)
{
    QSqlDatabase db;
    if (!connectionLocked(db)) {
        return false;
    }
    const QString uid = RtzText::fromWide(route.uid);
    if (uid.isEmpty()) {
        log(ERROR, QStringLiteral("refused to store a route without a uid"));
        return false;
    }
    QByteArray text;
    QString error;
    // Done before the transaction begins, so a route that cannot be expressed as RTZ changes
    // nothing and takes no database lock.
    if (!RtzWriter::write(route, RtzVersion::V1_2, RtzWriter::Purpose::Store, text, error)) {
        log(ERROR, QStringLiteral("cannot write route uid:%1 as RTZ: %2").arg(uid, error));
        return false;
    }
    Transaction transaction(db);
    if (!transaction.isOpen()) {
        log(ERROR, QStringLiteral("cannot begin a transaction in %1: %2")
                       .arg(m_location.description(), db.lastError().text()));
        return false;
    }
    // Returns false so that each failing step can end the method with one statement; leaving the
    // method then rolls everything back.
    const auto failed = [&](const QSqlQuery& query) {
        log(ERROR, QStringLiteral("cannot store route uid:%1 in %2: %3")
                       .arg(uid, m_location.description(), query.lastError().text()));
        return false;
    };
    if (replacing) {
        int removed = 0;
        if (!deleteRowsLocked(db, uid, removed)) {
            return false;
        }
    } else {
        // Asking first turns a duplicate into a clear warning instead of a primary key error from
        // the insert.
        QSqlQuery exists(db);
        exists.prepare(QStringLiteral("SELECT 1 FROM routes WHERE uid = ?"));
        exists.addBindValue(uid);
        if (!exists.exec()) {
            return failed(exists);
        }
        if (exists.next()) {
            log(WARNING, QStringLiteral("refused to add route uid:%1: the uid exists").arg(uid));
            return false;
        }
    }
    qint64 order = 1;
    {
        QSqlQuery last(db);
        if (!last.exec(QStringLiteral("SELECT MAX(load_order) FROM routes"))) {
            return failed(last);
        }
        // MAX over an empty table still yields one row, holding NULL, so the first route gets 1.
        // The rows being replaced are already gone here: with orders 1, 2, 3, replacing the first
        // gives it 4 and moves it to the end of the listing, while replacing the last gives it 3
        // again.
        if (last.next() && !last.value(0).isNull()) {
            order = last.value(0).toLongLong() + 1;
        }
    }
    QSqlQuery insert(db);
    insert.prepare(QStringLiteral(
        "INSERT INTO routes (uid, name, created, check_status, load_order, rtz) VALUES (?, ?, ?, ?, ?, ?)"));
    insert.addBindValue(uid);
    insert.addBindValue(column(route.name));
    insert.addBindValue(static_cast<qint64>(route.timeCreated));
    insert.addBindValue(route.checkStatus);
    insert.addBindValue(order);
    insert.addBindValue(QString::fromUtf8(text));
    if (!insert.exec()) {
        return failed(insert);
    }
    // The three child statements are prepared once and only rebound for each row.
    QSqlQuery waypoint(db);
    waypoint.prepare(QStringLiteral(
        "INSERT INTO waypoints (route_uid, seq, id, name, lat, lon, turn_radius, planned_speed, aux_value1,"
        " aux_value2, aux_value3, xtd_port, xtd_stbd, stream_up, leg_geometry)"
        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery mark(db);
    mark.prepare(QStringLiteral("INSERT INTO event_marks (route_uid, waypoint_seq, seq, id, lat, lon, description,"
                                " dist_alarm, time_alarm) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    QSqlQuery schedule(db);
    schedule.prepare(QStringLiteral("INSERT INTO schedule (route_uid, waypoint_seq, etd, stay) VALUES (?, ?, ?, ?)"));
    // k is stored as seq, and as waypoint_seq in the other two tables, so it is what joins a
    // waypoint to its marks and schedule row. It counts from 0.
    for (int k = 0; k < static_cast<int>(route.waypoints.size()); ++k) {
        const Waypoint& w = route.waypoints[k];
        bindAll(waypoint, {QVariant(uid), QVariant(k), QVariant(static_cast<qint64>(w.id)), column(w.name),
                           column(w.position.latitude()), column(w.position.longitude()), column(w.turnRadius),
                           column(w.plannedSpeed), column(w.auxValue1), column(w.auxValue2), column(w.auxValue3),
                           column(w.xtdPort), column(w.xtdStbd), QVariant(w.isStreamUp ? 1 : 0),
                           QVariant(w.legGeometry)});
        if (!waypoint.exec()) {
            return failed(waypoint);
        }
        for (int m = 0; m < static_cast<int>(w.eventMarks.size()); ++m) {
            const RouteEventMark& e = w.eventMarks[m];
            bindAll(mark, {QVariant(uid), QVariant(k), QVariant(m), QVariant(static_cast<qint64>(e.id)),
                           column(e.position.latitude()), column(e.position.longitude()), column(e.description),
                           column(e.distAlarm), QVariant(e.timeAlarm)});
            if (!mark.exec()) {
                return failed(mark);
            }
        }
        // Only waypoints with something to say get a schedule row; 0 means no departure time or no
        // stay. With etd 1000 and a stay of 600 at the third waypoint alone, the rows are (0,
        // 1000, 0) and (2, NULL, 600).
        const bool departure = k == 0 && route.etd != 0;
        if (departure || w.stayTime != 0) {
            bindAll(schedule, {QVariant(uid), QVariant(k),
                               departure ? QVariant(static_cast<qint64>(route.etd)) : QVariant(QVariant::LongLong),
                               QVariant(w.stayTime)});
            if (!schedule.exec()) {
                return failed(schedule);
            }
        }
    }
    if (!transaction.commit()) {
        log(ERROR, QStringLiteral("cannot commit route uid:%1 in %2: %3")
                       .arg(uid, m_location.description(), db.lastError().text()));
        return false;
    }
    return true;
}

bool RouteSqlStore::deleteRoute(const std::wstring& uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlDatabase db;
    if (takeFailureLocked(RoutesDbOperation::DeleteRoute) || !connectionLocked(db)) {
        return false;
    }
    Transaction transaction(db);
    if (!transaction.isOpen()) {
        log(ERROR, QStringLiteral("cannot begin a transaction in %1: %2")
                       .arg(m_location.description(), db.lastError().text()));
        return false;
    }
    int removed = 0;
    if (!deleteRowsLocked(db, RtzText::fromWide(uid), removed)) {
        return false;
    }
    // Returning here rolls back, so a refused deletion also leaves any child rows under that uid
    // in place.
    if (removed < 1) {
        log(WARNING, QStringLiteral("refused to delete route uid:%1: no such route").arg(RtzText::fromWide(uid)));
        return false;
    }
    if (!transaction.commit()) {
        log(ERROR, QStringLiteral("cannot commit the deletion of route uid:%1 in %2: %3")
                       .arg(RtzText::fromWide(uid), m_location.description(), db.lastError().text()));
        return false;
    }
    return true;
}

bool RouteSqlStore::setRouteCheckStatus(const std::wstring& uid, int status)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlDatabase db;
    if (takeFailureLocked(RoutesDbOperation::SetRouteCheckStatus) || !connectionLocked(db)) {
        return false;
    }
    // Checked here because the column itself accepts any integer.
    if (status < 0 || status > 4) {
        log(WARNING, QStringLiteral("refused check status %1 for route uid:%2: not 0..4").arg(status).arg(RtzText::fromWide(uid)));
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE routes SET check_status = ? WHERE uid = ?"));
    query.addBindValue(status);
    query.addBindValue(RtzText::fromWide(uid));
    if (!query.exec()) {
        log(ERROR, QStringLiteral("cannot store the check status of route uid:%1 in %2: %3")
                       .arg(RtzText::fromWide(uid), m_location.description(), query.lastError().text()));
        return false;
    }
    // Both databases count the rows matched, not those whose value differs, so setting the status
    // a route already has succeeds and 0 means an unknown uid.
    if (query.numRowsAffected() < 1) {
        log(WARNING, QStringLiteral("refused the check status of route uid:%1: no such route").arg(RtzText::fromWide(uid)));
        return false;
    }
    return true;
}

// Succeeds on an empty table too, as the number of rows is not checked.
bool RouteSqlStore::resetAllRouteCheckStatus()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlDatabase db;
    if (takeFailureLocked(RoutesDbOperation::ResetAllRouteCheckStatus) || !connectionLocked(db)) {
        return false;
    }
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("UPDATE routes SET check_status = 0"))) {
        log(ERROR, QStringLiteral("cannot reset the check status of the routes in %1: %2")
                       .arg(m_location.description(), query.lastError().text()));
        return false;
    }
    return true;
}

// Swaps the stored text for RTZ that breaks off inside a tag, so getRoute finds the row but fails
// to parse it. The uid is still listed, and the other columns and child rows stay as they were.
bool RouteSqlStore::corrupt(const std::wstring& uid)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlDatabase db;
    if (!connectionLocked(db)) {
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("UPDATE routes SET rtz = ? WHERE uid = ?"));
    query.addBindValue(QStringLiteral("<route xmlns=\"http://www.cirm.org/RTZ/1/2\" version=\"1.2\"><routeInfo"));
    query.addBindValue(RtzText::fromWide(uid));
    return query.exec() && query.numRowsAffected() == 1;
}

// Hands out the stored text as UTF-8 without parsing it, so it also works after corrupt. text is
// left alone when the uid is unknown or the query fails, and neither case is logged here.
bool RouteSqlStore::storedText(const std::wstring& uid, QByteArray& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QSqlDatabase db;
    if (!connectionLocked(db)) {
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT rtz FROM routes WHERE uid = ?"));
    query.addBindValue(RtzText::fromWide(uid));
    if (!query.exec() || !query.next()) {
        return false;
    }
    text = query.value(0).toString().toUtf8();
    return true;
}

} // namespace platform
