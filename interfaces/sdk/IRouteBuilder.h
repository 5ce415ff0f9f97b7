#pragma once

#include <QGeoCoordinate>
#include <QRectF>
#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

// Route records; defined by the routes store's headers (routes/RouteRecords.h).
struct Waypoint;
struct RouteElement;

// Edits the engine's drawn copy of the route being edited.
class IRouteBuilder {
public:
    virtual ~IRouteBuilder() = default;
    virtual bool insertWaypoint(unsigned index, const Waypoint& wp) = 0;
    virtual bool removeWaypoint(uint32_t waypointId) = 0;
    virtual bool moveWaypoint(uint32_t waypointId, const QGeoCoordinate& p) = 0;
    virtual bool updateWaypoint(unsigned row, int attributeCode, const QVariant& value) = 0;
    virtual bool addEventMark(unsigned waypointRow, const QGeoCoordinate& p, uint64_t& newId) = 0;
    virtual bool removeEventMark(uint64_t id) = 0;
    virtual bool moveEventMark(uint64_t id, const QGeoCoordinate& p) = 0;
    // typeFilter bits: 1 waypoint, 2 leg, 4 event mark (15 all); geoRect x longitude, y latitude.
    virtual bool findElement(int typeFilter, const QRectF& geoRect,
                             std::vector<std::shared_ptr<RouteElement>>& out) = 0;
    virtual void setHoveredPoint(const QGeoCoordinate& p) = 0;
    virtual void clearHoveredPoint() = 0;
    // false: place no new waypoint.
    virtual bool getNewWaypointIndex(unsigned& index) = 0;
};
