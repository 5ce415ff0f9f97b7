#pragma once

#include <QGeoCoordinate>
#include <QRectF>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "routes/RouteRecords.h"
#include "sdk/IRouteBuilder.h"

namespace platform {

// The engine's editable copy of one route: finds waypoints, legs and event marks in a
// geographic rectangle, inserts, removes and moves them, and keeps the hover highlight.
// A new waypoint goes after the last one.
class RouteBuilderStandIn : public IRouteBuilder {
public:
    explicit RouteBuilderStandIn(std::shared_ptr<Route> workingCopy);

    bool insertWaypoint(unsigned index, const Waypoint& wp) override;
    bool removeWaypoint(uint32_t waypointId) override;
    bool moveWaypoint(uint32_t waypointId, const QGeoCoordinate& p) override;
    bool updateWaypoint(unsigned row, int attributeCode, const QVariant& value) override;
    bool addEventMark(unsigned waypointRow, const QGeoCoordinate& p, uint64_t& newId) override;
    bool removeEventMark(uint64_t id) override;
    bool moveEventMark(uint64_t id, const QGeoCoordinate& p) override;
    bool findElement(int typeFilter, const QRectF& geoRect, std::vector<std::shared_ptr<RouteElement>>& out) override;
    void setHoveredPoint(const QGeoCoordinate& p) override;
    void clearHoveredPoint() override;
    bool getNewWaypointIndex(unsigned& index) override;

    // Test control.
    Route route() const;
    QGeoCoordinate hoveredPoint() const;
    unsigned hoverSets() const;
    unsigned hoverClears() const;
    // false makes getNewWaypointIndex refuse a new waypoint.
    void setPlacesNewWaypoints(bool places);
    // Called after each change of the working copy or the hover, with the builder's lock held:
    // it must not call back into the builder (the routes manager only asks for a redraw).
    void setChangeObserver(std::function<void()> observer);

private:
    // With m_mutex held.
    void notifyChanged() const;

    mutable std::mutex m_mutex;
    const std::shared_ptr<Route> m_route;
    QGeoCoordinate m_hovered;
    unsigned m_hoverSets = 0;
    unsigned m_hoverClears = 0;
    bool m_placesNewWaypoints = true;
    std::function<void()> m_changed;
};

} // namespace platform
