#pragma once

#include <QGeoCoordinate>

#include <utility>
#include <vector>

#include "Clients/IRoutesEditClient.h"
#include "routes/RouteRecords.h"

namespace ecs_test {

// Stands in for the route-editing model: records every element and flag it is handed.
class RecordingRoutesEditClient : public velmora::ecs::IRoutesEditClient {
public:
    void selectPoint(const RouteElement& element) override { selected.push_back(element); }
    bool movePoint(const RouteElement& element, bool finished) override
    {
        moves.emplace_back(element, finished);
        return finished;
    }
    void insertWaypoint(unsigned index, const QGeoCoordinate& position) override { inserts.emplace_back(index, position); }
    bool deletePoint(const RouteElement& element) override
    {
        deleted.push_back(element);
        return true;
    }

    std::vector<RouteElement> selected;
    std::vector<std::pair<RouteElement, bool>> moves;
    std::vector<std::pair<unsigned, QGeoCoordinate>> inserts;
    std::vector<RouteElement> deleted;
};

} // namespace ecs_test
