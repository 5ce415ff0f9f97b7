/*
 * Keeps manual chart updates in an SQLite file of four tables and reads them back with the type of
 * each column checked. An export writes the objects to a temporary file beside the target and
 * renames it into place once it is complete and closed. An import copies the source to a private
 * directory, opens the copy read-only, restricts the connection, verifies the format and then
 * reads the rows. The export's transaction is opened by the caller of the write functions, not by
 * them. Prepared deletions stay on the connection between calls, so a connection has to be closed
 * through the closing function here or after its statements are released.
 */
#include "UserChartFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QUrl>

#include <sqlite3.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

#include "common/SqliteStatement.h"

#ifndef RENAME_NOREPLACE
// The flag belongs to the Linux renameat2 call; C library headers that lack the name get the
// kernel's value here.
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace platform {

namespace {

// The wording is part of the file format: SQLite keeps the text of each CREATE TABLE, and verify
// compares it with these strings, so a change of a column or even of spacing makes existing files
// unreadable. The order of the columns matters too, since rows are inserted and read by position.
// No foreign keys tie the tables together; eraseObject and readObjects keep that relation.
// Altitude is the one column that may be NULL.
const char* const ucKSchema[] = {
    "CREATE TABLE objects (uid TEXT PRIMARY KEY NOT NULL, feature_id INTEGER NOT NULL, code INTEGER NOT NULL, "
    "class_name TEXT NOT NULL, theme_name TEXT NOT NULL, operation INTEGER NOT NULL, "
    "engine_reference INTEGER NOT NULL, engine_value_a INTEGER NOT NULL, engine_value_b INTEGER NOT NULL, "
    "operation_time INTEGER NOT NULL, visible INTEGER NOT NULL, cell_name TEXT NOT NULL, "
    "dataset_name TEXT NOT NULL, geometry_type INTEGER NOT NULL, radius REAL NOT NULL, "
    "parameter REAL NOT NULL, depth_point_index INTEGER NOT NULL)",
    "CREATE TABLE points (object_uid TEXT NOT NULL, seq INTEGER NOT NULL, latitude REAL NOT NULL, "
    "longitude REAL NOT NULL, altitude REAL, PRIMARY KEY (object_uid, seq))",
    "CREATE TABLE slaves (object_uid TEXT NOT NULL, seq INTEGER NOT NULL, code INTEGER NOT NULL, "
    "class_name TEXT NOT NULL, operation INTEGER NOT NULL, engine_reference INTEGER NOT NULL, "
    "feature_id INTEGER NOT NULL, engine_value_a INTEGER NOT NULL, engine_value_b INTEGER NOT NULL, "
    "PRIMARY KEY (object_uid, seq))",
    "CREATE TABLE attributes (object_uid TEXT NOT NULL, slave_seq INTEGER NOT NULL, seq INTEGER NOT NULL, "
    "code INTEGER NOT NULL, name TEXT NOT NULL, value_kind INTEGER NOT NULL, listed INTEGER NOT NULL, "
    "value TEXT NOT NULL, PRIMARY KEY (object_uid, slave_seq, seq))",
};

// Bounds the recursion of both value converters; the outermost value has depth 0.
constexpr int ucKMaxValueDepth = 8;

// Lets a unique_ptr close a connection through closeDatabase, so that statements kept on it are
// finalized first. A null handle never reaches the deleter.
struct ucDbCloser {
    void operator()(sqlite3* db) const { UserChartFile::closeDatabase(db); }
};
using UcDb = std::unique_ptr<sqlite3, ucDbCloser>;

QByteArray ucUtf8(const std::wstring& text) { return QString::fromStdWString(text).toUtf8(); }

std::string ucText(const char* what, const std::string& detail) { return std::string(what) + ": " + detail; }

// Turns a value into an object with its type under "t" and, except for null, its content under
// "v". Numbers are written as strings because a JSON number is commonly held as a double, which
// cannot tell 9007199254740993 from its neighbour 9007199254740992. The type tag lets the reader
// restore an int as an int and a uint as a uint.
QJsonValue ucValueToJson(const QVariant& value, int depth)
{
    QJsonObject o;
    if (depth > ucKMaxValueDepth) {
        o["t"] = "null";
        return o;
    }
    switch (static_cast<int>(value.type())) {
    case QVariant::Invalid:
        o["t"] = "null";
        break;
    case QVariant::Bool:
        o["t"] = "bool";
        o["v"] = value.toBool();
        break;
    case QVariant::Int:
        o["t"] = "int";
        o["v"] = QString::number(value.toInt());
        break;
    case QVariant::UInt:
        o["t"] = "uint";
        o["v"] = QString::number(value.toUInt());
        break;
    case QVariant::LongLong:
        o["t"] = "int64";
        o["v"] = QString::number(value.toLongLong());
        break;
    case QVariant::ULongLong:
        o["t"] = "uint64";
        o["v"] = QString::number(value.toULongLong());
        break;
    case QVariant::Double:
        o["t"] = "double";
        // Seventeen significant digits are enough to get the same double back: 0.1 is written as
        // 0.10000000000000001.
        o["v"] = QString::number(value.toDouble(), 'g', 17);
        break;
    case QVariant::List: {
        QJsonArray list;
        for (const QVariant& element : value.toList()) {
            list.append(ucValueToJson(element, depth + 1));
        }
        o["t"] = "list";
        o["v"] = list;
        break;
    }
    // A type without a case of its own is kept as its text, so a float of 1.5 comes back as the
    // string "1.5" and not as a number.
    default:
        o["t"] = "string";
        o["v"] = value.toString();
        break;
    }
    return o;
}

// The strict counterpart of ucValueToJson: an unknown type, a missing or additional member or
// content of the wrong kind makes it answer false. The output may already have been written by
// then, so a caller must use it only after true.
bool ucJsonToValue(const QJsonValue& json, QVariant& out, int depth)
{
    if (!json.isObject() || depth > ucKMaxValueDepth) {
        return false;
    }
    const QJsonObject o = json.toObject();
    const QString type = o.value("t").toString();
    const QJsonValue v = o.value("v");
    // Null carries the type alone, the others carry type and content. So {"t":"int"} is refused
    // for its missing content, and a null with a "v" is refused as well.
    if (o.size() != (type == "null" ? 1 : 2)) {
        return false;
    }
    bool ok = true;
    if (type == "null") {
        out = QVariant();
    } else if (type == "bool") {
        ok = v.isBool();
        out = v.toBool();
    } else if (type == "int") {
        // The conversion clears ok for text that is no number and for overflow: "3000000000" is
        // refused as an int but accepted as a uint.
        const int n = v.toString().toInt(&ok);
        ok = ok && v.isString();
        out = n;
    } else if (type == "uint") {
        const uint n = v.toString().toUInt(&ok);
        ok = ok && v.isString();
        out = n;
    } else if (type == "int64") {
        const qlonglong n = v.toString().toLongLong(&ok);
        ok = ok && v.isString();
        out = n;
    } else if (type == "uint64") {
        const qulonglong n = v.toString().toULongLong(&ok);
        ok = ok && v.isString();
        out = n;
    } else if (type == "double") {
        const double n = v.toString().toDouble(&ok);
        ok = ok && v.isString();
        out = n;
    } else if (type == "string") {
        ok = v.isString();
        out = v.toString();
    } else if (type == "list") {
        ok = v.isArray();
        // Collected apart from the output, so that a bad element does not leave half a list in it.
        QVariantList list;
        for (const QJsonValue& element : v.toArray()) {
            QVariant item;
            if (!ucJsonToValue(element, item, depth + 1)) {
                return false;
            }
            list.append(item);
        }
        out = list;
    } else {
        return false;
    }
    return ok;
}

bool ucFitsInt32(int64_t v) { return v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max(); }

// Reads one row's columns with their types checked; the first failure is kept.
class ucRowReader {
public:
    // Keeps references, so the statement and the error text must outlive the reader. One reader
    // serves all rows of its statement and never recovers from a failure: later reads give 0,
    // false or an empty text. A caller can therefore read a whole row and ask ok() once before
    // using it.
    ucRowReader(const SqliteStatement& statement, std::string& error) : m_s(statement), m_error(error) {}
    bool ok() const { return m_ok; }

    int64_t integer(int column, const char* name)
    {
        // SQLite types each value rather than the column: text that is no number can sit in an
        // INTEGER column, and NULL has a type of its own. So the stored type is checked for every
        // row.
        if (m_ok && m_s.typeAt(column) != SQLITE_INTEGER) {
            fail(name, "is no integer");
        }
        return m_ok ? m_s.int64At(column) : 0;
    }
    int32_t int32(int column, const char* name)
    {
        const int64_t v = integer(column, name);
        if (m_ok && !ucFitsInt32(v)) {
            fail(name, "is out of range");
        }
        return m_ok ? static_cast<int32_t>(v) : 0;
    }
    bool flag(int column, const char* name)
    {
        // The value must be exactly 0 or 1; other integers are refused rather than taken as true.
        const int64_t v = integer(column, name);
        if (m_ok && v != 0 && v != 1) {
            fail(name, "is no flag");
        }
        return v == 1;
    }
    double real(int column, const char* name)
    {
        const int type = m_s.typeAt(column);
        if (m_ok && type != SQLITE_FLOAT && type != SQLITE_INTEGER) {
            fail(name, "is no number");
        }
        const double v = m_ok ? m_s.doubleAt(column) : 0.0;
        // A REAL column can hold an infinity, which passes the type check above. A NaN cannot get
        // this far, as SQLite stores it as NULL.
        if (m_ok && !std::isfinite(v)) {
            fail(name, "is not finite");
        }
        return v;
    }
    QByteArray bytes(int column, const char* name)
    {
        if (m_ok && m_s.typeAt(column) != SQLITE_TEXT) {
            fail(name, "is no text");
        }
        QByteArray v = m_ok ? m_s.blobAt(column) : QByteArray();
        // The bound counts bytes of UTF-8, not characters, just as fits measures a text before it
        // is written.
        if (m_ok && v.size() > UserChartFile::kMaxTextBytes) {
            fail(name, "is longer than the bound");
        }
        return v;
    }
    QString string(int column, const char* name)
    {
        const QByteArray v = bytes(column, name);
        const QString s = QString::fromUtf8(v);
        // Decoding replaces malformed bytes by U+FFFD, so encoding the result again shows whether
        // anything was lost. A lone byte 0xFF, for instance, comes back as the three bytes EF BF
        // BD and is refused.
        if (m_ok && s.toUtf8() != v) {
            fail(name, "is no UTF-8");
        }
        return s;
    }
    std::wstring wide(int column, const char* name) { return string(column, name).toStdWString(); }

    // Also called by readObjects for checks that concern more than a column's type. The two parts
    // are joined to a message such as "uid is no text".
    void fail(const char* name, const char* why)
    {
        if (m_ok) {
            m_ok = false;
            m_error = std::string(name) + " " + why;
        }
    }

private:
    const SqliteStatement& m_s;
    std::string& m_error;
    bool m_ok = true;
};

// Takes the first column of the first row and looks at no further row. A query without a row or
// with a value that is no integer counts as failed, and the output then stays as it was.
bool ucSingleInteger(sqlite3* db, const char* sql, int64_t& out, std::string& error)
{
    SqliteStatement s(db, sql);
    if (!s.isValid() || !s.next() || s.typeAt(0) != SQLITE_INTEGER) {
        error = ucText("query failed", sqlite3_errmsg(db));
        return false;
    }
    out = s.int64At(0);
    return true;
}

// "type|name|tbl_name|sql" of every schema entry, in name order.
QByteArray ucSchemaOf(sqlite3* db)
{
    QByteArray out;
    SqliteStatement s(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY name, type");
    while (s.next()) {
        for (int i = 0; i < 4; ++i) {
            // The indexes SQLite makes by itself for the primary keys have no SQL text, so NULL is
            // normal here and needs a fixed spelling to compare equal.
            out += s.isNullAt(i) ? QByteArray("<null>") : s.blobAt(i);
            out += '|';
        }
        out += '\n';
    }
    // Marks a listing that broke off, so that it does not pass for a complete one when compared.
    if (!s.done()) {
        out += "<error>";
    }
    return out;
}

// Gets the reference text by running createSchema on a database in memory and listing it the same
// way as a file's. That way the automatic indexes and SQLite's own form of the entries are the
// same on both sides. The result is built on the first call and kept for the life of the process.
QByteArray ucExpectedSchema()
{
    static const QByteArray schema = [] {
        sqlite3* raw = nullptr;
        sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        UcDb db(raw);
        std::string error;
        UserChartFile::createSchema(db.get(), error);
        return ucSchemaOf(db.get());
    }();
    return schema;
}

// Moves a file to a name that must still be free, trying the strictest way first: the kernel's
// no-replace rename, then a hard link, then a check followed by a plain rename. On failure the
// source is left in place for the caller to remove.
bool ucRenameNoReplace(const QString& from, const QString& to, std::string& error)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    // These two codes mean that the file system or the kernel does not offer the call, so the next
    // way is tried. Other errors, an existing target among them, are final.
    if (errno != EINVAL && errno != ENOSYS) {
        error = ucText("rename failed", std::strerror(errno));
        return false;
    }
#endif
    // Without an atomic no-replace rename: a hard link refuses an existing name too.
    if (::link(a.constData(), b.constData()) == 0) {
        ::unlink(a.constData());
        return true;
    }
    if (errno == EEXIST) {
        error = "the target exists";
        return false;
    }
    // Reached when the link failed for another reason than an existing target, for instance on a
    // file system without hard links. A plain rename replaces its target, hence the look
    // beforehand.
    if (QFileInfo::exists(to)) {
        error = "the target exists";
        return false;
    }
    if (std::rename(a.constData(), b.constData()) != 0) {
        error = ucText("rename failed", std::strerror(errno));
        return false;
    }
    return true;
}

// A rename is a change of the directory, and syncing the file does not cover it; syncing the
// directory lets the new name survive a power loss. It is best effort: a directory that cannot be
// opened is passed over and nothing is reported.
void ucSyncDirectory(const QString& directory)
{
    const int fd = ::open(QFile::encodeName(directory).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

// Restricts what the content of a database can make SQLite do. It must run after the opening and
// before the first query, since the settings affect how the schema and pages are read. The results
// are not checked: a library that does not know an option goes on without it.
void UserChartFile::harden(sqlite3* db)
{
    int unused = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, &unused);
    // Keeps triggers and views that a file brings along from running; the schema comparison in
    // verify comes later and needs queries of its own.
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, &unused);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, &unused);
    // Caps a single string, blob or row at 16 MiB, whatever length the file claims for it.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, 16 * 1024 * 1024);
    sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
    // Checking cell sizes makes SQLite examine pages for damage as it loads them. Without memory
    // mapping, a failed read comes back as an error code instead of a signal that ends the
    // process.
    SqliteStatement::exec(db, "PRAGMA trusted_schema=OFF; PRAGMA cell_size_check=ON; PRAGMA mmap_size=0");
}

// Creates the tables and both identifying numbers in one transaction, so a database has either all
// of them or none. It begins that transaction itself and therefore must not be called inside
// another: BEGIN would fail, and the rollback would then end the caller's transaction.
bool UserChartFile::createSchema(sqlite3* db, std::string& error)
{
    std::string sql = "BEGIN;";
    for (const char* table : ucKSchema) {
        sql += table;
        sql += ';';
    }
    // Both numbers live in the header of the database file and take part in the transaction;
    // verify reads them back.
    sql += "PRAGMA application_id=" + std::to_string(kApplicationId) + ";";
    sql += "PRAGMA user_version=" + std::to_string(kSchemaVersion) + ";";
    sql += "COMMIT;";
    if (!SqliteStatement::exec(db, sql.c_str(), &error)) {
        // A failed statement can leave the transaction open. The rollback gets no error text, so
        // the message of the first failure stays.
        SqliteStatement::exec(db, "ROLLBACK");
        return false;
    }
    return true;
}

namespace {

// A statement prepared once per connection and kept on it: every write and removal of an
// object runs the same four deletions, whose parsing would otherwise cost more than the work.
sqlite3_stmt* ucKeptStatement(sqlite3* db, const char* sql)
{
    // The connection's own list of statements serves as the cache, searched by SQL text. A
    // statement that is still being stepped is passed over, so a nested use of the same SQL gets
    // one of its own. Callers reset what they get and leave it on the connection.
    for (sqlite3_stmt* kept = sqlite3_next_stmt(db, nullptr); kept != nullptr; kept = sqlite3_next_stmt(db, kept)) {
        if (sqlite3_sql(kept) != nullptr && std::strcmp(sqlite3_sql(kept), sql) == 0 && !sqlite3_stmt_busy(kept)) {
            sqlite3_reset(kept);
            sqlite3_clear_bindings(kept);
            return kept;
        }
    }
    sqlite3_stmt* prepared = nullptr;
    // The flag tells SQLite that the statement will live long, so it does not take up the small
    // memory pool meant for short-lived ones.
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr) != SQLITE_OK) {
        sqlite3_finalize(prepared);
        return nullptr;
    }
    return prepared;
}

} // namespace

