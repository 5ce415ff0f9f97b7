#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// One line of position. The field order is part of the contract.
struct LopPoint {
    double lat = std::numeric_limits<double>::quiet_NaN(); // reference point, NaN when none
    double lon = std::numeric_limits<double>::quiet_NaN();
    double posX = 0.0; // instrument position on board: along
    double posY = 0.0; // across, starboard positive
    QString name, objectInfo;
    float distance = std::numeric_limits<float>::quiet_NaN(); // NM, NaN when absent
    float bearing = std::numeric_limits<float>::quiet_NaN();  // degrees from the reference point towards the ship
    int64_t time = 0;                                         // s UTC
    int32_t sensorKind = -1;                                  // -1 none, 0 radar, 1 other
    QString sensorName, sensorId;
};

struct ObservationPoint {
    std::string source;
    QGeoCoordinate ownShipPosition;
    QGeoCoordinate fixPosition;
    int64_t time = 0;
    int32_t fixKind = 3; // 3 other, 5 radar, 50 both
};

struct Observation {
    int64_t time = 0;
    std::vector<LopPoint> lines;
    double lat = std::numeric_limits<double>::quiet_NaN();
    double lon = std::numeric_limits<double>::quiet_NaN();
    int32_t modeIndicator = 0;
    bool modePresent = false;
    std::optional<double> hdop, cog, sog, hdg, stw;
    double observedLat = std::numeric_limits<double>::quiet_NaN();
    double observedLon = std::numeric_limits<double>::quiet_NaN();
    double discrepancyDistance = 0.0;
    double discrepancyBearing = 0.0;
    bool applyStatus = false;
};
