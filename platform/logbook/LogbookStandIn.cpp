/*
 * Keeps log records in one SQLite file and answers the logbook's selects, inserts and exports from
 * it. A row has the time, zone offset and type as columns and the encoded record as a blob, and
 * recordFromRow joins the two again on reading. m_mutex guards the connection and the switches;
 * helpers ending in Locked expect it to be held. Selects, inserts, updates and exports pass
 * usableLocked, so setOpen and failNext can make them refuse, while the seed calls need only an
 * open database. Exports and ENC writes can also be held back at m_exportCondition until they are
 * released.
 */
#include "logbook/LogbookStandIn.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <sqlite3.h>

#include "logbook/LogRecordCodec.h"
#include "logbook/LogRecordTable.h"
#include "logbook/LogbookExporter.h"
#include "common/SqliteStatement.h"

namespace platform {

namespace {

// These names are joined into SQL text as they stand and must match the tables in kSchema.
constexpr const char* kTrackTable = "track";
constexpr const char* kAlarmTable = "alarm";
constexpr const char* kMarkTable = "operational_mark";
constexpr const char* kSettingsTable = "settings";
constexpr const char* kEncTable = "enc";
constexpr const char* kEncInstallTable = "enc_install";
constexpr const char* kObservationTable = "manual_observation";
constexpr const char* kRawSensorDataTable = "raw_sensor_data";

// The start of every query for stored rows; rowAt reads its columns in this order.
constexpr const char* kSelectRowFrom = "SELECT id, time, time_zone_offset, type, body FROM ";

// Runs at every opening. IF NOT EXISTS leaves present tables alone, so a column changed here does
// not reach a file that already has the table. AUTOINCREMENT never gives an id twice, which lets
// id order stand for insertion order. UNIQUE on number makes the database refuse a second mark
// with the same number.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS track (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    time_zone_offset INTEGER NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS track_time ON track(time);
CREATE TABLE IF NOT EXISTS alarm (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    time_zone_offset INTEGER NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS alarm_time ON alarm(time);
CREATE TABLE IF NOT EXISTS operational_mark (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    time_zone_offset INTEGER NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL, number INTEGER NOT NULL UNIQUE);
CREATE INDEX IF NOT EXISTS operational_mark_time ON operational_mark(time);
CREATE TABLE IF NOT EXISTS settings (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    time_zone_offset INTEGER NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS settings_time ON settings(time);
CREATE TABLE IF NOT EXISTS enc (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    time_zone_offset INTEGER NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS enc_time ON enc(time);
CREATE TABLE IF NOT EXISTS enc_install (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    time_zone_offset INTEGER NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS enc_install_time ON enc_install(time);
CREATE TABLE IF NOT EXISTS manual_observation (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    time_zone_offset INTEGER NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS manual_observation_time ON manual_observation(time);
CREATE TABLE IF NOT EXISTS raw_sensor_data (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    time_zone_offset INTEGER NOT NULL, type INTEGER NOT NULL, body BLOB NOT NULL);
CREATE INDEX IF NOT EXISTS raw_sensor_data_time ON raw_sensor_data(time);
CREATE TABLE IF NOT EXISTS echo_sentence_choice (id INTEGER PRIMARY KEY AUTOINCREMENT, time INTEGER NOT NULL,
    choice INTEGER NOT NULL);
)sql";

// SQLite integers are signed 64-bit, so this is the latest time a row can hold. insertLocked
// refuses later times, while toStoredTime cuts query bounds down to it.
constexpr uint64_t kMaxStoredTime = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// An open end given as the largest uint64_t becomes the largest int64_t. A plain cast would turn
// it into -1, and the range would match no stored time.
int64_t toStoredTime(uint64_t ms)
{
    return static_cast<int64_t>(std::min(ms, kMaxStoredTime));
}

// Both settings types share one table, so whoever wants just one of them has to look at the type
// column as well. A value outside the listed types, which an export criterion may carry, gives
// nullptr.
const char* tableFor(LogRecordType type)
{
    switch (type) {
    case LogRecordType::Track:
        return kTrackTable;
    case LogRecordType::Alarm:
        return kAlarmTable;
    case LogRecordType::OperationalMark:
        return kMarkTable;
    case LogRecordType::SettingsActual:
    case LogRecordType::SettingsChanged:
        return kSettingsTable;
    case LogRecordType::Enc:
        return kEncTable;
    case LogRecordType::EncInstall:
        return kEncInstallTable;
    case LogRecordType::ManualObservation:
        return kObservationTable;
    case LogRecordType::RawSensorData:
        return kRawSensorDataTable;
    }
    return nullptr;
}

template <class Record>
bool decodeRow(const QByteArray& body, Record& record)
{
    return LogRecordCodec::decode(body, record);
}

// Settings bodies are encoded from the LogRecordSettings base, so they are decoded into that base
// too. Being a non-template overload, this one is chosen for LogRecordSettingsAll ahead of the
// template above.
bool decodeRow(const QByteArray& body, LogRecordSettingsAll& record)
{
    return LogRecordCodec::decode(body, static_cast<LogRecordSettings&>(record));
}

} // namespace

// The body stays encoded here, so a caller can copy the rows under m_mutex and decode them after
// letting it go.
LogbookStandIn::Row LogbookStandIn::rowAt(const SqliteStatement& query)
{
    return {static_cast<uint64_t>(query.int64At(0)), static_cast<uint64_t>(query.int64At(1)),
            static_cast<int32_t>(query.int64At(2)), static_cast<int32_t>(query.int64At(3)), query.blobAt(4)};
}

// The columns are copied in after decoding and so win over whatever the decoder set. The id has to
// come from the row, since it is not known until the insert is done. When this returns false the
// record must not be used, as it may be partly filled.
template <class Record>
bool LogbookStandIn::recordFromRow(const Row& row, Record& record)
{
    if (!decodeRow(row.body, record)) {
        return false;
    }
    record.time = row.time;
    record.timeZoneOffset = row.timeZoneOffset;
    record.id = row.id;
    record.type = row.type;
    return true;
}

template <class Record>
std::shared_ptr<LogRecordBase> LogbookStandIn::sharedFromRow(const Row& row)
{
    auto record = std::make_shared<Record>();
    if (!recordFromRow(row, *record)) {
        return nullptr;
    }
    return record;
}

// A failed opening does not throw: m_db stays null, and isOpen and the guarded operations then
// answer false. SQLite can hand out a handle even when opening fails, so it is closed here;
// closing a null handle does nothing.
LogbookStandIn::LogbookStandIn(const QString& directory)
    : m_path(QDir(directory).filePath(QString::fromLatin1(kFileName)))
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!openDatabase(directory)) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
}

LogbookStandIn::~LogbookStandIn()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    sqlite3_close(m_db);
    m_db = nullptr;
}

// On false m_db may still hold a handle, which the caller has to close.
bool LogbookStandIn::openDatabase(const QString& directory)
{
    if (directory.isEmpty() || !QDir().mkpath(directory)) {
        qWarning("logbook stand-in: cannot create directory %s", qPrintable(directory));
        return false;
    }
    const QByteArray path = QFile::encodeName(m_path);
    if (sqlite3_open_v2(path.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        qWarning("logbook stand-in: cannot open %s: %s", path.constData(), m_db ? sqlite3_errmsg(m_db) : "");
        return false;
    }
    // Another process over the same file (a second console in a test) waits instead of failing.
    sqlite3_busy_timeout(m_db, 5000);
    std::string error;
    // The busy timeout is set before this because changing the journal mode and creating tables
    // need locks too. With WAL, readers go on while another connection writes. With
    // synchronous=NORMAL a power cut may cost the last commits but does not damage the file.
    if (!SqliteStatement::exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", &error) ||
        !SqliteStatement::exec(m_db, kSchema, &error)) {
        qWarning("logbook stand-in: cannot prepare %s: %s", path.constData(), error.c_str());
        return false;
    }
    return true;
}

InterfaceInfo LogbookStandIn::interfaceInfo() const
{
    return {"logbook", kInterfaceId, "ILogbookPlugin", "v0.0.1", "Logbook stand-in", {}};
}

void LogbookStandIn::acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager>)
{
}

void LogbookStandIn::interfaceIsRegistered(std::string)
{
}

void LogbookStandIn::allInterfacesIsRegistered()
{
}

// Gives null, where shared_from_this would throw, when no shared_ptr owns the object.
std::shared_ptr<ILogBook> LogbookStandIn::getLogBook()
{
    return weak_from_this().lock();
}

bool LogbookStandIn::isOpen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_db != nullptr && m_openSwitch;
}

// This and the range selects below differ just in table, record type and the operation that
// failNext can hit; selectRange does the work. The unnamed int has no effect.
bool LogbookStandIn::selectTrack(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int,
                                 std::vector<LogRecordTrack>& out, uint64_t& count)
{
    return selectRange(Operation::SelectTrack, kTrackTable, fromMs, toMs, intervalMs, out, count);
}

bool LogbookStandIn::selectAlarms(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int,
                                  std::vector<LogRecordAlarm>& out, uint64_t& count)
{
    return selectRange(Operation::SelectAlarms, kAlarmTable, fromMs, toMs, intervalMs, out, count);
}

// Rows of both settings types come back mixed in time order; the type that recordFromRow sets
// tells them apart.
bool LogbookStandIn::selectSettings(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int,
                                    std::vector<LogRecordSettingsAll>& out, uint64_t& count)
{
    return selectRange(Operation::SelectSettings, kSettingsTable, fromMs, toMs, intervalMs, out, count);
}

bool LogbookStandIn::selectEnc(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int,
                               std::vector<LogRecordEnc>& out, uint64_t& count)
{
    return selectRange(Operation::SelectEnc, kEncTable, fromMs, toMs, intervalMs, out, count);
}

bool LogbookStandIn::selectManualObservations(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int,
                                              std::vector<LogRecordManualObservation>& out, uint64_t& count)
{
    return selectRange(Operation::SelectManualObservations, kObservationTable, fromMs, toMs, intervalMs, out, count);
}

bool LogbookStandIn::selectRawSensorData(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int,
                                         std::vector<LogRecordRawSensorData>& out, uint64_t& count)
{
    return selectRange(Operation::SelectRawSensorData, kRawSensorDataTable, fromMs, toMs, intervalMs, out, count);
}

// Passes 0 as the interval, which turns thinning off, so installs come back in full whatever the
// caller gives for the unnamed parameters.
bool LogbookStandIn::selectEncInstall(uint64_t fromMs, uint64_t toMs, int, int, std::vector<LogRecordEncInstall>& out,
                                      uint64_t& count)
{
    return selectRange(Operation::SelectEncInstall, kEncInstallTable, fromMs, toMs, 0, out, count);
}

bool LogbookStandIn::selectOperationalMarks(uint64_t fromMs, uint64_t toMs, std::vector<LogRecordOperationalMark>& out,
                                            uint64_t& count)
{
    return selectRange(Operation::SelectOperationalMarks, kMarkTable, fromMs, toMs, 0, out, count);
}

// The lock covers just the lookup. The row is decoded into a local record, so out keeps its old
// content when the mark is missing or its body cannot be read.
bool LogbookStandIn::selectOperationalMark(int32_t number, LogRecordOperationalMark& out)
{
    Row row;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!usableLocked(Operation::SelectOperationalMark) || !markRowLocked(number, row)) {
            return false;
        }
    }
    LogRecordOperationalMark record;
    if (!recordFromRow(row, record)) {
        return false;
    }
    out = std::move(record);
    return true;
}

