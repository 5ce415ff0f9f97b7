#pragma once

#include <QGeoCoordinate>
#include <QList>

#include <vector>

#include "Clients/IManualUpdateGeometryClient.h"

namespace ecs_test {

// Stands in for the manual-update object editor: records each geometry it is handed.
class RecordingManualUpdateGeometryClient : public velmora::ecs::IManualUpdateGeometryClient {
public:
    void setGeometryPoints(const QList<QGeoCoordinate>& points) override { geometries.push_back(points); }

    std::vector<QList<QGeoCoordinate>> geometries;
};

} // namespace ecs_test