// Runs SQL that has no parameters and returns no rows. Success means that the first step finishes
// the statement, so a query that yields a row counts as failed.
bool UserChartFile::runKept(sqlite3* db, const char* sql, std::string& error)
{
    sqlite3_stmt* s = ucKeptStatement(db, sql);
    const bool done = s != nullptr && sqlite3_step(s) == SQLITE_DONE;
    if (s != nullptr) {
        // Ends the execution so that the statement holds no lock and can be used again. A reset
        // after a failed step keeps that step's error, so the message read below is still the
        // right one.
        sqlite3_reset(s);
    }
    if (!done) {
        error = ucText(sql, sqlite3_errmsg(db));
    }
    return done;
}

// Finalizes every statement of the connection, not just those of ucKeptStatement. Nothing else
// that holds a statement on it may use that statement afterwards.
void UserChartFile::releaseStatements(sqlite3* db)
{
    if (db == nullptr) {
        return;
    }
    // Asks for the first statement each time, because a finalized one can no longer serve as the
    // starting point for the next.
    while (sqlite3_stmt* kept = sqlite3_next_stmt(db, nullptr)) {
        sqlite3_finalize(kept);
    }
}

// Unfinalized statements would keep the connection alive after sqlite3_close_v2, so they are
// released first. A null handle is allowed.
void UserChartFile::closeDatabase(sqlite3* db)
{
    releaseStatements(db);
    sqlite3_close_v2(db);
}