bool LogbookStandIn::insertOperationalMark(const LogRecordOperationalMark& rec, uint64_t& newId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!usableLocked(Operation::InsertOperationalMark)) {
        return false;
    }
    // The caller's number is replaced. The next one is worked out and used under the same lock, so
    // two threads inserting marks cannot get the same number.
    LogRecordOperationalMark stored = rec;
    stored.number = nextMarkNumberLocked();
    // 0 means that the highest number could not be read or that the int32_t range is used up.
    if (stored.number <= 0) {
        return false;
    }
    return insertLocked(kMarkTable, stored, LogRecordType::OperationalMark, LogRecordCodec::encode(stored),
                        stored.number, newId);
}

bool LogbookStandIn::updateOperationalMark(uint64_t /*timeMs*/, int32_t /*tzMinutes*/, int32_t number,
                                           const std::optional<std::string>& name,
                                           const std::optional<std::string>& description, uint64_t& recordId)
{
    // The mark keeps the moment it was made; an absent name or description stays as it was.
    std::lock_guard<std::mutex> lock(m_mutex);
    Row row;
    if (!usableLocked(Operation::UpdateOperationalMark) || !markRowLocked(number, row)) {
        return false;
    }
    // The name and description lie inside the encoded body, so the whole body is decoded, changed
    // and encoded again, which keeps its other fields. The lock is held from reading to writing;
    // otherwise one of two updates at the same time could undo the other.
    LogRecordOperationalMark record;
    if (!decodeRow(row.body, record)) {
        return false;
    }
    if (name) {
        record.name = name;
    }
    if (description) {
        record.description = description;
    }
    SqliteStatement update(m_db, "UPDATE operational_mark SET body = ?1 WHERE id = ?2");
    if (!update.bind(1, LogRecordCodec::encode(record)) || !update.bind(2, static_cast<int64_t>(row.id)) ||
        !update.run()) {
        qWarning("logbook stand-in: mark update failed: %s", update.error().c_str());
        return false;
    }
    recordId = row.id;
    return true;
}

