#pragma once

#include <memory>

#include "sdk/ISceneInfo.h"

namespace platform {

class SdkScene;

// Scene information over the fixture's cells, areas and marks. Holds the scene weakly: once
// the scene item is gone every question answers false.
class SceneInfoStandIn : public ISceneInfo {
public:
    explicit SceneInfoStandIn(std::weak_ptr<const SdkScene> scene);

    bool getCells(const std::vector<QGeoCoordinate>& positions,
                  std::vector<std::shared_ptr<IChartCell>>& out) const override;
    bool getOverscale(const QGeoCoordinate& position, double& factor) const override;
    bool isPositionCovered(const QGeoCoordinate& position) const override;
    bool getAreaName(bool flag, const QGeoCoordinate& position, QString& name) const override;
    bool getDistanceMark(const QGeoCoordinate& position, DistanceMarkInfo& out) const override;

private:
    const std::weak_ptr<const SdkScene> m_scene;
};

} // namespace platform