// Removes an object from all four tables one by one, as the schema has no cascading deletes. A uid
// that is not stored is no error. A failure leaves the earlier deletions in place, so the caller
// needs a transaction around the call to undo them.
bool UserChartFile::eraseObject(sqlite3* db, const QString& uid, std::string& error)
{
    const char* const statements[] = {"DELETE FROM objects WHERE uid=?1", "DELETE FROM points WHERE object_uid=?1",
                                      "DELETE FROM slaves WHERE object_uid=?1",
                                      "DELETE FROM attributes WHERE object_uid=?1"};
    // Bound below as SQLITE_STATIC, which means SQLite reads this buffer instead of copying it. It
    // has to live until the bindings are cleared after the step.
    const QByteArray key = uid.toUtf8();
    for (const char* sql : statements) {
        sqlite3_stmt* s = ucKeptStatement(db, sql);
        const bool done = s != nullptr &&
                          sqlite3_bind_text(s, 1, key.constData(), key.size(), SQLITE_STATIC) == SQLITE_OK &&
                          sqlite3_step(s) == SQLITE_DONE;
        if (s != nullptr) {
            sqlite3_reset(s);
            sqlite3_clear_bindings(s);
        }
        if (!done) {
            error = ucText("delete failed", sqlite3_errmsg(db));
            return false;
        }
    }
    return true;
}