bool LogbookStandIn::insertEncInstall(const LogRecordEncInstall& rec, uint64_t& newId)
{
    return insertRecord(Operation::InsertEncInstall, kEncInstallTable, rec, LogRecordType::EncInstall, newId);
}

bool LogbookStandIn::insertManualObservation(const LogRecordManualObservation& rec, uint64_t& newId)
{
    return insertRecord(Operation::InsertManualObservation, kObservationTable, rec, LogRecordType::ManualObservation,
                        newId);
}

// The gate comes before insertRecord, so the open switch and a pending failure are looked at after
// the release, not on arrival. The inner block ends the lock first, because insertRecord takes the
// same non-recursive mutex.
bool LogbookStandIn::insertEncRecord(const LogRecordEnc& rec, uint64_t& newId)
{
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_encWritesWaiting;
        m_exportCondition.notify_all();
        // Exports wait on this condition too, so a wake-up may be meant for them; the predicate
        // sends the thread back to sleep while ENC writes are held.
        m_exportCondition.wait(lock, [this] { return !m_encWritesHeld; });
        --m_encWritesWaiting;
    }
    return insertRecord(Operation::InsertEncRecord, kEncTable, rec, LogRecordType::Enc, newId);
}

bool LogbookStandIn::insertSettingsActualRecord(const LogRecordSettingsActual* rec)
{
    // Refused before usableLocked, so a null record does not use up a failure set by failNext.
    if (rec == nullptr) {
        return false;
    }
    uint64_t newId = 0;
    // The cast to the base picks the encoding that decodeRow reads back for settings rows.
    return insertRecord(Operation::InsertSettingsActualRecord, kSettingsTable, static_cast<const LogRecordSettings&>(*rec),
                        LogRecordType::SettingsActual, newId);
}

