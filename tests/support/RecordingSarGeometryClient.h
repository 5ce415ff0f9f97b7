#pragma once

#include <QGeoCoordinate>
#include <QList>

#include <functional>
#include <vector>

#include "Clients/ISarGeometryClient.h"

namespace ecs_test {

// Stands in for the search-and-rescue model: records each geometry it is handed; onChange
// lets a test act inside the call, as the model does when it ends the editing state.
class RecordingSarGeometryClient : public velmora::ecs::ISarGeometryClient {
public:
    void setChangedGeometry(const QList<QGeoCoordinate>& points) override
    {
        geometries.push_back(points);
        if (onChange) {
            onChange();
        }
    }

    std::vector<QList<QGeoCoordinate>> geometries;
    std::function<void()> onChange;
};

} // namespace ecs_test
