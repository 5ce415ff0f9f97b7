#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// Records exchanged with the logbook module. Member order and types are part of the
// interface: the logbook module fills lists of these classes.

enum LogRecordType : int32_t {
    Track = 1,
    Alarm = 2,
    OperationalMark = 3,
    SettingsActual = 4,
    SettingsChanged = 5,
    Enc = 8,
    EncInstall = 9,
    ManualObservation = 11,
    RawSensorData = 12
};

// Head of every logbook record.
struct LogRecordBase {
    LogRecordBase() = default;
    LogRecordBase(const LogRecordBase&) = default;
    LogRecordBase(LogRecordBase&&) = default;
    LogRecordBase& operator=(const LogRecordBase&) = default;
    LogRecordBase& operator=(LogRecordBase&&) = default;
    virtual ~LogRecordBase() = default;

    uint64_t time = 0;          // ms since the epoch, UTC
    int32_t timeZoneOffset = 0; // minutes east of UTC, standard offset (no daylight saving)
    uint64_t id = 0;            // 0 until stored
    int32_t type = 0;           // LogRecordType
};

// One track point.
struct LogRecordTrack : LogRecordBase {
    LogRecordTrack() { type = LogRecordType::Track; }

    std::optional<double> lat;
    std::optional<double> lon;
    std::optional<int32_t> navMode; // GNSS mode indicator letter as a character code
    std::optional<double> hdop;
    std::optional<double> cog;
    std::optional<double> sog; // m/s
    std::optional<double> stw; // m/s
    std::optional<double> hdg;
    std::optional<float> bladeRotation;
    std::array<uint8_t, 24> bladeRotationReserved{};
    std::optional<float> bladeReversal;
    std::array<uint8_t, 24> bladeReversalReserved{};
    std::optional<double> rot;
    std::optional<double> depth;
    std::optional<double> rms;
};

// One alert event.
struct LogRecordAlarm : LogRecordBase {
    LogRecordAlarm() { type = LogRecordType::Alarm; }

    double lat = -999.0; // -999: no position
    double lon = -999.0;
    int32_t reserved1 = 0;
    uint16_t alertId = 0;
    char category = 0;
    char priority = 0; // 'C', 'W', 'A', 'E'
    char state = 0;    // 'N', 'O', 'A', 'U', 'S', 'V'
    std::string reserved2;
    int64_t reserved3 = 0;
    std::string description;
};

// One event mark.
struct LogRecordOperationalMark : LogRecordBase {
    LogRecordOperationalMark() { type = LogRecordType::OperationalMark; }

    double lat = 0.0; // 99999: no position
    double lon = 0.0;
    char modeIndicator = '0'; // '0': none
    double hdop = 0.0;        // 99999: none
    double cog = 0.0;         // NaN: unknown
    double sog = 0.0;         // m/s, NaN: unknown
    std::optional<double> hdt;
    std::optional<int32_t> rotation;
    std::optional<int32_t> wingRot;
    std::optional<int32_t> circulation;
    std::optional<double> depth;
    int32_t number = 0; // assigned by the logbook
    std::optional<std::string> name;
    std::optional<std::string> description;
    std::optional<std::string> screenshotPath;
};

