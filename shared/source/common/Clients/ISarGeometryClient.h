#pragma once

#include <QGeoCoordinate>
#include <QList>

namespace velmora::ecs {

// What the chart's geometry editing hands to the search-and-rescue model. The model may end
// the editing state from inside the call. GUI thread.
class ISarGeometryClient {
public:
    virtual ~ISarGeometryClient() = default;
    virtual void setChangedGeometry(const QList<QGeoCoordinate>& points) = 0;
};

} // namespace velmora::ecs
