#pragma once

#include <chrono>
#include <climits>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace velmora::sensors {

using MEIValue = std::variant<std::string, uint8_t, std::vector<std::string>, uint32_t, int64_t>;
using MEIProperties = std::map<int, MEIValue>; // keys: 0 SourceSfi, 3 FileReference, 8 MimeType, 10 BlockId

template <class T>
T getMEIProperty(const MEIProperties& properties, int key, T defaultValue)
{
    auto it = properties.find(key);
    if (it == properties.end()) {
        return defaultValue;
    }
    if (const T* value = std::get_if<T>(&it->second)) {
        return *value;
    }
    return defaultValue;
}

enum WriteOption : int { IsFile = 0, Destinations = 2, FileReference = 3, MimeType = 6, Header = 7 };

inline int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One datum from a sensor; concrete records derive from it.
struct SensorData {
    virtual ~SensorData() = default;
    virtual int type() const = 0;
    virtual int dataType() const = 0;
    virtual bool isValid() const = 0;
    virtual std::string serialize() const = 0;
    bool crcPresent = false;
    bool crcValid = false;
    std::string sentence;
    std::string talker;
    std::string formatter;
    MEIProperties properties;
    int64_t receivedMs = 0;
    int insIntegrity = INT_MAX;
    int modeChar = INT_MAX;
    int reserved = INT_MAX;
};

struct SensorDataEvent {
    int dataType = 33;
    std::shared_ptr<SensorData> data;
    std::string sensorId;
    bool fromMaster = false;
    bool reserved = true;
    int64_t timestamp = nowMs();
};

struct SwitchSensor {
    int sensorType = 0;
    int dataType = 0;
    std::string reserved;
    std::string sourceId; // "" none, "MAN" manual
};

struct SensorStatusEvent {
    int dataType = 0;
    bool available = false;
};

struct SensorWriteStatus {
    uint64_t messageNumber = 0;
    bool success = false;
    MEIProperties properties;
};

struct BinaryFileData {
    std::string filePath;
    MEIProperties properties;
};

struct SensorBinaryDataEvent {
    std::shared_ptr<BinaryFileData> data;
    std::string reserved;
};

struct SensorTrouble {
    std::string sensorName;
    int kind = 0;
    int dataType = 0;
    std::string sentence;
    bool operator==(const SensorTrouble& o) const
    {
        return sensorName == o.sensorName && kind == o.kind && dataType == o.dataType && sentence == o.sentence;
    }
};

struct SensorInfo {
    std::string id;
    std::string name;
    int sensorType = 0;
};

struct SensorDataDifference {
    virtual ~SensorDataDifference() = default;
    virtual int kind() const = 0; // 0 position, 1 heading, 6 speed through water
};

// Latitude before longitude, in degrees: the pairs as the sensor manager gives them.
struct PositionDifference : SensorDataDifference {
    int kind() const override { return 0; }
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0, lat3 = 0, lon3 = 0;
};

struct HeadingDifference : SensorDataDifference {
    int kind() const override { return 1; }
    double degrees = 0;
};

struct SpeedTroughWaterDifference : SensorDataDifference {
    int kind() const override { return 6; }
    double knots = 0;
};

struct SensorDataDifferenceEvent {
    int code = 0;
    std::shared_ptr<SensorDataDifference> difference;
    std::string sensorId;
};

} // namespace velmora::sensors
