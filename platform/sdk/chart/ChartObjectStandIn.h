#pragma once

#include <QGeoCoordinate>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "sdk/IChartObject.h"

namespace platform {

// A chart feature of the fixture or an object of one of the module's layers. Immutable:
// handed out as a shared pointer to any thread.
class ChartObjectStandIn : public IChartObject {
public:
    enum Geometry { Point = 1, Line = 2, Area = 3 };

    struct Data {
        uint64_t identity = 0;       // unique within its source (fixture feature id, layer + index)
        int group = 0;
        int code = 0;
        int classCode = -1;          // -1: not a chart feature
        QString acronym;             // S-57 acronym of chart features ("DEPARE", ...)
        QString displayGroup;        // display-group key that shows or hides it
        Geometry geometry = Point;
        // Point: one ring with one vertex; line: one ring; area: outer ring then holes.
        std::vector<std::vector<QGeoCoordinate>> rings;
        std::map<int, QVariant> attributes;
        int sortValue = 0;
        uint64_t master = 0;         // the identity of the feature it is a slave of; 0: none
        std::shared_ptr<IChartCell> cell;
        std::shared_ptr<ITarget> target;
    };

    explicit ChartObjectStandIn(Data data);

    bool getGroup(int& group) const override;
    bool getCode(int& code) const override;
    bool getClassCode(int& classCode) const override;
    bool getAttribute(int code, QVariant& value) const override;
    bool getCoordinates(std::vector<QGeoCoordinate>& out) const override;
    bool getPoints(std::vector<QGeoCoordinate>& out) const override;
    bool getTarget(std::shared_ptr<ITarget>& out) const override;
    bool getCell(std::shared_ptr<IChartCell>& out) const override;
    bool isSameObject(const std::shared_ptr<IChartObject>& other) const override;
    int getSortValue() const override;
    int getGeometryKind() const override;

    const Data& data() const { return m_data; }
    // lon/lat box of every vertex.
    QRectF bounds() const { return m_bounds; }
    // Whether any part of the object lies in the lon/lat rectangle.
    bool intersects(const QRectF& lonLatRect) const;
    // Point in the area (holes respected); only for areas.
    bool contains(double latitude, double longitude) const;

private:
    const Data m_data;
    QRectF m_bounds;
};

} // namespace platform
