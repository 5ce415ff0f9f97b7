#pragma once

#include <QGeoCoordinate>
#include <QHash>

#include <limits>
#include <memory>
#include <vector>

class IChartObject;

// Hazard kinds; defined by the routes store's headers (routes/RouteRecords.h).
enum GroundCheckFilters : int;

// The module's request for one grounding check.
struct GroundingCheckParameters {
    std::vector<QGeoCoordinate> polygon; // the check area
    double safetyDepth = 0.0, safetyContour = 0.0, safetyHeight = 0.0; // metres
    double course = std::numeric_limits<double>::quiet_NaN();         // degrees
    double distance = 0.0;                                             // look-ahead, NM
    double halfWidth = 0.0;                                            // NM
};

class IGroundingCheckResults {
public:
    virtual ~IGroundingCheckResults() = default;
    // Called once before reading.
    virtual void applyFilters(const QHash<GroundCheckFilters, bool>& filters) = 0;
    virtual bool getObjects(std::vector<std::shared_ptr<IChartObject>>& out) const = 0;
};

class IGroundCheckManager {
public:
    virtual ~IGroundCheckManager() = default;
    // true: the result is usable.
    virtual bool processGroundingCheck(std::shared_ptr<GroundingCheckParameters> params,
                                       std::shared_ptr<IGroundingCheckResults>& out) = 0;
    // catzoc 1 A1 .. 6 U
    virtual bool getZoneOfConfidence(const QGeoCoordinate& position, std::shared_ptr<IChartObject>& zone,
                                     int& catzoc) = 0;
};