bool LogbookStandIn::insertSettingsChangedRecord(const LogRecordSettingsChanged* rec)
{
    if (rec == nullptr) {
        return false;
    }
    uint64_t newId = 0;
    return insertRecord(Operation::InsertSettingsChangedRecord, kSettingsTable,
                        static_cast<const LogRecordSettings&>(*rec), LogRecordType::SettingsChanged, newId);
}

// Runs in two stages: under the lock the rows become tables in memory, then the exporter writes
// the files from them. The return value is true exactly when error is Ok.
bool LogbookStandIn::exportRecords(const ExportHeader& header, const std::vector<ExportCriteria>& criteria,
                                   const std::vector<ExportFormat>& formats, const std::string& directoryUtf8,
                                   int& error)
{
    std::vector<LogbookExporter::Table> tables;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Noted before anything can refuse the export, so exportCalls also lists those that were
        // held, forced to fail or met a closed logbook.
        m_exportCalls.push_back({header, criteria, formats, directoryUtf8});
        ++m_exportsWaiting;
        m_exportCondition.notify_all();
        m_exportCondition.wait(lock, [this] { return !m_exportsHeld; });
        --m_exportsWaiting;
        // Comes ahead of the open check, so a forced code is returned even when the logbook is
        // closed. Unlike a failure set by failNext it is not used up, and a forced Ok reports
        // success without writing a file.
        if (m_forcedExportError) {
            error = *m_forcedExportError;
            return error == LogbookExporter::Ok;
        }
        if (!usableLocked(Operation::ExportRecords)) {
            error = LogbookExporter::FileSystemError;
            return false;
        }
        for (const ExportCriteria& criterion : criteria) {
            const auto type = static_cast<LogRecordType>(criterion.type);
            const char* table = tableFor(type);
            std::vector<Row> rows;
            // An unknown type or a reversed range, such as from 2000 to 1000, is no error.
            if (table == nullptr || criterion.fromMs > criterion.toMs) {
                // Nothing is stored under that type: its table is there, empty.
            } else if (!selectRowsLocked(table, criterion.fromMs, criterion.toMs, rows)) {
                error = LogbookExporter::SqlError;
                return false;
            }
            std::reverse(rows.begin(), rows.end()); // oldest first
            std::vector<std::shared_ptr<LogRecordBase>> records;
            records.reserve(rows.size());
            for (const Row& row : rows) {
                std::shared_ptr<LogRecordBase> record = sharedOfType(row);
                // A row that cannot be decoded is left out and the export goes on, whereas
                // selectRange answers false for it.
                if (record) {
                    records.push_back(std::move(record));
                }
            }
            tables.push_back({criterion, LogRecordTable::build(criterion.type, records)});
        }
    }
    // The files are written outside the lock: the pages keep reading while a medium is slow.
    error = LogbookExporter::write(header, tables, formats, QString::fromStdString(directoryUtf8),
                                   QDateTime::currentDateTime());
    return error == LogbookExporter::Ok;
}

