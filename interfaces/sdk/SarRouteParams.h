#pragma once

#include <QGeoCoordinate>

#include <cstdint>
#include <vector>

// What the chart engine's search-route generation is given. 361 stands for no angle and 9999
// for no speed or distance.
struct SarRouteParams {
    int32_t pattern = 0; // 0 square, 1 sector, 2 parallel track
    int32_t side = 0;    // 0 right, 1 left
    QGeoCoordinate commencePoint;
    double legBearing = 361.0; // degrees
    double speed = 9999.0;     // knots
    double radius = 9999.0;    // nautical miles
    double trackSpacing = 9999.0; // nautical miles
    bool option = true;
    std::vector<QGeoCoordinate> searchArea;
};
