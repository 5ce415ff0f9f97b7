#pragma once

#include <QGeoCoordinate>

#include <memory>
#include <vector>

class IChartObject;

namespace velmora::ecs {

// What the line-of-position pick hands to the observation model: the picked reference point
// and the landmarks there. GUI thread.
class IObservationClient {
public:
    virtual ~IObservationClient() = default;
    virtual void setObjectInfo(const QGeoCoordinate& position, const std::vector<std::shared_ptr<IChartObject>>& objects) = 0;
};

} // namespace velmora::ecs