// The type is read from the stored column, so it may be a value outside the enum; that gives
// nullptr, just as a damaged body does.
std::shared_ptr<LogRecordBase> LogbookStandIn::sharedOfType(const Row& row)
{
    switch (row.type) {
    case LogRecordType::Track:
        return sharedFromRow<LogRecordTrack>(row);
    case LogRecordType::Alarm:
        return sharedFromRow<LogRecordAlarm>(row);
    case LogRecordType::OperationalMark:
        return sharedFromRow<LogRecordOperationalMark>(row);
    case LogRecordType::SettingsActual:
    case LogRecordType::SettingsChanged:
        return sharedFromRow<LogRecordSettingsAll>(row);
    case LogRecordType::Enc:
        return sharedFromRow<LogRecordEnc>(row);
    case LogRecordType::EncInstall:
        return sharedFromRow<LogRecordEncInstall>(row);
    case LogRecordType::ManualObservation:
        return sharedFromRow<LogRecordManualObservation>(row);
    case LogRecordType::RawSensorData:
        return sharedFromRow<LogRecordRawSensorData>(row);
    }
    return nullptr;
}

std::vector<LogbookStandIn::ExportCall> LogbookStandIn::exportCalls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exportCalls;
}

// Stays in force for every later export until std::nullopt is set.
void LogbookStandIn::setForcedExportError(std::optional<int> code)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_forcedExportError = code;
}

// Exports already waiting go on once hold is false; those that have passed the gate are not
// affected by a new hold.
void LogbookStandIn::holdExports(bool hold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_exportsHeld = hold;
    m_exportCondition.notify_all();
}

// Counts the exports between their arrival at the gate and their release, so a caller can tell
// that one has really got there.
int LogbookStandIn::waitingExports() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_exportsWaiting;
}

// Works like holdExports for insertEncRecord alone; seeded ENC records do not pass the gate.
void LogbookStandIn::holdEncWrites(bool hold)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_encWritesHeld = hold;
    m_exportCondition.notify_all();
}

int LogbookStandIn::waitingEncWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_encWritesWaiting;
}

// Accepts -1, 0 and 1. Anything else is refused before the lock and leaves a pending failure in
// place.
bool LogbookStandIn::recordEchoSentenceChoice(int choice)
{
    if (choice < -1 || choice > 1) {
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!usableLocked(Operation::RecordEchoSentenceChoice)) {
        return false;
    }
    SqliteStatement insert(m_db, "INSERT INTO echo_sentence_choice (time, choice) VALUES (?1, ?2)");
    return insert.bind(1, static_cast<int64_t>(QDateTime::currentMSecsSinceEpoch())) &&
           insert.bind(2, static_cast<int64_t>(choice)) && insert.run();
}

// Goes by insertion order, not by the stored time, so a system clock set back does not change
// which choice is the last.
std::optional<int> LogbookStandIn::lastEchoSentenceChoice() const
{
    const auto choices = echoSentenceChoices();
    if (choices.empty()) {
        return std::nullopt;
    }
    return choices.back();
}

std::vector<int> LogbookStandIn::echoSentenceChoices() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int> choices;
    SqliteStatement query(m_db, "SELECT choice FROM echo_sentence_choice ORDER BY id");
    while (query.next()) {
        choices.push_back(static_cast<int>(query.int64At(0)));
    }
    return choices;
}

// The connection stays open underneath: seed and records still work while the guarded calls
// refuse.
void LogbookStandIn::setOpen(bool open)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openSwitch = open;
}

// Taken by the next call of that operation that gets as far as usableLocked.
void LogbookStandIn::failNext(Operation operation)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failures.insert(operation);
}

