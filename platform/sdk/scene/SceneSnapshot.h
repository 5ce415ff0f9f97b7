#pragma once

#include <QGeoCoordinate>
#include <QString>

#include <memory>
#include <vector>

#include "../chart/ChartObjectStandIn.h"
#include "../render/GeoPicture.h"
#include "SceneProjection.h"
#include "sdk/ITarget.h"

namespace platform {

class ChartFixture;

// Everything one frame of a scene needs, copied under the scene's lock so that the render
// thread draws without touching the scene.
struct SceneSnapshot {
    QString name;
    SceneProjection projection;
    std::shared_ptr<const ChartFixture> fixture;
    // The chart features to draw, in drawing order (already filtered by display mode, display
    // groups and the view).
    std::vector<std::shared_ptr<ChartObjectStandIn>> features;
    int palette = 0;
    int displayMode = 1;
    int portrayalStyle = 0;
    double fixedScale = 0.0;
    bool twoShades = true;
    double shallowContour = 2.0;
    double safetyContour = 10.0;
    double deepContour = 30.0;
    double safetyDepth = 10.0;
    bool fullGrid = false;
    bool namesShown = true;
    bool lightTextsShown = true;
    QGeoCoordinate ownShip;
    double ownShipLength = 0.0;
    double ownShipHeading = 361.0; // degrees; above 360 or NaN: none
    bool radarOverlay = false;
    // The anchor watch's circle as the main scene holds it (parameters 1041 to 1044).
    bool anchorCircleShown = false;
    QGeoCoordinate anchorCentre;
    double anchorRadiusM = 0.0;
    // Custom layer 16 of the main scene: the chart itself, hidden in radar mode.
    bool chartShown = true;
    GeoPicture layers;
    std::vector<std::shared_ptr<IChartObject>> hazards;
    // The grounding check's search polygon, when its drawing is asked for.
    std::vector<QGeoCoordinate> checkZone;
    std::shared_ptr<IChartObject> highlight;
    // The targets of the managers attached to the scene (immutable snapshots).
    std::vector<ITargetSP> targets;
};

} // namespace platform