// Replaces whatever is stored under the uid. Deleting first means that an object that shrank from
// five points to three leaves no rows 3 and 4 behind. The many inserts are not a transaction of
// their own; the caller opens one and rolls back when this fails.
bool UserChartFile::writeObject(sqlite3* db, const StoredManualUpdate& stored, std::string& error)
{
    if (!eraseObject(db, stored.uid, error)) {
        return false;
    }
    const MU::MasterObject& o = stored.object;
    const QByteArray uid = stored.uid.toUtf8();
    auto failed = [&](const char* what) {
        error = ucText(what, sqlite3_errmsg(db));
        return false;
    };
    {
        // The values go by position, so the numbers must follow the order of the columns in the
        // schema; the same holds for the three inserts below.
        SqliteStatement s(db, "INSERT INTO objects VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17)");
        const bool bound = s.bindText(1, uid) && s.bind(2, o.featureId) && s.bind(3, int64_t(o.code))
            && s.bindText(4, ucUtf8(o.className)) && s.bindText(5, ucUtf8(o.themeName)) && s.bind(6, o.operation)
            && s.bind(7, o.engineReference) && s.bind(8, o.engineValueA) && s.bind(9, o.engineValueB)
            && s.bind(10, static_cast<int64_t>(o.operationTime)) && s.bind(11, o.visible ? 1 : 0)
            && s.bindText(12, stored.cellName.toUtf8()) && s.bindText(13, stored.datasetName.toUtf8())
            && s.bind(14, o.geometry.type) && s.bindDouble(15, o.geometry.radius)
            && s.bindDouble(16, o.geometry.parameter) && s.bind(17, o.geometry.depthPointIndex);
        if (!bound || !s.run()) {
            return failed("object not written");
        }
    }
    {
        SqliteStatement s(db, "INSERT INTO points VALUES (?1,?2,?3,?4,?5)");
        for (size_t i = 0; i < o.geometry.points.size(); ++i) {
            const QGeoCoordinate& p = o.geometry.points[i];
            // A two-dimensional coordinate has NaN as its altitude. It is stored as NULL, and
            // readObjects turns it back into NaN.
            const bool withAltitude = std::isfinite(p.altitude());
            // SQLite refuses to bind to a statement that has been stepped, so the reset must come
            // before the bindings of each row.
            const bool bound = s.reset() && s.bindText(1, uid) && s.bind(2, int64_t(i)) && s.bindDouble(3, p.latitude())
                && s.bindDouble(4, p.longitude()) && (withAltitude ? s.bindDouble(5, p.altitude()) : s.bindNull(5));
            if (!bound || !s.run()) {
                return failed("point not written");
            }
        }
    }
    SqliteStatement attributes(db, "INSERT INTO attributes VALUES (?1,?2,?3,?4,?5,?6,?7,?8)");
    // Shared by the object and its slaves. The object's own attributes have slave_seq -1, others
    // the index of their slave: the second attribute of the third slave is stored with slave_seq 2
    // and seq 1.
    auto writeAttributes = [&](int64_t slaveSeq, const std::vector<MU::AttributeObject>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            const MU::AttributeObject& a = list[i];
            const bool bound = attributes.reset() && attributes.bindText(1, uid) && attributes.bind(2, slaveSeq)
                && attributes.bind(3, int64_t(i)) && attributes.bind(4, a.code) && attributes.bindText(5, ucUtf8(a.name))
                && attributes.bind(6, a.valueKind) && attributes.bind(7, a.listed ? 1 : 0)
                && attributes.bindText(8, encodeValue(a.value));
            if (!bound || !attributes.run()) {
                return false;
            }
        }
        return true;
    };
    if (!writeAttributes(-1, o.attributes)) {
        return failed("attribute not written");
    }
    SqliteStatement slaves(db, "INSERT INTO slaves VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9)");
    for (size_t i = 0; i < o.slaves.size(); ++i) {
        const MU::SlaveObject& slave = o.slaves[i];
        const bool bound = slaves.reset() && slaves.bindText(1, uid) && slaves.bind(2, int64_t(i))
            && slaves.bind(3, int64_t(slave.code)) && slaves.bindText(4, ucUtf8(slave.className))
            && slaves.bind(5, slave.operation) && slaves.bind(6, slave.engineReference) && slaves.bind(7, slave.featureId)
            && slaves.bind(8, slave.engineValueA) && slaves.bind(9, slave.engineValueB);
        if (!bound || !slaves.run()) {
            return failed("slave not written");
        }
        if (!writeAttributes(int64_t(i), slave.attributes)) {
            return failed("attribute not written");
        }
    }
    return true;
}