// Seeding goes past the open switch and failNext. It returns the new row id, or 0 on failure,
// which cannot be mistaken for a record because AUTOINCREMENT ids start at 1.
uint64_t LogbookStandIn::seed(const LogRecordTrack& record)
{
    return seedRecord(kTrackTable, record, LogRecordType::Track);
}

uint64_t LogbookStandIn::seed(const LogRecordAlarm& record)
{
    return seedRecord(kAlarmTable, record, LogRecordType::Alarm);
}

uint64_t LogbookStandIn::seed(const LogRecordOperationalMark& record)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_db == nullptr) {
        return 0;
    }
    LogRecordOperationalMark stored = record;
    // A number that is given is kept, unlike in insertOperationalMark; 0 asks for the next free
    // one. A number already in the table breaks the UNIQUE rule, and the call returns 0.
    if (stored.number == 0) {
        stored.number = nextMarkNumberLocked();
    }
    uint64_t newId = 0;
    return insertLocked(kMarkTable, stored, LogRecordType::OperationalMark, LogRecordCodec::encode(stored),
                        stored.number, newId)
               ? newId
               : 0;
}

uint64_t LogbookStandIn::seed(const LogRecordSettings& record)
{
    // The type comes from the record itself here, so other types are refused; their rows would
    // otherwise land in the settings table.
    if (record.type != LogRecordType::SettingsActual && record.type != LogRecordType::SettingsChanged) {
        return 0;
    }
    return seedRecord(kSettingsTable, record, record.type);
}

uint64_t LogbookStandIn::seed(const LogRecordEnc& record)
{
    return seedRecord(kEncTable, record, LogRecordType::Enc);
}

uint64_t LogbookStandIn::seed(const LogRecordEncInstall& record)
{
    return seedRecord(kEncInstallTable, record, LogRecordType::EncInstall);
}

uint64_t LogbookStandIn::seed(const LogRecordManualObservation& record)
{
    return seedRecord(kObservationTable, record, LogRecordType::ManualObservation);
}

uint64_t LogbookStandIn::seed(const LogRecordRawSensorData& record)
{
    return seedRecord(kRawSensorDataTable, record, LogRecordType::RawSensorData);
}

// Returns false without running seeding when the transaction cannot begin, and also when the
// commit fails after it has run; a caller that wants to retry has to tell the two apart. IMMEDIATE
// takes the write lock at the start, so a wait for another process happens here and not in the
// middle of the batch.
bool LogbookStandIn::seedInOneTransaction(const std::function<void()>& seeding)
{
    std::string error;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_db == nullptr || !SqliteStatement::exec(m_db, "BEGIN IMMEDIATE;", &error)) {
            return false;
        }
    }
    // Runs with the mutex free because the seed calls take it themselves; holding it here would
    // lock the thread against itself.
    seeding();
    std::lock_guard<std::mutex> lock(m_mutex);
    return SqliteStatement::exec(m_db, "COMMIT;", &error);
}

// Gives the records in insertion order, whatever their times, and ignores the open switch. A
// failed query gives an empty list, the same as an empty table.
std::vector<std::shared_ptr<LogRecordBase>> LogbookStandIn::records(LogRecordType type) const
{
    const char* table = tableFor(type);
    std::vector<Row> rows;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (table == nullptr || !allRowsLocked(table, rows)) {
            return {};
        }
    }
    std::vector<std::shared_ptr<LogRecordBase>> result;
    for (const Row& row : rows) {
        // Needed for settings: SettingsActual and SettingsChanged rows lie in the same table.
        if (row.type != type) {
            continue;
        }
        std::shared_ptr<LogRecordBase> record;
        switch (type) {
        case LogRecordType::Track:
            record = sharedFromRow<LogRecordTrack>(row);
            break;
        case LogRecordType::Alarm:
            record = sharedFromRow<LogRecordAlarm>(row);
            break;
        case LogRecordType::OperationalMark:
            record = sharedFromRow<LogRecordOperationalMark>(row);
            break;
        case LogRecordType::SettingsActual:
        case LogRecordType::SettingsChanged:
            record = sharedFromRow<LogRecordSettingsAll>(row);
            break;
        case LogRecordType::Enc:
            record = sharedFromRow<LogRecordEnc>(row);
            break;
        case LogRecordType::EncInstall:
            record = sharedFromRow<LogRecordEncInstall>(row);
            break;
        case LogRecordType::ManualObservation:
            record = sharedFromRow<LogRecordManualObservation>(row);
            break;
        case LogRecordType::RawSensorData:
            record = sharedFromRow<LogRecordRawSensorData>(row);
            break;
        }
        if (!record) {
            continue;
        }
        result.push_back(std::move(record));
    }
    return result;
}

