#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "logbook/ExportRecords.h"
#include "logbook/LogRecords.h"

// The logbook database. Calls are synchronous and come from several threads at once.
class ILogBook {
public:
    virtual ~ILogBook() = default;
    virtual bool isOpen() const = 0;

    // Range reads: records with fromMs <= time <= toMs, newest first; intervalMs 0 gives every
    // record, otherwise at most one per interval. `one` is the constant 1.
    virtual bool selectTrack(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                             std::vector<LogRecordTrack>& out, uint64_t& count) = 0;
    virtual bool selectAlarms(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                              std::vector<LogRecordAlarm>& out, uint64_t& count) = 0;
    virtual bool selectSettings(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                                std::vector<LogRecordSettingsAll>& out, uint64_t& count) = 0;
    virtual bool selectEnc(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                           std::vector<LogRecordEnc>& out, uint64_t& count) = 0;
    virtual bool selectManualObservations(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                                          std::vector<LogRecordManualObservation>& out, uint64_t& count) = 0;
    virtual bool selectRawSensorData(uint64_t fromMs, uint64_t toMs, uint64_t intervalMs, int one,
                                     std::vector<LogRecordRawSensorData>& out, uint64_t& count) = 0;
    virtual bool selectEncInstall(uint64_t fromMs, uint64_t toMs, int one, int one2,
                                  std::vector<LogRecordEncInstall>& out, uint64_t& count) = 0;
    virtual bool selectOperationalMarks(uint64_t fromMs, uint64_t toMs, std::vector<LogRecordOperationalMark>& out,
                                        uint64_t& count) = 0;
    virtual bool selectOperationalMark(int32_t number, LogRecordOperationalMark& out) = 0;

    // Assigns the mark's number and the record id.
    virtual bool insertOperationalMark(const LogRecordOperationalMark& rec, uint64_t& newId) = 0;
    virtual bool updateOperationalMark(uint64_t timeMs, int32_t tzMinutes, int32_t number,
                                       const std::optional<std::string>& name,
                                       const std::optional<std::string>& description, uint64_t& recordId) = 0;
    virtual bool insertEncInstall(const LogRecordEncInstall& rec, uint64_t& newId) = 0;
    virtual bool insertManualObservation(const LogRecordManualObservation& rec, uint64_t& newId) = 0;
    virtual bool insertEncRecord(const LogRecordEnc& rec, uint64_t& newId) = 0;
    // The logbook copies the record; the caller keeps ownership.
    virtual bool insertSettingsActualRecord(const LogRecordSettingsActual* rec) = 0;
    virtual bool insertSettingsChangedRecord(const LogRecordSettingsChanged* rec) = 0;

    // error: 0 ok, 1 bad directory, 2 no permission, 3 no space, 4 SQL, 5 file system.
    virtual bool exportRecords(const ExportHeader& header, const std::vector<ExportCriteria>& criteria,
                               const std::vector<ExportFormat>& formats, const std::string& directoryUtf8,
                               int& error) = 0;
};
