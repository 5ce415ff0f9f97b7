#pragma once

#include <cstdint>
#include <string>
#include <variant>

// The AIS messages the stand-in decodes and encodes, in the raw units of the air interface:
// positions in 1/10000 minute (longitude 181° and latitude 91° = not available), SOG in
// 0.1 kn (1023 = not available), COG in 0.1° (3600 = not available), heading in degrees
// (511 = not available), rate of turn as sent (-128 = not available), draught in 0.1 m.
// Texts are in the six-bit character set, without the '@' padding and trailing spaces.
namespace platform::ais {

constexpr int32_t kLongitudeNone = 181 * 600000;
constexpr int32_t kLatitudeNone = 91 * 600000;
constexpr int kSogNone = 1023;
constexpr int kCogNone = 3600;
constexpr int kHeadingNone = 511;
constexpr int kRotNone = -128;
constexpr int kSecondNone = 60;

struct Dimensions {
    int toBow = 0;        // metres, 0..511
    int toStern = 0;      // metres, 0..511
    int toPort = 0;       // metres, 0..63
    int toStarboard = 0;  // metres, 0..63
    bool operator==(const Dimensions& o) const
    {
        return toBow == o.toBow && toStern == o.toStern && toPort == o.toPort && toStarboard == o.toStarboard;
    }
};

// Message types 1, 2 and 3 (class A) and 18 (class B). Fields a type does not carry keep
// their "not available" defaults: a class B report has no navigational status (15), rate
// of turn or manoeuvre indicator; the class B flags are zero for class A.
struct PositionReport {
    int messageType = 1;
    int repeat = 0;
    uint32_t mmsi = 0;
    int navStatus = 15;        // 0..15, 15 = not defined
    int rot = kRotNone;        // -128..127
    int sog = kSogNone;
    bool accuracy = false;
    int32_t lon = kLongitudeNone;
    int32_t lat = kLatitudeNone;
    int cog = kCogNone;
    int heading = kHeadingNone;
    int second = kSecondNone;  // 0..63
    int maneuver = 0;          // 0..3
    bool raim = false;
    uint32_t radio = 0;        // 19 bits (class A) or 20 bits (class B)
    // Class B only.
    int regional = 0;          // 0..3
    bool cs = false;
    bool display = false;
    bool dsc = false;
    bool band = false;
    bool msg22 = false;
    bool assigned = false;
    bool operator==(const PositionReport& o) const;
};

// Message type 5.
struct StaticVoyageData {
    int repeat = 0;
    uint32_t mmsi = 0;
    int aisVersion = 0;        // 0..3
    uint32_t imo = 0;          // 0 = not available
    std::string callSign;      // up to 7 characters
    std::string shipName;      // up to 20 characters
    int shipType = 0;          // 0..255
    Dimensions dimensions;
    int epfd = 0;              // 0..15
    int etaMonth = 0;          // 0 = not available, 1..12
    int etaDay = 0;            // 0 = not available, 1..31
    int etaHour = 24;          // 24 = not available
    int etaMinute = 60;        // 60 = not available
    int draught = 0;           // 0.1 m, 0..255
    std::string destination;   // up to 20 characters
    bool dte = true;           // true = not ready
    bool operator==(const StaticVoyageData& o) const;
};

// Message type 24, one message per part: part A (0) carries the name, part B (1) the rest.
struct StaticDataReport {
    int repeat = 0;
    uint32_t mmsi = 0;
    int part = 0;              // 0 = A, 1 = B
    std::string shipName;      // A, up to 20 characters
    int shipType = 0;          // B
    std::string vendorId;      // B, up to 3 characters
    int model = 0;             // B, 0..15
    uint32_t serial = 0;       // B, 20 bits
    std::string callSign;      // B, up to 7 characters
    // B: an auxiliary craft (MMSI 98xxxyyyy) sends its mother ship's MMSI in place of its dimensions.
    Dimensions dimensions;
    uint32_t mothershipMmsi = 0;
    int epfd = 0;              // B, 0..15
    bool isAuxiliary() const { return mmsi / 10000000u == 98u; }
    bool operator==(const StaticDataReport& o) const;
};

// Message type 19: a class B position with static data. `position.messageType` is 19.
struct ClassBExtendedReport {
    PositionReport position;
    std::string shipName;
    int shipType = 0;
    Dimensions dimensions;
    int epfd = 0;
    bool dte = true;
    bool operator==(const ClassBExtendedReport& o) const;
};

// Message type 4: a base station's position with its UTC time.
struct BaseStationReport {
    int repeat = 0;
    uint32_t mmsi = 0;
    int year = 0;              // 0 = not available
    int month = 0;             // 0 = not available
    int day = 0;               // 0 = not available
    int hour = 24;             // 24 = not available
    int minute = 60;           // 60 = not available
    int second = 60;           // 60 = not available
    bool accuracy = false;
    int32_t lon = kLongitudeNone;
    int32_t lat = kLatitudeNone;
    int epfd = 0;              // 0..15
    bool raim = false;
    uint32_t radio = 0;        // 19 bits
    bool operator==(const BaseStationReport& o) const;
};

// Message type 9: a SAR aircraft's position. Speed in knots, not tenths.
struct SarAircraftReport {
    int repeat = 0;
    uint32_t mmsi = 0;
    int altitude = 4095;       // metres, 4095 = not available
    int sog = kSogNone;        // knots, 1023 = not available
    bool accuracy = false;
    int32_t lon = kLongitudeNone;
    int32_t lat = kLatitudeNone;
    int cog = kCogNone;
    int second = kSecondNone;
    int regional = 0;          // 0..255
    bool dte = true;
    bool assigned = false;
    bool raim = false;
    uint32_t radio = 0;        // 20 bits
    bool operator==(const SarAircraftReport& o) const;
};

// Message type 21: an aid to navigation, real or virtual. A name longer than 20 characters
// goes on in the name extension (up to 14 more).
struct AidToNavigationReport {
    int repeat = 0;
    uint32_t mmsi = 0;
    int aidType = 0;           // 0..31
    std::string name;          // up to 34 characters
    bool accuracy = false;
    int32_t lon = kLongitudeNone;
    int32_t lat = kLatitudeNone;
    Dimensions dimensions;
    int epfd = 0;              // 0..15
    int second = kSecondNone;
    bool offPosition = false;
    int regional = 0;          // 0..255
    bool raim = false;
    bool virtualAid = false;
    bool assigned = false;
    bool operator==(const AidToNavigationReport& o) const;
};

using AisMessage = std::variant<PositionReport, StaticVoyageData, StaticDataReport, ClassBExtendedReport,
                                BaseStationReport, SarAircraftReport, AidToNavigationReport>;

// The MMSI of any message.
uint32_t messageMmsi(const AisMessage& message);
// The message type number (1, 2, 3, 4, 5, 9, 18, 19, 21 or 24).
int messageType(const AisMessage& message);

// What became of one sentence; the decoder counts each. `IncompleteDropped` is never the
// outcome of a sentence: it counts multi-part messages given up (timed out, or replaced by
// a new first fragment under the same channel and sequential id).
enum class AisOutcome : int {
    Decoded = 0,        // a complete message came out
    Pending,            // a fragment was stored; more are expected
    BadFraming,         // not "!ccVDM"/"!ccVDO" with seven fields, or an empty/overlong sentence
    BadChecksum,        // "*hh" missing or not matching
    BadFragment,        // fragment count or number out of 1..9, sequential id or channel malformed
    OrphanFragment,     // a later fragment with no matching message under assembly
    BadPayload,         // a character outside the six-bit armour, or an empty payload
    BadFillBits,        // fill bits outside 0..5 or more than the payload holds
    TooShort,           // fewer bits than the message type needs
    Unsupported,        // a message type this decoder does not read (4, 8, 21, ...)
    IncompleteDropped,
    Count
};
const char* outcomeName(AisOutcome outcome);

} // namespace platform::ais