// Checks the file from the outside in: its pages, its identifying numbers, then its tables.
// readObjects relies on the last step, because it reads columns by number.
bool UserChartFile::verify(sqlite3* db, std::string& error)
{
    {
        SqliteStatement s(db, "PRAGMA integrity_check");
        if (!s.isValid() || !s.next()) {
            error = ucText("integrity check failed", sqlite3_errmsg(db));
            return false;
        }
        const QByteArray first = s.blobAt(0);
        // A sound database gives exactly one row, "ok"; otherwise the rows describe problems. The
        // first of them goes into the message, cut to 200 bytes.
        if (first != "ok" || s.next()) {
            error = "integrity check: " + first.left(200).toStdString();
            return false;
        }
    }
    int64_t applicationId = 0;
    int64_t version = 0;
    if (!ucSingleInteger(db, "PRAGMA application_id", applicationId, error)
        || !ucSingleInteger(db, "PRAGMA user_version", version, error)) {
        return false;
    }
    if (applicationId != kApplicationId) {
        error = "not a user-chart file (application id " + std::to_string(applicationId) + ")";
        return false;
    }
    // Both older and newer versions are refused, as nothing here converts between them.
    if (version != kSchemaVersion) {
        error = "user-chart file version " + std::to_string(version) + " is not " + std::to_string(kSchemaVersion);
        return false;
    }
    // The whole listing must match, so an additional table, index, view or trigger is refused as
    // well as a missing or altered one.
    if (ucSchemaOf(db) != ucExpectedSchema()) {
        error = "the file's tables are not those of a user-chart file";
        return false;
    }
    return true;
}

