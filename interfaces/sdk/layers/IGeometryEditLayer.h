#pragma once

#include <QGeoCoordinate>
#include <QPointF>

#include <cstddef>
#include <vector>

#include "sdk/ILayer.h"

class IScene;

// Layer 11: interactive editing of points, lines, areas and circles.
class IGeometryEditLayer : public ILayer {
public:
    // 0 one point, 1 line, 2 SAR area, 3 area, 4 circle (point 0 centre, point 1 on the rim)
    virtual int getEditMode() const = 0;
    virtual void setEditMode(int mode) = 0;
    virtual void getPoints(std::vector<QGeoCoordinate>& out) const = 0;
    // Puts the point at index; index == count appends.
    virtual void setPoints(int index, const QGeoCoordinate& point) = 0;
    // Replaces all points.
    virtual void setGeometryObject(const std::vector<QGeoCoordinate>& points) = 0;
    // Empty or [south-west, north-east].
    virtual const std::vector<QGeoCoordinate>& getBoundary() const = 0;
    // Inserts before index; index == count appends.
    virtual void insertPoint(size_t index, const QGeoCoordinate& point) = 0;
    virtual void movePoint(unsigned index, const QGeoCoordinate& point) = 0;
    virtual void removePoint(unsigned index) = 0;
    // Drops all points; true when done.
    virtual bool reset() = 0;
    // Ends editing and drops the points.
    virtual void clearGeometry() = 0;
    virtual void setSelection(const QGeoCoordinate& point) = 0;
    virtual void setCursorPosition(IScene* scene, const QPointF& windowPoint) = 0;
};
