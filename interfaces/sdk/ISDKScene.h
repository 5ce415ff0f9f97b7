#pragma once

#include <QGeoCoordinate>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

#include "sdk/DisplayGroups.h"

class ISceneInfo;
class ILayer;
class IChartObject;
class IGroundingCheckResults;

// One scene of the chart engine. Thread-safe: used from the GUI, render, dispatcher and
// pool threads.
class ISDKScene {
public:
    virtual ~ISDKScene() = default;
    // May be empty.
    virtual std::shared_ptr<ISceneInfo> getSceneInfo() = 0;
    // Requests a redraw.
    virtual void update() = 0;
    // Scale denominators.
    virtual bool getScale(double& denominator) const = 0;
    // Keeps the centre.
    virtual void setScale(double denominator) = 0;
    // The compilation scale of the best chart at the centre.
    virtual bool getBestScale(double& denominator) const = 0;
    // (x, y) in item pixels stays under the cursor; factor > 1 enlarges.
    virtual void zoomAt(double factor, double x, double y) = 0;
    // Degrees; 0 is north-up, -h puts direction h up.
    virtual void setRotation(double degrees) = 0;
    virtual double getRotation() const = 0;
    virtual bool getSceneCenter(QGeoCoordinate& centre) const = 0;
    // Keeps the scale.
    virtual bool setSceneCenter(const QGeoCoordinate& centre) = 0;
    // Kinds: 2 window pixel -> plane, 3 plane -> item pixel, 4 item pixel -> geographic,
    // 5 geographic -> item pixel, 6 and 8 plane -> geographic, 7 and 9 geographic -> plane.
    // Geographic points are (longitude, latitude); the plane is screen pixels at the current
    // scale and rotation, x right and y up, origin at the scene centre. False while the scene
    // has no size.
    virtual bool convertCoordinate(int kind, const QPointF& in, QPointF& out) const = 0;
    // 96 dpi gives 3779.
    virtual unsigned getDotsPerMeter() const = 0;
    virtual bool getOneNmInPixels(double& pixels) const = 0;
    virtual bool setParameter(unsigned id, const QVariant& value) = 0;
    virtual bool getParameter(unsigned id, QVariant& value) const = 0;
    // id 0: the display mode.
    virtual bool getPortrayalParameter(int id, QVariant& value) const = 0;
    // 0 display mode, 1 palette (0 day, 1 dusk, 2 night), 2 fixed display scale (0 off),
    // 3 distance units, 4 small-distance units, 5 portrayal style (0 "S52", 1 "INT1").
    virtual bool setDisplaySetting(int id, const QVariant& value) = 0;
    virtual bool getDisplayGroupsTrees(std::vector<DisplayGroupsTree>& out) const = 0;
    virtual bool getDisplayGroupVisibility(const QString& key, bool& visible) const = 0;
    // Sets this group only; false for a key the scene does not know.
    virtual bool setDisplayGroupVisibility(const QString& key, bool visible) = 0;
    virtual void createCustomLayer(int id) = 0;
    // Null when the layer was not created.
    virtual ILayer* getSceneLayer(int id) = 0;
    // first: upper right, second: lower left (before rotation); in drawing priority order.
    virtual bool getObjectsInRect(const QGeoCoordinate& first, const QGeoCoordinate& second,
                                  std::vector<std::shared_ptr<IChartObject>>& out) const = 0;
    virtual void highlightObject(const std::shared_ptr<IChartObject>& object) = 0;
    // True when a highlight was removed.
    virtual bool clearHighlight() = 0;
    // An empty pointer clears the drawing.
    virtual void setGroundingCheckResults(std::shared_ptr<IGroundingCheckResults> results, bool drawCheckZone) = 0;
};