// Reads objects first, then points, slaves and attributes, attaching each row to its object. One
// bad row fails the whole read, and the output is left untouched until everything has been
// accepted.
bool UserChartFile::readObjects(sqlite3* db, std::vector<StoredManualUpdate>& out, std::string& error)
{
    int64_t count = 0;
    if (!ucSingleInteger(db, "SELECT count(*) FROM objects", count, error)) {
        return false;
    }
    // Checked before memory is reserved for the objects, so the count in a file cannot demand an
    // unbounded amount.
    if (count > kMaxObjects) {
        error = "more than " + std::to_string(kMaxObjects) + " objects";
        return false;
    }
    int64_t maxPoints = 0;
    // Finds the largest number of points of any object. Without points the maximum is NULL, which
    // coalesce turns into 0.
    if (!ucSingleInteger(db, "SELECT coalesce(max(n), 0) FROM (SELECT count(*) AS n FROM points GROUP BY object_uid)",
                       maxPoints, error)) {
        return false;
    }
    if (maxPoints > kMaxPointsPerObject) {
        error = "an object of more than " + std::to_string(kMaxPointsPerObject) + " points";
        return false;
    }

    std::vector<StoredManualUpdate> objects;
    objects.reserve(static_cast<size_t>(count));
    // Holds indexes into the vector by uid, so that the rows of the other tables find their
    // object.
    std::map<QString, size_t> byUid;
    {
        SqliteStatement s(db, "SELECT * FROM objects ORDER BY uid");
        ucRowReader r(s, error);
        while (s.next()) {
            StoredManualUpdate stored;
            MU::MasterObject& o = stored.object;
            stored.uid = r.string(0, "uid");
            o.featureId = r.int32(1, "feature_id");
            // Read with 64 bits, because an unsigned code above 2147483647 would fail the int32
            // reader.
            const int64_t code = r.integer(2, "code");
            if (r.ok() && (code < 0 || code > std::numeric_limits<uint32_t>::max())) {
                r.fail("code", "is out of range");
            }
            o.code = static_cast<uint32_t>(code);
            o.className = r.wide(3, "class_name");
            o.themeName = r.wide(4, "theme_name");
            o.operation = r.int32(5, "operation");
            o.engineReference = r.int32(6, "engine_reference");
            o.engineValueA = r.integer(7, "engine_value_a");
            o.engineValueB = r.integer(8, "engine_value_b");
            const int64_t time = r.integer(9, "operation_time");
            if (r.ok() && time < 0) {
                r.fail("operation_time", "is negative");
            }
            o.operationTime = static_cast<uint64_t>(time);
            o.visible = r.flag(10, "visible");
            stored.cellName = r.string(11, "cell_name");
            stored.datasetName = r.string(12, "dataset_name");
            o.geometry.type = r.int32(13, "geometry_type");
            o.geometry.radius = r.real(14, "radius");
            o.geometry.parameter = r.real(15, "parameter");
            o.geometry.depthPointIndex = r.int32(16, "depth_point_index");
            if (r.ok() && (stored.uid.isEmpty() || stored.uid.size() > 64)) {
                r.fail("uid", "is empty or too long");
            }
            // The conversions above may have worked with the placeholder 0 of a failed read; this
            // check drops such a row before it is kept.
            if (!r.ok()) {
                return false;
            }
            byUid[stored.uid] = objects.size();
            objects.push_back(std::move(stored));
        }
        // The loop ends at the last row and on an error alike; done() tells the two apart.
        if (!s.done()) {
            error = ucText("objects unreadable", sqlite3_errmsg(db));
            return false;
        }
    }
    // Finds the object a row belongs to and fails for a row whose object does not exist. It gives
    // null after any failure, so the loops below must ask r.ok() before they use the pointer.
    auto owner = [&](ucRowReader& r, const char* table) -> StoredManualUpdate* {
        const QString uid = r.string(0, "object_uid");
        const auto it = byUid.find(uid);
        if (r.ok() && it == byUid.end()) {
            r.fail(table, "row of no object");
        }
        return r.ok() ? &objects[it->second] : nullptr;
    };
    {
        SqliteStatement s(db, "SELECT * FROM points ORDER BY object_uid, seq");
        ucRowReader r(s, error);
        while (s.next()) {
            StoredManualUpdate* stored = owner(r, "points");
            const int64_t seq = r.integer(1, "seq");
            const double latitude = r.real(2, "latitude");
            const double longitude = r.real(3, "longitude");
            double altitude = std::numeric_limits<double>::quiet_NaN();
            if (!s.isNullAt(4)) {
                altitude = r.real(4, "altitude");
            }
            // The rows come ordered by seq, so each number must equal the count of points read so
            // far. With 0, 1, 3 the third row fails, as two points are present.
            if (r.ok() && seq != int64_t(stored->object.geometry.points.size())) {
                r.fail("points", "out of sequence");
            }
            // The poles and the 180 degree meridian themselves are accepted.
            if (r.ok() && (std::fabs(latitude) > 90.0 || std::fabs(longitude) > 180.0)) {
                r.fail("points", "off the globe");
            }
            if (!r.ok()) {
                return false;
            }
            stored->object.geometry.points.emplace_back(latitude, longitude, altitude);
        }
        if (!s.done()) {
            error = ucText("points unreadable", sqlite3_errmsg(db));
            return false;
        }
    }
    {
        // Has to be read before the attributes, whose slave_seq is checked against the number of
        // slaves found here.
        SqliteStatement s(db, "SELECT * FROM slaves ORDER BY object_uid, seq");
        ucRowReader r(s, error);
        while (s.next()) {
            StoredManualUpdate* stored = owner(r, "slaves");
            MU::SlaveObject slave;
            const int64_t seq = r.integer(1, "seq");
            const int64_t code = r.integer(2, "code");
            if (r.ok() && (code < 0 || code > std::numeric_limits<uint32_t>::max())) {
                r.fail("code", "is out of range");
            }
            slave.code = static_cast<uint32_t>(code);
            slave.className = r.wide(3, "class_name");
            slave.operation = r.int32(4, "operation");
            slave.engineReference = r.int32(5, "engine_reference");
            slave.featureId = r.int32(6, "feature_id");
            slave.engineValueA = r.integer(7, "engine_value_a");
            slave.engineValueB = r.integer(8, "engine_value_b");
            if (r.ok() && seq != int64_t(stored->object.slaves.size())) {
                r.fail("slaves", "out of sequence");
            }
            if (!r.ok()) {
                return false;
            }
            stored->object.slaves.push_back(std::move(slave));
        }
        if (!s.done()) {
            error = ucText("slaves unreadable", sqlite3_errmsg(db));
            return false;
        }
    }
    {
        SqliteStatement s(db, "SELECT * FROM attributes ORDER BY object_uid, slave_seq, seq");
        ucRowReader r(s, error);
        while (s.next()) {
            StoredManualUpdate* stored = owner(r, "attributes");
            const int64_t slaveSeq = r.integer(1, "slave_seq");
            const int64_t seq = r.integer(2, "seq");
            MU::AttributeObject a;
            a.code = r.int32(3, "code");
            a.name = r.wide(4, "name");
            a.valueKind = r.int32(5, "value_kind");
            a.listed = r.flag(6, "listed");
            const QByteArray value = r.bytes(7, "value");
            // Checked before the object is used, since it may be null. The tests that follow
            // return by themselves.
            if (!r.ok()) {
                return false;
            }
            // With two slaves the accepted values are -1, 0 and 1, where -1 stands for the object
            // itself.
            if (slaveSeq < -1 || slaveSeq >= int64_t(stored->object.slaves.size())) {
                r.fail("attributes", "of no slave");
                return false;
            }
            std::vector<MU::AttributeObject>& list =
                slaveSeq < 0 ? stored->object.attributes : stored->object.slaves[size_t(slaveSeq)].attributes;
            if (seq != int64_t(list.size())) {
                r.fail("attributes", "out of sequence");
                return false;
            }
            if (!decodeValue(value, a.value)) {
                r.fail("attribute value", "is no typed value");
                return false;
            }
            list.push_back(std::move(a));
        }
        if (!s.done()) {
            error = ucText("attributes unreadable", sqlite3_errmsg(db));
            return false;
        }
    }
    out = std::move(objects);
    return true;
}

