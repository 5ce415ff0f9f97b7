#pragma once

// The concrete sensor records. The three the module builds itself (CompassHeading,
// SpeedTroughWater, GnssDatumData) carry their JSON form; the others are the sensor
// manager's and serialise to a small JSON text of their own for traces. The texts are made in
// SensorRecords.cpp, so that a unit seeing the records does not compile the JSON library.

#include <climits>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "sensors/SensorData.h"
#include "sensors/SensorType.h"

namespace velmora::sensors {

// Data type codes of SensorDataEvent::dataType.
namespace datatype {
constexpr int GnssLatLon = 0;
constexpr int GnssDatetime = 1;
constexpr int GnssDatum = 2;
constexpr int GnssCogSog = 3;
constexpr int GnssHdop = 4;
constexpr int GnssDeviation = 5;
constexpr int GnssMagneticVariation = 6;
constexpr int CompassHeading = 7;
constexpr int AisOwnShip = 8;
constexpr int AisTarget = 9;
constexpr int EchoDepth = 10;
constexpr int EchoWaterTemperature = 12;
constexpr int ArpaRsd = 13;
constexpr int ArpaTtm = 14;
constexpr int ArpaTtd = 15;
constexpr int ArpaTlb = 16;
constexpr int ArpaTll = 17;
constexpr int BamHbt = 18;
constexpr int BamAcn = 19;
constexpr int Stw = 20;
constexpr int Rot = 21;
constexpr int Rrt = 22;
constexpr int DistressInfo = 23;
constexpr int DistressAdditionalInfo = 24;
constexpr int UswRadioTargetInfo = 25;
constexpr int BnwasEvent = 26;
constexpr int AisTextMessage = 27;
constexpr int AisTextMessageAck = 28;
constexpr int NavtexMessage = 29;
constexpr int Anemometer = 30;
constexpr int NavigationStatus = 31;
constexpr int Unknown = 32;
constexpr int None = 33;
} // namespace datatype

namespace detail {
// The JSON text of a record that carries only its raw sentence.
std::string sentenceText(const std::string& sentence);
} // namespace detail

// ---- records the module builds ------------------------------------------------------------

struct CompassHeading : SensorData {
    double heading = 361.0; // 361: no heading
    bool isMagnetic = false;
    double deltaHeading = 0.0;
    GnssModeIndicator modeIndicator = 0; // NMEA mode character
    int type() const override { return SensorType::Heading; }
    int dataType() const override { return datatype::CompassHeading; }
    bool isValid() const override { return modeIndicator != 'V'; }
    std::string serialize() const override;
};

struct SpeedTroughWater : SensorData {
    double speed = 0.0;
    double course = 361.0; // 361: no course
    bool valid = false;
    double deltaSpeed = 0.0;
    int type() const override { return SensorType::SpeedLog; }
    int dataType() const override { return datatype::Stw; }
    bool isValid() const override { return valid; }
    std::string serialize() const override;
};

struct GnssDatumData : SensorData {
    int localDatum = INT_MAX; // 0 WGS-84, 1 WGS-72, 2 SGS-85, 3 PZ-90, 4 user, 5 SK-42, INT_MAX none
    signed char subdivision = 0;
    double latitudeOffset = 0.0;
    double longitudeOffset = 0.0;
    float altitudeOffset = 0.0f;
    int referenceDatum = INT_MAX;
    bool isNoDatum() const { return localDatum == INT_MAX && referenceDatum == INT_MAX; }
    int type() const override { return SensorType::Position; }
    int dataType() const override { return datatype::GnssDatum; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

void to_json(nlohmann::json& j, const CompassHeading& r);
void to_json(nlohmann::json& j, const SpeedTroughWater& r);
void to_json(nlohmann::json& j, const GnssDatumData& r);

// ---- records the sensor manager builds ----------------------------------------------------

// A record whose JSON form is its raw sentence; the base of the sentence-only records.
template <int SensorTypeCode, int DataTypeCode>
struct SentenceRecord : SensorData {
    int type() const override { return SensorTypeCode; }
    int dataType() const override { return DataTypeCode; }
    bool isValid() const override { return !sentence.empty(); }
    std::string serialize() const override { return detail::sentenceText(sentence); }
};

struct GnssLatLon : SensorData {
    double lat = 0.0;
    double lon = 0.0;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    double deltaLat = 0.0;
    double deltaLon = 0.0;
    GnssModeIndicator modeIndicator = 0;
    int navStatus = 0; // 'U' unsafe, 'C' caution
    bool highAccuracyRequired = false;
    int type() const override { return SensorType::Position; }
    int dataType() const override { return datatype::GnssLatLon; }
    bool isValid() const override { return modeIndicator != 'V' && modeIndicator != 'N'; }
    std::string serialize() const override;
};

struct GnssDatetime : SensorData {
    int64_t utcMs = 0;
    int zoneHours = 0;
    int zoneMinutes = 0;
    int type() const override { return SensorType::Position; }
    int dataType() const override { return datatype::GnssDatetime; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct GnssCogSog : SensorData {
    float sog = 0.0f;
    float cog = 0.0f;
    GnssModeIndicator modeIndicator = 0;
    bool valid = false;
    bool highAccuracyRequired = false;
    int type() const override { return SensorType::Position; }
    int dataType() const override { return datatype::GnssCogSog; }
    bool isValid() const override { return valid; }
    std::string serialize() const override;
};

struct GnssHdop : SensorData {
    float hdop = 0.0f;
    int type() const override { return SensorType::Position; }
    int dataType() const override { return datatype::GnssHdop; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct GnssDeviation : SensorData {
    float rms = 0.0f;
    int type() const override { return SensorType::Position; }
    int dataType() const override { return datatype::GnssDeviation; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct GnssMagneticVariation : SensorData {
    double degrees = 0.0;
    int type() const override { return SensorType::Position; }
    int dataType() const override { return datatype::GnssMagneticVariation; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct EchoDepth : SensorData {
    int kind = 0; // 1 DPT, 2 DBT
    double dbtFeet = 0.0;
    double dbtMetres = 0.0;
    double dbtFathoms = 0.0;
    double dptDepth = 0.0;
    double dptOffset = 0.0;
    double dptMaxRange = 0.0;
    int type() const override { return SensorType::Echo; }
    int dataType() const override { return datatype::EchoDepth; }
    bool isValid() const override { return kind == 1 || kind == 2; }
    std::string serialize() const override;
};

struct EchoWaterTemperature : SensorData {
    double celsius = 0.0;
    int type() const override { return SensorType::Echo; }
    int dataType() const override { return datatype::EchoWaterTemperature; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct RateOfTurn : SensorData {
    double rot = 0.0; // degrees per minute, negative to port
    bool valid = true;
    int type() const override { return SensorType::Heading; }
    int dataType() const override { return datatype::Rot; }
    bool isValid() const override { return valid; }
    std::string serialize() const override;
};

using AisOwnShipSentence = SentenceRecord<SensorType::AIS, datatype::AisOwnShip>;
using AisTargetSentence = SentenceRecord<SensorType::AIS, datatype::AisTarget>;
using ARPASentenceTTM = SentenceRecord<SensorType::ARPA, datatype::ArpaTtm>;
using ARPASentenceTTD = SentenceRecord<SensorType::ARPA, datatype::ArpaTtd>;
using ARPASentenceTLB = SentenceRecord<SensorType::ARPA, datatype::ArpaTlb>;
using ARPASentenceTLL = SentenceRecord<SensorType::ARPA, datatype::ArpaTll>;

// A sentence the module does not apply (ARPA RSD, BAM HBT and ACN, BNWAS, NAVTEX, NSR).
struct RawSentenceData : SensorData {
    int code = datatype::Unknown;
    int producer = 0;
    RawSentenceData() = default;
    RawSentenceData(int sensorType, int dataTypeCode) : code(dataTypeCode), producer(sensorType) {}
    int type() const override { return producer; }
    int dataType() const override { return code; }
    bool isValid() const override { return !sentence.empty(); }
    std::string serialize() const override;
};

struct RouteSentenceRRT : SensorData {
    std::string routeName;
    std::string routeVersion;
    int routeStatus = 0;       // 'M' / 'A'
    int secondStatus = 0;      // 'A' / 'E'
    int intendedAppStatus = 0; // 'P', 'A', 'N', 'V'
    int type() const override { return SensorType::Route; }
    int dataType() const override { return datatype::Rrt; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct DistressInfo : SensorData {
    int quadrant = 0;
    int latDeg = 0;
    int lonDeg = 0;
    int latMin = 0;
    int lonMin = 0;
    uint64_t mmsi = 0;
    int nature = 0; // 0..12
    std::string formatSpecifier = "12";
    bool expansion = false;
    int type() const override { return SensorType::USW; }
    int dataType() const override { return datatype::DistressInfo; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct DistressAdditionalInfo : SensorData {
    uint64_t mmsi = 0;
    int latExt = 0; // 1/10000 minute
    int lonExt = 0;
    int type() const override { return SensorType::USW; }
    int dataType() const override { return datatype::DistressAdditionalInfo; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct UswRadioTargetInfo : SensorData {
    uint64_t mmsi = UINT64_MAX; // all ones: none
    double lat = 0.0;
    double lon = 0.0;
    double cog = 0.0;
    double sog = 0.0;
    int type() const override { return SensorType::USW; }
    int dataType() const override { return datatype::UswRadioTargetInfo; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct AisTextMessage : SensorData {
    uint32_t sourceMmsi = 0;
    uint32_t destinationMmsi = 0;
    int channel = 0;
    bool broadcast = false;
    bool safetyRelated = false;
    std::string text;
    int64_t timeMs = 0;
    uint8_t sequenceId = 0;
    int type() const override { return SensorType::AIS; }
    int dataType() const override { return datatype::AisTextMessage; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct AisTextMessageAck : SensorData {
    uint32_t destinationMmsi = 0;
    uint8_t sequenceId = 0;
    int messageId = 0;
    int ackType = 0; // 0 received, 1 not received, 2 failed
    int type() const override { return SensorType::AIS; }
    int dataType() const override { return datatype::AisTextMessageAck; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

struct AnemometerData : SensorData {
    float angle = 0.0f;
    float speed = 0.0f;
    int windType = 0;  // 0..3, 2 relative
    int speedUnit = 0; // 0 m/s, 1 km/h, else knots
    int type() const override { return SensorType::Weather; }
    int dataType() const override { return datatype::Anemometer; }
    bool isValid() const override { return true; }
    std::string serialize() const override;
};

} // namespace velmora::sensors
