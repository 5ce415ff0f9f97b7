#pragma once

#include <QGeoCoordinate>
#include <QMetaObject>
#include <QPointF>
#include <QRectF>

#include <memory>

#include "GUI/StateMachine/states/ViewingState.h"

class IRouteBuilder;
struct RouteElement;

namespace velmora::ecs {
class IRoutesEditClient;
} // namespace velmora::ecs

namespace velmora::ecs::gui {

// Edits the route open in the route editor on the main chart: hover highlights the element
// under the pointer, a press grabs a waypoint or event mark and a drag moves it, a click on a
// leg or on open chart inserts a waypoint, and a right click offers "Delete". Every edit goes
// to the route-editing model; the state keeps no route data.
class RouteState : public ViewingState {
    Q_OBJECT
public:
    explicit RouteState(QObject* parent = nullptr);
    ~RouteState() override;

    bool activate() override;
    void deactivate() override;
    void onWheelEvent(IScene* scene, QWheelEvent* event) override;
    void onHoverEvent(IScene* scene, QHoverEvent* event) override;
    void onTouchEvent(IScene* scene, QTouchEvent* event) override;
    void onMousePress(IScene* scene, QMouseEvent* event) override;
    void onMouseRelease(IScene* scene, QMouseEvent* event) override;
    void buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point) override;
    void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point) override;

    bool checkHoverRouteObject(IScene* scene, const QPointF& point, std::shared_ptr<RouteElement>& out);
    bool getGeoRect(IScene* scene, const QPointF& point, QRectF& out) const;
    void updatePointPosition(IScene* scene, const QGeoCoordinate& position);
    void selectPoint(std::shared_ptr<RouteElement> element);
    void movePoint(std::shared_ptr<RouteElement> element, bool finished);
    void insertPoint(unsigned index, const QGeoCoordinate& position);
    void showDeleteButton(const QPointF& point);
    void hideDeleteWPButton();

    const std::shared_ptr<IRouteBuilder>& routeBuilder() const { return m_routeBuilder; }

public slots:
    void onDeleteButtonClicked();

private:
    IRoutesEditClient* routesEditClient() const;
    // Lets go of the grabbed element; a waypoint or event mark that was dragged reaches the
    // model once more as finished, so that the route's check status follows its new geometry.
    void releaseGrabbed();
    static void redraw(IScene* scene);

    std::shared_ptr<IRouteBuilder> m_routeBuilder;
    std::shared_ptr<RouteElement> m_grabbed;
    std::shared_ptr<RouteElement> m_deleteCandidate;
    QMetaObject::Connection m_deleteConnection;
    bool m_grabbedMoved = false;
};

} // namespace velmora::ecs::gui
