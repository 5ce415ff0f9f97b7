#pragma once

#include <QGeoCoordinate>

#include <utility>
#include <vector>

#include "Clients/IMarkersClient.h"

namespace ecs_test {

// Stands in for the markers model: records what the chart asks it to create, move and delete.
class RecordingMarkersClient : public velmora::ecs::IMarkersClient {
public:
    void createMarker(QGeoCoordinate position) override { created.push_back(position); }
    void deleteMarker(int index) override { deleted.push_back(index); }
    void updateMarkerPosition(int index, QGeoCoordinate position) override { moved.emplace_back(index, position); }

    std::vector<QGeoCoordinate> created;
    std::vector<int> deleted;
    std::vector<std::pair<int, QGeoCoordinate>> moved;
};

} // namespace ecs_test
