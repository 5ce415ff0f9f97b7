#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class IChartCell;

struct DistanceMarkInfo {
    bool fromMark = false;  // the distance is measured from the named mark
    double distance = 0.0;  // metres when fromMark, kilometres otherwise
    std::wstring name;
};

// Questions about what a scene shows. Thread-safe: asked from the pool while the GUI and
// render threads use the same scene.
class ISceneInfo {
public:
    virtual ~ISceneInfo() = default;
    // Cells covering the positions, the cell in use (largest scale) first; an empty position
    // list gives every cell in use on the scene.
    virtual bool getCells(const std::vector<QGeoCoordinate>& positions,
                          std::vector<std::shared_ptr<IChartCell>>& out) const = 0;
    // factor > 1: overscaled (scene scale / compilation scale).
    virtual bool getOverscale(const QGeoCoordinate& position, double& factor) const = 0;
    virtual bool isPositionCovered(const QGeoCoordinate& position) const = 0;
    virtual bool getAreaName(bool flag, const QGeoCoordinate& position, QString& name) const = 0;
    virtual bool getDistanceMark(const QGeoCoordinate& position, DistanceMarkInfo& out) const = 0;
};
