#pragma once

#include <QGeoCoordinate>

struct RouteElement;

namespace velmora::ecs {

// What the chart's route editing asks of the route-editing model: select, move, insert and
// delete the elements of the edited route (true when the move or deletion was stored).
// finished marks the last step of a drag, after which the model resets the route's check
// status, recalculates and saves. GUI thread.
class IRoutesEditClient {
public:
    virtual ~IRoutesEditClient() = default;
    virtual void selectPoint(const RouteElement& element) = 0;
    virtual bool movePoint(const RouteElement& element, bool finished) = 0;
    virtual void insertWaypoint(unsigned index, const QGeoCoordinate& position) = 0;
    virtual bool deletePoint(const RouteElement& element) = 0;
};

} // namespace velmora::ecs
