#pragma once

#include <QGeoCoordinate>
#include <QList>

namespace velmora::ecs {

// What the chart's geometry editing hands to the manual-update object editor. GUI thread.
class IManualUpdateGeometryClient {
public:
    virtual ~IManualUpdateGeometryClient() = default;
    virtual void setGeometryPoints(const QList<QGeoCoordinate>& points) = 0;
};

} // namespace velmora::ecs
