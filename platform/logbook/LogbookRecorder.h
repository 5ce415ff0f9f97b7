#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "logbook/LogRecords.h"

#include "sensors/SensorData.h"

namespace platform {

class LogbookStandIn;

// What the logbook module records by itself while sensor data flows: a track record a second
// from the latest own-ship data and a raw-sentence record per received sentence. The host
// feeds it the sensor manager's datum events (dispatcher thread); the logbook is held weakly
// so that a recorder outliving it writes nothing.
//
// A line of a sensor is a record: the records are written in batches, one transaction per
// kBatchRecords records or per kBatchDelay after the first one waiting (by a small writer
// thread of the recorder's own), instead of one transaction a record, which a flood of sensor
// lines could not keep up with. The destructor writes what waits.
class LogbookRecorder {
public:
    static constexpr size_t kBatchRecords = 500;
    static constexpr std::chrono::milliseconds kBatchDelay{100};

    explicit LogbookRecorder(std::weak_ptr<LogbookStandIn> logbook);
    ~LogbookRecorder();
    LogbookRecorder(const LogbookRecorder&) = delete;
    LogbookRecorder& operator=(const LogbookRecorder&) = delete;

    void onSensorDatum(const velmora::sensors::SensorDataEvent& event);
    // Writes the waiting records now.
    void flush();

    // Records written so far.
    uint64_t trackRecords() const;
    uint64_t sentenceRecords() const;

private:
    struct OwnShip {
        std::optional<double> lat;
        std::optional<double> lon;
        std::optional<int32_t> navMode;
        std::optional<double> hdop;
        std::optional<double> cog;
        std::optional<double> sog; // m/s
        std::optional<double> stw; // m/s
        std::optional<double> hdg;
        std::optional<double> rot;
        std::optional<double> depth;
    };

    void applyLocked(const velmora::sensors::SensorData& data);
    // The standard-time offset of the system's zone, looked up once an hour of record time.
    int32_t offsetMinutesLocked(int64_t utcMs);
    // Takes the waiting records and writes them in one transaction.
    void writeBatch(std::unique_lock<std::mutex>& lock);
    void runWriter();

    std::weak_ptr<LogbookStandIn> m_logbook;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_written;
    std::vector<LogRecordTrack> m_waitingTracks;
    std::vector<LogRecordRawSensorData> m_waitingSentences;
    std::chrono::steady_clock::time_point m_firstWaiting;
    bool m_writing = false;
    bool m_stop = false;
    std::optional<int64_t> m_offsetHour;
    int32_t m_offsetMinutes = 0;
    OwnShip m_ownShip;
    std::optional<int64_t> m_lastTrackSecond;
    uint64_t m_trackRecords = 0;
    uint64_t m_sentenceRecords = 0;
    std::thread m_writer;
};

} // namespace platform