// The closed test comes first, so a call refused for that reason leaves a pending failure for a
// later one. Each operation may ask just once per call, since asking uses the failure up.
bool LogbookStandIn::usableLocked(Operation operation)
{
    if (m_db == nullptr || !m_openSwitch) {
        return false;
    }
    return !takeFailureLocked(operation);
}

bool LogbookStandIn::takeFailureLocked(Operation operation)
{
    const auto it = m_failures.find(operation);
    if (it == m_failures.end()) {
        return false;
    }
    m_failures.erase(it);
    return true;
}

bool LogbookStandIn::insertLocked(const char* table, const LogRecordBase& head, int32_t type, const QByteArray& body,
                                  std::optional<int32_t> number, uint64_t& newId)
{
    // A time past the signed range would turn negative in the cast and sort before all others, so
    // it is refused. It is not counted as a failed insert.
    if (head.time > kMaxStoredTime) {
        return false;
    }
    // Table names cannot be bound as parameters, so the name is joined in; callers pass the
    // constants above. With a number the text ends in "body, number) VALUES (?1, ?2, ?3, ?4, ?5)",
    // and without one it stops at ?4.
    const std::string sql = std::string("INSERT INTO ") + table + " (time, time_zone_offset, type, body" +
                            (number ? ", number" : "") + ") VALUES (?1, ?2, ?3, ?4" + (number ? ", ?5" : "") + ")";
    SqliteStatement insert(m_db, sql.c_str());
    bool ok = insert.bind(1, static_cast<int64_t>(head.time)) && insert.bind(2, static_cast<int64_t>(head.timeZoneOffset)) &&
              insert.bind(3, static_cast<int64_t>(type)) && insert.bind(4, body);
    if (ok && number) {
        ok = insert.bind(5, static_cast<int64_t>(*number));
    }
    if (!ok || !insert.run()) {
        noteInsertFailureLocked(table, insert.error());
        return false;
    }
    // The first success after a run of failures ends the run and reports those not yet logged, so
    // the next failure is logged at once again.
    if (m_insertsFailing) {
        qWarning("logbook stand-in: inserts succeed again; %llu more failed since the last report",
                 static_cast<unsigned long long>(m_failedSinceReport));
        m_insertsFailing = false;
        m_failedSinceReport = 0;
    }
    // SQLite keeps this value per connection, so it has to be read before m_mutex is released, or
    // another insert could replace it.
    newId = static_cast<uint64_t>(sqlite3_last_insert_rowid(m_db));
    return true;
}

// Limits the log during a run of failures. If the first comes at 0 ms it is logged; 500 more up to
// 59999 ms are only counted; one at 60000 ms logs 501 and starts the count again. A quiet spell
// does not end the run, only a successful insert does.
void LogbookStandIn::noteInsertFailureLocked(const char* table, const std::string& error)
{
    constexpr int64_t kReportPeriodMs = 60000;
    const int64_t now = m_clock ? m_clock() : QDateTime::currentMSecsSinceEpoch();
    if (!m_insertsFailing) {
        // A full disk refuses every record of every sensor: one line says so, not thousands.
        qCritical("logbook stand-in: insert into %s failed: %s; further failures are counted", table, error.c_str());
        m_insertsFailing = true;
        m_failedSinceReport = 0;
        m_failureReportMs = now;
        return;
    }
    ++m_failedSinceReport;
    if (now - m_failureReportMs >= kReportPeriodMs) {
        qCritical("logbook stand-in: %llu more inserts failed in the last minute, the last into %s: %s",
                  static_cast<unsigned long long>(m_failedSinceReport), table, error.c_str());
        m_failedSinceReport = 0;
        m_failureReportMs = now;
    }
}

// The clock is called with m_mutex held, so it must not call back into methods that lock it. An
// empty function brings back the system time.
void LogbookStandIn::setClock(std::function<int64_t()> clock)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clock = std::move(clock);
}