// The settings snapshot of the settings journal. Every member is optional: a member the
// writer did not fill stays absent.
struct LogRecordSettings : LogRecordBase {
    std::optional<double> currentDraught;           // m
    std::optional<double> designedWaterlineDraught; // m
    std::optional<double> underKeelAllowance;       // m
    std::optional<double> waterLevelCorrection;     // m
    std::optional<double> safetyContour;            // m
    std::optional<double> safetyDepth;              // m
    std::optional<double> prohibitedAreasDistance;  // m
    std::optional<double> hazardDetectionDistance;  // km
    std::optional<int32_t> hazardDetectionTime;     // s
    std::optional<double> targetActivationDistance; // km
    std::optional<std::vector<std::string>> excludedDisplayGroups;
    std::optional<std::vector<std::string>> addedDisplayGroups;
    std::optional<int32_t> scale;
    std::optional<uint16_t> orientation; // 0 north up, 1 course stabilised, 2 course up, 3 route up
    std::optional<bool> trueMotion;
    std::optional<std::string> activatedRoute;
    std::optional<int16_t> palette; // 0 day, 1 dusk, 2 night
    std::optional<bool> sound;
    std::optional<bool> radarImage;
    std::optional<bool> ais;
    std::optional<bool> conditionalTime;
    std::optional<int16_t> riverMode; // 0 river, other values sea
    std::optional<bool> scamin;
    std::optional<double> ccrpToBow;
    std::optional<double> ccrpToStern;
    std::optional<double> ccrpToPort;
    std::optional<double> ccrpToStarboard;
    std::optional<double> gps1Along;
    std::optional<double> gps1Across;
    std::optional<double> gps2Along;
    std::optional<double> gps2Across;
    std::optional<double> radar1Along;
    std::optional<double> radar1Across;
    std::optional<double> radar2Along;
    std::optional<double> radar2Across;
    std::optional<double> transducerAlong;
    std::optional<double> transducerAcross;
    std::optional<double> transducerOffsetCwl;
    std::optional<double> verticalDimensionCwl;
    std::optional<char> rmsInputMode;    // 'm' manual, anything else automatic
    std::optional<char> catzocInputMode; // 'm' manual, 'a' automatic
    std::optional<double> catzocValue;
};

struct LogRecordSettingsActual : LogRecordSettings {
    LogRecordSettingsActual() { type = LogRecordType::SettingsActual; }
};

struct LogRecordSettingsChanged : LogRecordSettings {
    LogRecordSettingsChanged() { type = LogRecordType::SettingsChanged; }
};

// A settings record as the logbook returns it: type 4 or 5, as stored.
struct LogRecordSettingsAll : LogRecordSettings {
};

// One chart cell in use under the own ship.
struct LogRecordEnc : LogRecordBase {
    LogRecordEnc() { type = LogRecordType::Enc; }

    double lat = 0.0;
    double lon = 0.0;
    std::string chartName;
    uint32_t issueDate = 0; // s since the epoch
    uint16_t updateNumber = 0;
    uint32_t updateDate = 0; // s since the epoch, 0: none
    uint32_t edition = 0;
};

// One chart-data installation operation.
struct LogRecordEncInstall : LogRecordBase {
    LogRecordEncInstall() { type = LogRecordType::EncInstall; }

    int32_t action = 0; // InstallActions
    std::string text;   // JSON {"results": [lines]}
};

// Marks "no value" in the doubles of a manual observation and its lines of position.
constexpr double kLogRecordNoValue = std::numeric_limits<double>::min();

// One line of position of a manual observation.
struct PositionLine {
    std::string sensor;
    int64_t time = 0;   // ms since the epoch
    int32_t mode = '0'; // 'B' bearing, 'D' distance, 'A' both, '0' none
    double bearing = kLogRecordNoValue;
    double distance = kLogRecordNoValue; // nautical miles
    std::string objectInfo;
    std::string objectName;
    double lat = 0.0;
    double lon = 0.0;
};

// One position fix by lines of position.
struct LogRecordManualObservation : LogRecordBase {
    LogRecordManualObservation() { type = LogRecordType::ManualObservation; }

    double lat = 0.0;
    double lon = 0.0;
    std::optional<int32_t> modeIndicator;
    std::optional<double> hdop;
    std::optional<double> cog;
    std::optional<double> sog; // knots
    std::optional<double> hdg;
    std::optional<double> stw; // knots
    std::string enc;
    std::vector<PositionLine> lines;
    double observedLat = kLogRecordNoValue;
    double observedLon = kLogRecordNoValue;
    double discrepancyDistance = kLogRecordNoValue; // nautical miles
    double discrepancyBearing = kLogRecordNoValue;  // degrees
    bool applyStatus = false;
};

// One logged sensor sentence.
struct LogRecordRawSensorData : LogRecordBase {
    LogRecordRawSensorData() { type = LogRecordType::RawSensorData; }

    std::string sensorId;
    std::string sensorName;
    uint64_t sensorPriority = 0;
    bool sensorActive = false;
    int32_t dataType = 0;
    std::string content;
};

#if defined(__x86_64__) && defined(__GLIBCXX__)
// The logbook module lays these records out the same way.
static_assert(sizeof(PositionLine) == 144, "PositionLine layout");
static_assert(sizeof(LogRecordManualObservation) == 240, "LogRecordManualObservation layout");
#endif
