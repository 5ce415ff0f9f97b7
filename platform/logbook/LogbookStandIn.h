#pragma once

#include <QString>

#include <condition_variable>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "logbook/ILogBook.h"
#include "logbook/ILogbookPlugin.h"

struct sqlite3;

namespace platform {

class SqliteStatement;

// The logbook module on a small scale: one SQLite file under the directory given, one table
// per record type, one mutex around the connection (calls come from several threads at once).
// Records survive the stand-in: a new one over the same directory reads them back.
//
// Must be owned by a std::shared_ptr: getLogBook hands out this same object.
class LogbookStandIn : public ILogbookPlugin,
                       public ILogBook,
                       public std::enable_shared_from_this<LogbookStandIn> {
public:
    static constexpr const char* kInterfaceId = "5c2a24f6-21db-11ec-870e-03438cd8312c";
    static constexpr const char* kFileName = "logbook.sqlite";

    enum class Operation {
        SelectTrack,
        SelectAlarms,
        SelectSettings,
        SelectEnc,
        SelectManualObservations,
        SelectRawSensorData,
        SelectEncInstall,
        SelectOperationalMarks,
        SelectOperationalMark,
        InsertOperationalMark,
        UpdateOperationalMark,
        InsertEncInstall,
        InsertManualObservation,
        InsertEncRecord,
        InsertSettingsActualRecord,
        InsertSettingsChangedRecord,
        ExportRecords,
        RecordEchoSentenceChoice
    };

    explicit LogbookStandIn(const QString& directory);
    ~LogbookStandIn() override;

    LogbookStandIn(const LogbookStandIn&) = delete;
    LogbookStandIn& operator=(const LogbookStandIn&) = delete;

    // IBaseInterface
    InterfaceInfo interfaceInfo() const override;
    void acceptInterfaceManager(std::shared_ptr<interface_manager::IInterfaceManager> manager) override;
    void interfaceIsRegistered(std::string interfaceId) override;
    void allInterfacesIsRegistered() override;

    // ILogbookPlugin
    std::shared_ptr<ILogBook> getLogBook() override;

    // ILogBook
    bool isOpen() const override;
    bool selectTrack(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one, std::vector<LogRecordTrack>& out,
                     uint64_t& count) override;
    bool selectAlarms(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one, std::vector<LogRecordAlarm>& out,
                      uint64_t& count) override;
    bool selectSettings(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                        std::vector<LogRecordSettingsAll>& out, uint64_t& count) override;
    bool selectEnc(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one, std::vector<LogRecordEnc>& out,
                   uint64_t& count) override;
    bool selectManualObservations(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                                  std::vector<LogRecordManualObservation>& out, uint64_t& count) override;
    bool selectRawSensorData(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                             std::vector<LogRecordRawSensorData>& out, uint64_t& count) override;
    bool selectEncInstall(uint64_t fromMs, uint64_t toMs, int one, int one2, std::vector<LogRecordEncInstall>& out,
                          uint64_t& count) override;
    bool selectOperationalMarks(uint64_t fromMs, uint64_t toMs, std::vector<LogRecordOperationalMark>& out,
                                uint64_t& count) override;
    bool selectOperationalMark(int32_t number, LogRecordOperationalMark& out) override;
    bool insertOperationalMark(const LogRecordOperationalMark& rec, uint64_t& newId) override;
    bool updateOperationalMark(uint64_t timeMs, int32_t tzMinutes, int32_t number,
                               const std::optional<std::string>& name, const std::optional<std::string>& description,
                               uint64_t& recordId) override;
    bool insertEncInstall(const LogRecordEncInstall& rec, uint64_t& newId) override;
    bool insertManualObservation(const LogRecordManualObservation& rec, uint64_t& newId) override;
    bool insertEncRecord(const LogRecordEnc& rec, uint64_t& newId) override;
    bool insertSettingsActualRecord(const LogRecordSettingsActual* rec) override;
    bool insertSettingsChangedRecord(const LogRecordSettingsChanged* rec) override;
    bool exportRecords(const ExportHeader& header, const std::vector<ExportCriteria>& criteria,
                       const std::vector<ExportFormat>& formats, const std::string& directoryUtf8,
                       int& error) override;

    // Event 58, the echo sounder's depth-sentence choice: 0 DPT, 1 DBT, -1 none.
    bool recordEchoSentenceChoice(int choice);
    std::optional<int> lastEchoSentenceChoice() const;
    std::vector<int> echoSentenceChoices() const; // oldest first

    // What exportRecords was asked, in call order.
    struct ExportCall {
        ExportHeader header;
        std::vector<ExportCriteria> criteria;
        std::vector<ExportFormat> formats;
        std::string directory;
    };
    std::vector<ExportCall> exportCalls() const;
    // Every export answers this code (and writes nothing) until it is cleared with nullopt.
    void setForcedExportError(std::optional<int> code);
    // While held, exportRecords waits before it writes, so that a test sees an export under way.
    void holdExports(bool hold);
    int waitingExports() const;
    // While held, insertEncRecord waits before it writes, so that a test sees its caller busy.
    void holdEncWrites(bool hold);
    int waitingEncWrites() const;

    // Test control.
    QString databasePath() const { return m_path; }
    void setOpen(bool open);             // closed: every read and write answers false
    void failNext(Operation operation);  // the next such call fails, changing nothing
    // The clock (milliseconds) of the failure reports; the steady clock unless a test sets one.
    void setClock(std::function<int64_t()> clock);
    // Stores a record as given (time, offset and type kept; a mark without a number gets the
    // next one), whatever the open state; answers the new id, 0 on failure. Records of types 1,
    // 2 and 12 come only this way: the real logbook module writes them itself.
    uint64_t seed(const LogRecordTrack& record);
    uint64_t seed(const LogRecordAlarm& record);
    uint64_t seed(const LogRecordOperationalMark& record);
    uint64_t seed(const LogRecordSettings& record); // type 4 or 5
    uint64_t seed(const LogRecordEnc& record);
    uint64_t seed(const LogRecordEncInstall& record);
    uint64_t seed(const LogRecordManualObservation& record);
    uint64_t seed(const LogRecordRawSensorData& record);
    // Runs `seeding` (which calls seed) inside one database transaction, so that a day of
    // records is written in seconds; false when the transaction could not be opened or closed.
    bool seedInOneTransaction(const std::function<void()>& seeding);
    // Every stored record of the type, oldest first, as its own record class (settings as
    // LogRecordSettingsAll).
    std::vector<std::shared_ptr<LogRecordBase>> records(LogRecordType type) const;

private:
    struct Row {
        uint64_t id = 0;
        uint64_t time = 0;
        int32_t timeZoneOffset = 0;
        int32_t type = 0;
        QByteArray body;
    };

    // The row under the query's cursor, its columns as kSelectRowFrom lists them.
    static Row rowAt(const SqliteStatement& query);
    // A stored row as its record class: the body decoded, the head taken from the row.
    template <class Record>
    static bool recordFromRow(const Row& row, Record& record);
    template <class Record>
    static std::shared_ptr<LogRecordBase> sharedFromRow(const Row& row);
    static std::shared_ptr<LogRecordBase> sharedOfType(const Row& row);

    bool openDatabase(const QString& directory);
    bool usableLocked(Operation operation);
    bool takeFailureLocked(Operation operation);
    // Under m_mutex: reports a refused insert as the failures go on (see m_insertsFailing).
    void noteInsertFailureLocked(const char* table, const std::string& error);
    bool insertLocked(const char* table, const LogRecordBase& head, int32_t type, const QByteArray& body,
                      std::optional<int32_t> number, uint64_t& newId);
    bool selectRowsLocked(const char* table, uint64_t fromMs, uint64_t toMs, std::vector<Row>& rows) const;
    bool allRowsLocked(const char* table, std::vector<Row>& rows) const;
    bool markRowLocked(int32_t number, Row& row) const;
    int32_t nextMarkNumberLocked() const;
    template <class Record>
    bool selectRange(Operation operation, const char* table, uint64_t fromMs, uint64_t toMs, uint64_t intervalMs,
                     std::vector<Record>& out, uint64_t& count);
    template <class Record>
    bool insertRecord(Operation operation, const char* table, const Record& record, int32_t type, uint64_t& newId);
    template <class Record>
    uint64_t seedRecord(const char* table, const Record& record, int32_t type);

    const QString m_path;
    mutable std::mutex m_mutex;
    sqlite3* m_db = nullptr;
    bool m_openSwitch = true;
    std::multiset<Operation> m_failures;
    // Inserts the database refuses (a full disk) are reported once, then counted: one line a
    // minute while they go on, and one when inserts succeed again.
    std::function<int64_t()> m_clock;
    bool m_insertsFailing = false;
    uint64_t m_failedSinceReport = 0;
    int64_t m_failureReportMs = 0;
    std::vector<ExportCall> m_exportCalls;
    std::optional<int> m_forcedExportError;
    bool m_exportsHeld = false;
    int m_exportsWaiting = 0;
    bool m_encWritesHeld = false;
    int m_encWritesWaiting = 0;
    mutable std::condition_variable m_exportCondition;
};

} // namespace platform