// Both bounds are included, and the id settles the order of rows with the same millisecond, the
// later insert first. selectRange needs the falling order for its thinning, and exportRecords
// turns it round.
bool LogbookStandIn::selectRowsLocked(const char* table, uint64_t fromMs, uint64_t toMs, std::vector<Row>& rows) const
{
    const std::string sql =
        std::string(kSelectRowFrom) + table + " WHERE time >= ?1 AND time <= ?2 ORDER BY time DESC, id DESC";
    SqliteStatement query(m_db, sql.c_str());
    if (!query.bind(1, toStoredTime(fromMs)) || !query.bind(2, toStoredTime(toMs))) {
        return false;
    }
    while (query.next()) {
        rows.push_back(rowAt(query));
    }
    // Leaving the loop is not yet success: done() decides. On false, rows may hold a part of the
    // result, which the callers throw away.
    return query.done();
}

bool LogbookStandIn::allRowsLocked(const char* table, std::vector<Row>& rows) const
{
    const std::string sql = std::string(kSelectRowFrom) + table + " ORDER BY id";
    SqliteStatement query(m_db, sql.c_str());
    while (query.next()) {
        rows.push_back(rowAt(query));
    }
    return query.done();
}

// One step is enough, because number is unique. A missing mark and a failed query both give false
// and leave row as it was.
bool LogbookStandIn::markRowLocked(int32_t number, Row& row) const
{
    const std::string sql = std::string(kSelectRowFrom) + kMarkTable + " WHERE number = ?1";
    SqliteStatement query(m_db, sql.c_str());
    if (!query.bind(1, static_cast<int64_t>(number)) || !query.next()) {
        return false;
    }
    row = rowAt(query);
    return true;
}

// An empty table gives 0 through COALESCE, so the first mark is number 1. Gaps are not filled:
// after 1, 2 and 5 comes 6. At the int32_t maximum it returns 0 instead of overflowing.
int32_t LogbookStandIn::nextMarkNumberLocked() const
{
    SqliteStatement query(m_db, "SELECT COALESCE(MAX(number), 0) FROM operational_mark");
    if (!query.next()) {
        return 0;
    }
    const int64_t last = query.int64At(0);
    return last < std::numeric_limits<int32_t>::max() ? static_cast<int32_t>(last + 1) : 0;
}

template <class Record>
bool LogbookStandIn::selectRange(Operation operation, const char* table, uint64_t fromMs, uint64_t toMs,
                                 uint64_t intervalMs, std::vector<Record>& out, uint64_t& count)
{
    // Cleared before any test, so a refused select leaves an empty result and not the one from an
    // earlier call.
    out.clear();
    count = 0;
    std::vector<Row> rows;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // usableLocked stands first, so a pending failure is used up even when the range turns out
        // to be reversed.
        if (!usableLocked(operation) || fromMs > toMs || !selectRowsLocked(table, fromMs, toMs, rows)) {
            return false;
        }
    }
    // Newest first; with an interval, a record is kept only when it lies a whole interval
    // before the last one kept.
    bool complete = true;
    std::optional<uint64_t> lastKept;
    for (const Row& row : rows) {
        // With an interval of 60000 and rows at 200000, 170000, 140000 and 80000, the second is
        // skipped (30000 apart) and the others are kept. The falling time order keeps the unsigned
        // subtraction from wrapping.
        if (intervalMs > 0 && lastKept && *lastKept - row.time < intervalMs) {
            continue;
        }
        Record record;
        if (!recordFromRow(row, record)) {
            qWarning("logbook stand-in: damaged record %llu in %s", static_cast<unsigned long long>(row.id), table);
            // The readable records are still returned, but the result is false. lastKept is not
            // moved, so the next older row can take the damaged one's place in the interval.
            complete = false;
            continue;
        }
        out.push_back(std::move(record));
        lastKept = row.time;
    }
    count = out.size();
    return complete;
}

template <class Record>
bool LogbookStandIn::insertRecord(Operation operation, const char* table, const Record& record, int32_t type,
                                  uint64_t& newId)
{
    // Encoded before the lock is taken, so other threads do not wait for it. newId is set only
    // when the insert succeeds.
    const QByteArray body = LogRecordCodec::encode(record);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!usableLocked(operation)) {
        return false;
    }
    return insertLocked(table, record, type, body, std::nullopt, newId);
}

template <class Record>
uint64_t LogbookStandIn::seedRecord(const char* table, const Record& record, int32_t type)
{
    const QByteArray body = LogRecordCodec::encode(record);
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t newId = 0;
    // Asks for the database alone, not usableLocked, which is how seeded records get in while the
    // logbook is switched closed.
    if (m_db == nullptr || !insertLocked(table, record, type, body, std::nullopt, newId)) {
        return 0;
    }
    return newId;
}

} // namespace platform