// Tests an update in memory against bounds the reader applies, such as the number of points and
// the length of texts. Neither writeObject nor exportFile calls it, so a caller that wants the
// answer has to ask beforehand.
bool UserChartFile::fits(const StoredManualUpdate& stored, std::string& error)
{
    const MU::MasterObject& o = stored.object;
    auto textFits = [](const std::wstring& t) { return ucUtf8(t).size() <= kMaxTextBytes; };
    if (int64_t(o.geometry.points.size()) > kMaxPointsPerObject) {
        error = "too many points";
        return false;
    }
    for (const QGeoCoordinate& p : o.geometry.points) {
        // A coordinate is invalid when its latitude or longitude is missing or out of range; a
        // missing altitude is fine.
        if (!p.isValid()) {
            error = "a point that is no position";
            return false;
        }
    }
    if (!std::isfinite(o.geometry.radius) || !std::isfinite(o.geometry.parameter)) {
        error = "a radius or parameter that is no number";
        return false;
    }
    // Values are measured in their encoded form, since that is what the column holds: the string
    // "a" takes 22 bytes as {"t":"string","v":"a"}.
    auto attributesFit = [&](const std::vector<MU::AttributeObject>& list) {
        for (const MU::AttributeObject& a : list) {
            if (!textFits(a.name) || encodeValue(a.value).size() > kMaxTextBytes) {
                return false;
            }
        }
        return true;
    };
    bool ok = textFits(o.className) && textFits(o.themeName) && attributesFit(o.attributes)
        && stored.cellName.toUtf8().size() <= kMaxTextBytes;
    for (const MU::SlaveObject& slave : o.slaves) {
        ok = ok && textFits(slave.className) && attributesFit(slave.attributes);
    }
    if (!ok) {
        error = "a text longer than " + std::to_string(kMaxTextBytes) + " bytes";
    }
    return ok;
}

// Writes a new file and never an existing one. The target name appears only when the content is
// complete, so a reader does not see a half-written file. Of two entries with the same uid the
// later one remains, because writeObject replaces; an empty list gives a valid file without
// objects.
bool UserChartFile::exportFile(const QString& target, const std::vector<StoredManualUpdate>& objects, std::string& error)
{
    const QFileInfo info(target);
    // exists() follows links and answers false for one that points nowhere, so links are asked for
    // separately.
    if (info.exists() || info.isSymLink()) {
        error = "the target exists";
        return false;
    }
    // The temporary file goes into the target's own directory, because a rename works only within
    // one file system.
    const QString directory = info.absolutePath();
    QString temporaryPath;
    {
        // Used to reserve a unique name. Automatic removal is off, so the empty file remains when
        // this object goes, and SQLite opens it as a new database.
        QTemporaryFile reserve(directory + "/." + info.fileName() + ".XXXXXX");
        reserve.setAutoRemove(false);
        if (!reserve.open()) {
            error = "no temporary file beside the target: " + reserve.errorString().toStdString();
            return false;
        }
        temporaryPath = reserve.fileName();
    }
    // Ends a failed export by removing the temporary file. It may run while the connection is
    // still open, which Linux allows; the connection is closed when its owner goes out of scope.
    auto discard = [&](const std::string& why) {
        error = why;
        QFile::remove(temporaryPath);
        return false;
    };
    {
        sqlite3* raw = nullptr;
        const int opened = sqlite3_open_v2(QFile::encodeName(temporaryPath).constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        // Takes the handle before the result is looked at, as SQLite usually hands one out even
        // when opening fails, and it has to be closed too.
        UcDb db(raw);
        if (opened != SQLITE_OK) {
            return discard(ucText("cannot open the temporary file", sqlite3_errmsg(raw)));
        }
        // The temporary file is thrown away on any failure, so it needs no journal of its own.
        std::string failure;
        // createSchema commits its own transaction, so the one for the objects is begun after it.
        // A single transaction also spares a sync to disk for each object.
        if (!SqliteStatement::exec(db.get(), "PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL", &failure)
            || !createSchema(db.get(), failure) || !SqliteStatement::exec(db.get(), "BEGIN", &failure)) {
            return discard(failure);
        }
        for (const StoredManualUpdate& stored : objects) {
            if (!writeObject(db.get(), stored, failure)) {
                return discard(failure);
            }
        }
        if (!SqliteStatement::exec(db.get(), "COMMIT", &failure)) {
            return discard(failure);
        }
        // sqlite3_close refuses while statements remain, and the deletions run by writeObject are
        // still kept on the connection.
        UserChartFile::releaseStatements(db.get());
        // Closed by hand instead of by the owner's deleter, so that a failure is noticed before
        // the file gets its final name.
        if (sqlite3_close(db.release()) != SQLITE_OK) {
            return discard("the temporary file did not close");
        }
    }
    std::string failure;
    // Refuses again if the target has come into being since the check at the start.
    if (!ucRenameNoReplace(temporaryPath, target, failure)) {
        return discard(failure);
    }
    ucSyncDirectory(directory);
    return true;
}

// Reads the updates of a file that may come from any medium. The output changes only on success.
// The private directory is declared before the connection, so the connection is closed before the
// directory and the copy in it are removed.
bool UserChartFile::importFile(const QString& path, std::vector<StoredManualUpdate>& out, std::string& error)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        error = "no such file";
        return false;
    }
    if (info.size() > kMaxFileBytes) {
        error = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    // A private copy: nothing the medium does while it is read (a file that grows, a journal
    // or WAL beside it) reaches the reader.
    QTemporaryDir work;
    if (!work.isValid()) {
        error = "no private directory for the copy";
        return false;
    }
    const QString copyPath = work.path() + "/import.db3";
    {
        QFile source(path);
        QFile copy(copyPath);
        if (!source.open(QIODevice::ReadOnly) || !copy.open(QIODevice::WriteOnly)) {
            error = "cannot be read";
            return false;
        }
        qint64 total = 0;
        QByteArray chunk;
        // Copies in pieces of 1 MiB. An empty piece can mean the end or a read error, which the
        // check after the loop tells apart.
        while (!(chunk = source.read(1 << 20)).isEmpty()) {
            total += chunk.size();
            // Counted anew while copying, because the size asked for above may no longer hold by
            // the time the bytes are read.
            if (total > kMaxFileBytes) {
                error = "larger than " + std::to_string(kMaxFileBytes) + " bytes";
                return false;
            }
            if (copy.write(chunk) != chunk.size()) {
                error = "the copy could not be written";
                return false;
            }
        }
        if (source.error() != QFileDevice::NoError || !copy.flush()) {
            error = "cannot be read";
            return false;
        }
    }
    // SQLite would open an empty file as an empty database, so the case gets its own message here.
    if (QFileInfo(copyPath).size() == 0) {
        error = "the file is empty";
        return false;
    }
    // The path is percent-encoded because '?', '#' and '%' have a meaning of their own in a URI.
    // With immutable=1 SQLite takes no locks and looks for no journal or WAL.
    const QByteArray uri = "file:" + QUrl::fromLocalFile(copyPath).path(QUrl::FullyEncoded).toUtf8() + "?immutable=1";
    sqlite3* raw = nullptr;
    const int opened = sqlite3_open_v2(uri.constData(), &raw, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    UcDb db(raw);
    if (opened != SQLITE_OK) {
        // The handle is null when SQLite could not allocate it, and then there is no message to
        // ask for.
        error = ucText("not an SQLite file", raw ? sqlite3_errmsg(raw) : "out of memory");
        return false;
    }
    harden(db.get());
    std::vector<StoredManualUpdate> objects;
    // Opening does not read the content yet, so a file that is no database at all is normally
    // found out here by the first query of verify.
    if (!verify(db.get(), error) || !readObjects(db.get(), objects, error)) {
        return false;
    }
    out = std::move(objects);
    return true;
}

// Gives compact JSON. Qt writes the members of an object in sorted order, so equal values give
// equal bytes, which describe makes use of.
QByteArray UserChartFile::encodeValue(const QVariant& value)
{
    return QJsonDocument(ucValueToJson(value, 0).toObject()).toJson(QJsonDocument::Compact);
}

// Accepts just what ucJsonToValue accepts, after the text has parsed as a JSON object. The output
// counts only when the answer is true.
bool UserChartFile::decodeValue(const QByteArray& json, QVariant& out)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        return false;
    }
    return ucJsonToValue(document.object(), out, 0);
}

