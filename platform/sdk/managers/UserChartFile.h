#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <string>
#include <vector>

#include "sdk/ManualUpdateRecords.h"

struct sqlite3;

namespace platform {

// One object as the manual-update store and the user-chart exchange file keep it: the record
// without its cell, which is named instead.
struct StoredManualUpdate {
    QString uid;         // stays the same through export and import
    QString cellName;
    QString datasetName; // "mariner_objects" for user-chart objects
    MU::MasterObject object;
};

// The SQLite schema shared by the manual-update store and the ".db3" user-chart exchange file.
//
//   PRAGMA application_id = kApplicationId, PRAGMA user_version = kSchemaVersion
//   objects    (uid TEXT, every field of the master object and its geometry, the cell's name
//               and dataset name)
//   points     (object_uid, seq from 0, latitude, longitude, altitude or NULL for none)
//   slaves     (object_uid, seq from 0, every field of the slave feature)
//   attributes (object_uid, slave_seq: -1 for the master's own, seq from 0, code, name,
//               value_kind, listed, value)
//
// Wide strings are UTF-8 text. An attribute value is typed JSON text: {"t":"null"},
// {"t":"bool","v":true}, {"t":"int"|"uint"|"int64"|"uint64","v":"<decimal>"},
// {"t":"double","v":"<%.17g>"}, {"t":"string","v":"..."} or {"t":"list","v":[values]}.
//
// A file from elsewhere is checked before anything of it is used: size, integrity, the
// application id and version, exactly this schema, bounds and the type of every value.
class UserChartFile {
public:
    static constexpr int32_t kApplicationId = 0x4D555543; // "MUUC"
    static constexpr int kSchemaVersion = 1;
    static constexpr qint64 kMaxFileBytes = 256LL * 1024 * 1024;
    static constexpr int64_t kMaxObjects = 100000;
    static constexpr int64_t kMaxPointsPerObject = 100000;
    static constexpr int kMaxTextBytes = 64 * 1024;

    // Tables, application id and version into an empty database.
    static bool createSchema(sqlite3* db, std::string& error);
    // Replaces the rows of the object (by uid); the caller holds the transaction.
    static bool writeObject(sqlite3* db, const StoredManualUpdate& stored, std::string& error);
    static bool eraseObject(sqlite3* db, const QString& uid, std::string& error);
    // Runs a statement without parameters kept on the connection (a transaction's begin and end).
    static bool runKept(sqlite3* db, const char* sql, std::string& error);
    // The statements kept on a connection for the writes above are finalized before it closes.
    static void releaseStatements(sqlite3* db);
    static void closeDatabase(sqlite3* db);
    // Integrity, application id, version and schema, in this order.
    static bool verify(sqlite3* db, std::string& error);
    // Every object, each value checked against its type and the bounds.
    static bool readObjects(sqlite3* db, std::vector<StoredManualUpdate>& out, std::string& error);
    // Hardens a connection to a file that may be hostile.
    static void harden(sqlite3* db);

    // A new file at target with these objects, written aside and renamed into place; never
    // replaces an existing file and leaves nothing behind when it fails.
    static bool exportFile(const QString& target, const std::vector<StoredManualUpdate>& objects, std::string& error);
    // Reads a file that may come from anywhere; out is filled only when the whole file is sound.
    static bool importFile(const QString& path, std::vector<StoredManualUpdate>& out, std::string& error);

    // An object that the file could not hold faithfully (too many points, a text over the bound,
    // a coordinate that is no number) is refused before it is stored.
    static bool fits(const StoredManualUpdate& stored, std::string& error);

    static QByteArray encodeValue(const QVariant& value);
    static bool decodeValue(const QByteArray& json, QVariant& out);
    // Every field in a fixed order, for comparing stores.
    static QByteArray describe(const StoredManualUpdate& stored);
};

} // namespace platform
