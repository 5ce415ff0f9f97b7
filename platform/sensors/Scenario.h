#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace platform {

// A simulated voyage as read from its JSON file. Angles in degrees, speeds in knots, times in
// seconds from the start, distances in metres.
struct ScenarioLeg {
    double course = std::numeric_limits<double>::quiet_NaN(); // NaN: keep the course reached
    double speedKn = 0.0;
    double durationS = 0.0;
    double rateOfTurn = 0.0; // degrees per minute, positive to starboard
};

// What a target stands for: a vessel (AIS types 1 and 5), an aid to navigation (type 21, real
// or virtual), an AIS-SART (type 1 with status 14; its MMSI begins with 970), or a radar-
// tracked target (TTM, its number the MMSI).
enum class ScenarioTargetKind { Vessel, Aton, VirtualAton, Sart, Arpa };

struct ScenarioTarget {
    ScenarioTargetKind kind = ScenarioTargetKind::Vessel;
    int aidType = 0; // aids to navigation, 0..31
    uint32_t mmsi = 0;
    std::string name;
    std::string callSign;
    uint32_t imo = 0;
    int shipType = 0;
    int toBow = 0, toStern = 0, toPort = 0, toStarboard = 0;
    double draughtM = 0.0;
    std::string destination;
    int navStatus = 0;
    double lat = 0.0, lon = 0.0;
    std::vector<ScenarioLeg> legs;
};

struct ScenarioDepth {
    double timeS = 0.0;
    double depthM = 0.0;
};

struct Scenario {
    std::string name;
    double lat = 0.0, lon = 0.0;
    int64_t startUtcMs = 0; // 0: the time the voyage starts
    double antennaForward = 0.0;
    double antennaStarboard = 0.0;
    std::vector<ScenarioLeg> legs;
    std::vector<ScenarioDepth> depth;
    std::vector<ScenarioTarget> targets;
    // The true wind over the ground, the direction it comes from; NaN: no anemometer.
    double windFromDeg = std::numeric_limits<double>::quiet_NaN();
    double windSpeedKn = 0.0;
};

} // namespace platform
