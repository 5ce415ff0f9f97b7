#pragma once

#include <QGeoCoordinate>

#include <vector>

#include "sdk/ILayer.h"

namespace velmora::vlm_sdk {

// Layer 12: search-and-rescue commence point and search area.
class ISARLayer : public ILayer {
public:
    virtual void setCommencePoint(const QGeoCoordinate& point) = 0;
    virtual void setSearchArea(const std::vector<QGeoCoordinate>& area) = 0;
    virtual void clear() = 0;
};

} // namespace velmora::vlm_sdk
