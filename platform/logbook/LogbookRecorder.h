#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "sensors/SensorData.h"

namespace platform {

class LogbookStandIn;

// What the logbook module records by itself while sensor data flows: a track record a second
// from the latest own-ship data and a raw-sentence record per received sentence. The host
// feeds it the sensor manager's datum events (dispatcher thread); the logbook is held weakly
// so that a recorder outliving it writes nothing.
class LogbookRecorder {
public:
    explicit LogbookRecorder(std::weak_ptr<LogbookStandIn> logbook);

    void onSensorDatum(const velmora::sensors::SensorDataEvent& event);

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

    std::weak_ptr<LogbookStandIn> m_logbook;
    mutable std::mutex m_mutex;
    OwnShip m_ownShip;
    std::optional<int64_t> m_lastTrackSecond;
    uint64_t m_trackRecords = 0;
    uint64_t m_sentenceRecords = 0;
};

} // namespace platform
