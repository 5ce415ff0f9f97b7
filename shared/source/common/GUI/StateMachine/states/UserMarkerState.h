#pragma once

#include <QGeoCoordinate>
#include <QMetaObject>
#include <QPointF>

#include <memory>

#include "GUI/StateMachine/states/ViewingState.h"

class IChartObject;
class IMarkersLayer;

namespace velmora::ecs {
class IMarkersClient;
} // namespace velmora::ecs

namespace velmora::ecs::gui {

// The user-markers panel's state: a click on open chart places a marker, a marker is dragged
// with the overview following it, and a right click or long press on one offers "Delete".
// The markers themselves belong to the markers model.
class UserMarkerState : public ViewingState {
    Q_OBJECT
public:
    static constexpr int kMarkerGroup = 1000;
    static constexpr int kMarkerCode = 100004;
    static constexpr int kMarkerIndexAttribute = 1000002;
    static constexpr double kOverviewZoom = 1.5;

    explicit UserMarkerState(QObject* parent = nullptr);
    ~UserMarkerState() override;

    void deactivate() override;
    void onWheelEvent(IScene* scene, QWheelEvent* event) override;
    void onHoverEvent(IScene* scene, QHoverEvent* event) override;
    void onTouchEvent(IScene* scene, QTouchEvent* event) override;
    void onMousePress(IScene* scene, QMouseEvent* event) override;
    void onMouseRelease(IScene* scene, QMouseEvent* event) override;
    void buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;

    std::shared_ptr<IChartObject> checkHoverMarker(IScene* scene, const QPointF& point) const;
    void addMarker(IScene* scene, QPointF point);
    void updateDragMarkerPosition(IScene* scene, const QGeoCoordinate& position);
    void saveCoordsAndScale();
    void loadCoordsAndScale();
    void showDeleteMarkerButton(IScene* scene, const QPointF& point);
    void hideDeleteMarkerButton(IScene* scene);

public slots:
    void onButtonDeleteClicked();

private:
    static IMarkersClient* markersClient();
    static ISDKScene* overviewScene();
    // The marker's index; false when its attribute cannot be read.
    static bool markerIndex(const std::shared_ptr<IChartObject>& marker, int& index);
    // Whether the main scene shows a marker with this index at this position now.
    bool isMarkerShown(int index, const QGeoCoordinate& position) const;

    IMarkersLayer* m_markersLayer = nullptr;
    std::shared_ptr<IChartObject> m_grabbed;
    std::shared_ptr<IChartObject> m_deleteCandidate;
    QGeoCoordinate m_savedCentre;
    double m_savedScale;
    QMetaObject::Connection m_deleteConnection;
    // The overview is restored only after a marker was dragged, not after a pan.
    bool m_markerDragged = false;
};

} // namespace velmora::ecs::gui
