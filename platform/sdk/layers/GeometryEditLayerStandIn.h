#pragma once

#include "LayerStandIn.h"
#include "sdk/layers/IGeometryEditLayer.h"

namespace platform {

// Layer 11: interactive editing of points, lines, areas and circles. Out-of-range indexes are
// ignored. Each point is a pickable handle (group 224, code 61157, attribute 56001 = list
// whose first element is the point index).
class GeometryEditLayerStandIn : public LayerStandIn<IGeometryEditLayer> {
public:
    explicit GeometryEditLayerStandIn(int id);

    int getEditMode() const override;
    void setEditMode(int mode) override;
    void getPoints(std::vector<QGeoCoordinate>& out) const override;
    void setPoints(int index, const QGeoCoordinate& point) override;
    void setGeometryObject(const std::vector<QGeoCoordinate>& points) override;
    const std::vector<QGeoCoordinate>& getBoundary() const override;
    void insertPoint(size_t index, const QGeoCoordinate& point) override;
    void movePoint(unsigned index, const QGeoCoordinate& point) override;
    void removePoint(unsigned index) override;
    bool reset() override;
    void clearGeometry() override;
    void setSelection(const QGeoCoordinate& point) override;
    void setCursorPosition(IScene* scene, const QPointF& windowPoint) override;

    // Test control: the boundary as the client gives it, any number of points (an editor
    // limits the edit to a rectangle with two: south-west and north-east corner).
    void setBoundary(const std::vector<QGeoCoordinate>& boundary);
    QGeoCoordinate selection() const;
    // While set, reset() answers false and keeps the points.
    void refuseReset(bool refuse);

protected:
    void drawLocked(GeoPicture& picture) const override;
    void collectLocked(const QRectF& rect, std::vector<std::shared_ptr<IChartObject>>& out) const override;

private:
    void changed(std::string call);
    bool m_refuseReset = false;

    int m_mode = 0;
    std::vector<QGeoCoordinate> m_points;
    // Handed out by reference: only replaced whole under the lock, by tests.
    std::vector<QGeoCoordinate> m_boundary;
    QGeoCoordinate m_selection;
    QPointF m_cursor;
};

} // namespace platform
