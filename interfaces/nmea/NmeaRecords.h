#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "nmea/NmeaDataBase.h"

// The sentences of IEC 61162-1 that the console writes. Text fields may hold any text: reserved
// characters are escaped as "^hh", and fields are cut to their limits and so that no sentence
// exceeds 82 characters. Numbers are clamped to the ranges of their fields.
namespace vlmcommon::nmea::data {

// $--EVE,hhmmss.ss,tag,description
struct NmeaEVE : NmeaDataBase {
    std::string time;        // hhmmss.ss UTC; empty gives a null field
    std::string tagCode;     // "ECDIS"
    std::string description; // "OPERATOR ACTION"
    void setTime(std::chrono::system_clock::time_point t);
    std::string serialize() const override;
};

// $--VSD,type,draught,persons,destination,hhmmss.ss,dd,mm,status,flags
struct NmeaVSD : NmeaDataBase {
    int shipType = 0;         // 0..255
    double maxDraught = 0;    // metres, 0..25.5, one decimal
    int personsOnBoard = 0;   // 0..8191
    std::string destination;  // up to 20 characters; empty gives a null field
    std::string etaTime;      // hhmmss.zz UTC; empty gives a null field
    int etaDay = 0;           // 0 none, 1..31
    int etaMonth = 0;         // 0 none, 1..12
    int navStatus = 0;        // 0..15
    int regionalFlags = 0;    // 0..15
    std::string serialize() const override;
};

// $--SSD,callsign,name,A,B,C,D,DTE,source
struct NmeaSSD : NmeaDataBase {
    std::string callSign;    // up to 7 characters
    std::string name;        // up to 20 characters
    int refA = 0, refB = 0;  // metres, 0..511
    int refC = 0, refD = 0;  // metres, 0..63
    char dteFlag = '1';
    std::string sourceId;    // the talker of the reference point's source, 2 characters
    std::string serialize() const override;
};

// !--ABM,total,number,seq,mmsi,channel,msgid,data,fill; one sentence per part of the text.
// The text is six-bit ASCII (lower-case letters are sent as capitals); a character outside
// the six-bit set refuses the record.
struct NmeaABM : NmeaDataBase {
    NmeaABM(); // assigns sequentialId, 0..3, cycling over the ABM records made
    uint8_t sequentialId;
    uint32_t destinationMmsi = 0;
    int channel = 0;    // 0 any, 1 A, 2 B, 3 both
    int messageId = 6;  // 6 binary, 12 safety-related
    bool ackRequired = false;
    std::string text;
    std::string serialize() const override;
};

// !--BBM,total,number,seq,channel,msgid,data,fill
struct NmeaBBM : NmeaDataBase {
    NmeaBBM(); // assigns sequentialId, 0..3, cycling over the BBM records made
    uint8_t sequentialId;
    int channel = 0;
    int messageId = 8;  // 8 binary, 14 safety-related
    std::string text;
    std::string serialize() const override;
};

// $--RRT,<route name>,<version>,<active waypoint>,<route status>,<second status>,<intended
// application status>*hh, the route transfer report that announces and answers route files.
// Unlike the records above, text is never cut: a name or a version that does not fit in 82
// characters, or a character the sentence cannot carry, refuses the record (empty text), since
// a shortened route name would name another route.
struct NmeaRRT : NmeaDataBase {
    enum class IntendedAppStatus : char { Pending = 'P', Accepted = 'A', NotAccepted = 'N', Rejected = 'V', None = 0 };
    std::string routeName;     // UTF-8; characters up to U+00FF
    std::string routeVersion;  // as written, usually decimal
    std::optional<uint32_t> activeWaypoint;
    char routeStatus = 'A';    // 'M' monitored, 'A' not
    char secondStatus = 0;     // 'A' / 'E'; 0 a null field
    IntendedAppStatus intendedAppStatus = IntendedAppStatus::None;
    std::string serialize() const override;
    // The record of one complete RRT sentence (checksum verified, escapes resolved); nullopt for
    // any other text.
    static std::optional<NmeaRRT> parse(const std::string& sentence);
};

} // namespace vlmcommon::nmea::data
