#pragma once

#include <QGeoCoordinate>

#include <limits>

// What the route manager is told on each poll of the active voyage: where the own ship will
// be and how wide it sweeps. Field order is part of the contract with the chart engine.
struct VoyagePredictParameters {
    double predictedDistance = 0.0; // nautical miles the ship runs in the prediction time
    double maneuverZoneWidth = 0.0; // metres
    double maneuverZoneLength = 0.0; // metres
    double course = std::numeric_limits<double>::quiet_NaN();  // degrees, NaN when unknown
    double heading = std::numeric_limits<double>::quiet_NaN(); // degrees, NaN when unknown
    QGeoCoordinate position;
};
