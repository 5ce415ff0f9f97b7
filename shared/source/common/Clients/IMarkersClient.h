#pragma once

#include <QGeoCoordinate>

namespace velmora::ecs {

// What the chart's user-marker editing asks of the markers model. The model decides the
// index of a new marker and refuses a fifth one. GUI thread.
class IMarkersClient {
public:
    virtual ~IMarkersClient() = default;
    virtual void createMarker(QGeoCoordinate position) = 0;
    virtual void deleteMarker(int index) = 0;
    virtual void updateMarkerPosition(int index, QGeoCoordinate position) = 0;
};

} // namespace velmora::ecs
