#pragma once

#include <QGeoCoordinate>
#include <QMetaObject>
#include <QPointF>

#include <memory>
#include <utility>
#include <vector>

#include "GUI/StateMachine/states/ViewingState.h"

class IChartObject;
class IGeometryEditLayer;

namespace velmora::ecs::gui {

// Draws and edits a point, a line or area, or a circle on the main chart through the
// geometry-edit layer, inside the layer's optional boundary; every change goes to the
// search-and-rescue model and the manual-update object editor.
class EditGeometryState : public ViewingState {
    Q_OBJECT
public:
    static constexpr int kHandleGroup = 224;
    static constexpr int kHandleCode = 61157;
    static constexpr int kHandleIndexAttribute = 56001;

    explicit EditGeometryState(QObject* parent = nullptr);
    ~EditGeometryState() override;

    bool activate() override;
    void deactivate() override;
    void onHoverEvent(IScene* scene, QHoverEvent* event) override;
    void onTouchEvent(IScene* scene, QTouchEvent* event) override;
    void onMousePress(IScene* scene, QMouseEvent* event) override;
    void onMouseRelease(IScene* scene, QMouseEvent* event) override;
    void onMouseMove(IScene* scene, QMouseEvent* event) override;
    void buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;

    std::shared_ptr<IChartObject> pointUnderCursor(IScene* scene, const QPointF& point) const;
    void processSelector(IScene* scene, const QPointF& point);
    void moveDragPoint(IScene* scene, const QPointF& point);
    void showDeleteButton(IScene* scene, const QPointF& point);
    void sendPoints();
    // The insertion index of c after the nearest segment of the closed ring of points.
    static int caclNearestPoint(const std::vector<QGeoCoordinate>& points, const QGeoCoordinate& c);
    void fitPointIntoBoundary(QGeoCoordinate& c) const;
    bool isWithinBorder(const QGeoCoordinate& c) const;

public slots:
    void onDeleteButtonClicked();

private:
    static bool handleIndex(const std::shared_ptr<IChartObject>& handle, unsigned& index);
    void withdrawDeleteButton();

    IGeometryEditLayer* m_layer = nullptr;
    std::shared_ptr<IChartObject> m_grabbed;
    std::shared_ptr<IChartObject> m_deleteHandle;
    QMetaObject::Connection m_deleteConnection;
};

// The distance from p to the segment a-b in the plane; a segment of one point gives the
// distance to that point.
double minDistance(std::pair<double, double> a, std::pair<double, double> b, std::pair<double, double> p);

} // namespace velmora::ecs::gui