// Puts the content of an update into one text, so that two updates can be compared by it. The
// order of points, attributes and slaves counts. Separators inside names are not escaped, so the
// text is not meant to be taken apart again.
QByteArray UserChartFile::describe(const StoredManualUpdate& stored)
{
    const MU::MasterObject& o = stored.object;
    QByteArray d;
    auto add = [&d](const QByteArray& field) {
        d += field;
        d += '|';
    };
    // With 17 digits, different finite doubles give different texts. A missing altitude becomes
    // "nan", so two such points match here although NaN does not equal itself.
    auto number = [](double v) { return QByteArray::number(v, 'g', 17); };
    auto attributes = [&](const std::vector<MU::AttributeObject>& list) {
        for (const MU::AttributeObject& a : list) {
            add(QByteArray::number(a.code) + ":" + ucUtf8(a.name) + ":" + QByteArray::number(a.valueKind) + ":"
                + QByteArray::number(a.listed) + ":" + encodeValue(a.value));
        }
    };
    add(stored.uid.toUtf8());
    add(stored.cellName.toUtf8());
    add(stored.datasetName.toUtf8());
    add(QByteArray::number(o.code) + "/" + ucUtf8(o.className) + "/" + ucUtf8(o.themeName));
    add(QByteArray::number(o.operation) + "/" + QByteArray::number(o.engineReference) + "/"
        + QByteArray::number(o.featureId) + "/" + QByteArray::number(qlonglong(o.engineValueA)) + "/"
        + QByteArray::number(qlonglong(o.engineValueB)) + "/" + QByteArray::number(qulonglong(o.operationTime)) + "/"
        + QByteArray::number(o.visible));
    add(QByteArray::number(o.geometry.type) + "/" + number(o.geometry.radius) + "/" + number(o.geometry.parameter)
        + "/" + QByteArray::number(o.geometry.depthPointIndex));
    for (const QGeoCoordinate& p : o.geometry.points) {
        add(number(p.latitude()) + "," + number(p.longitude()) + "," + number(p.altitude()));
    }
    attributes(o.attributes);
    for (const MU::SlaveObject& slave : o.slaves) {
        // The leading word marks where a slave begins; the attributes that follow it, up to the
        // next such mark, are its own.
        add("slave " + QByteArray::number(slave.code) + "/" + ucUtf8(slave.className) + "/"
            + QByteArray::number(slave.operation) + "/" + QByteArray::number(slave.engineReference) + "/"
            + QByteArray::number(slave.featureId) + "/" + QByteArray::number(qlonglong(slave.engineValueA)) + "/"
            + QByteArray::number(qlonglong(slave.engineValueB)));
        attributes(slave.attributes);
    }
    return d;
}

} // namespace platform
