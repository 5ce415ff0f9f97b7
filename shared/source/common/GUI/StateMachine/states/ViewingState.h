#pragma once

#include <QGeoCoordinate>
#include <QMetaObject>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "GUI/StateMachine/IState.h"

class IChartObject;
class ISDKScene;
class QTimer;

class ILayer;

namespace velmora::ecs::gui {

class VLMWindow;

// The default chart-interaction state and the base of every tool state: drag to pan, wheel
// and pinch to zoom, click to pick objects, right click or long touch for the radial state
// menu, and the position under the pointer. Positions are in the receiving item's pixels.
class ViewingState : public IState {
    Q_OBJECT
public:
    static constexpr int kLongTouchMs = 300;
    static constexpr int kCursorSide = 48;
    static constexpr unsigned kPickHalfSize = 20;

    explicit ViewingState(QObject* parent = nullptr);
    ~ViewingState() override;

    bool initialize() override;
    bool activate() override;
    void deactivate() override;
    StateType getStateType() const override { return m_stateType; }
    QString getCursorFileName() const override { return m_cursorFileName; }
    void onWheelEvent(IScene* scene, QWheelEvent* event) override;
    void onMouseEvent(IScene* scene, QMouseEvent* event) override;
    void onHoverEvent(IScene* scene, QHoverEvent* event) override;
    void onTouchEvent(IScene* scene, QTouchEvent* event) override;

    virtual void onMousePress(IScene* scene, QMouseEvent* event);
    virtual void onMouseRelease(IScene* scene, QMouseEvent* event);
    virtual void onMouseMove(IScene* scene, QMouseEvent* event);
    virtual void buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point);
    virtual void buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point);
    virtual void processTouchZoom(IScene* scene, QTouchEvent* event);

    bool scenePosToGeoCoordinate(IScene* scene, const QPointF& point, QGeoCoordinate& geo) const;
    void moveScene(ISDKScene* sdk, double dx, double dy);
    void setCursor(IScene* scene);
    // The resource path of this state's cursor for a palette (0 day, 1 dusk, 2 night; other
    // values day).
    QString cursorPath(int palette) const;

    // The pick square about a point as two geographic corners (upper right, lower left
    // before rotation), and the objects in it.
    bool createRectangleGeometry(IScene* scene, const QPointF& point, QGeoCoordinate& first,
                                 QGeoCoordinate& second) const;
    bool getObjectsFromScene(IScene* scene, const QPointF& point,
                             std::vector<std::shared_ptr<IChartObject>>& out) const;
    void onObjectsClicked(IScene* scene, std::vector<std::shared_ptr<IChartObject>> objects, const QPointF& point);
    void showObjectSelectMenu(IScene* scene, std::vector<std::shared_ptr<IChartObject>>& objects);
    void onObjectSelected(unsigned index);
    void onEventClicked(IScene* scene, const std::shared_ptr<IChartObject>& object, const QPointF& point);
    // The menu label of one picked object.
    QString objectLabel(const std::shared_ptr<IChartObject>& object) const;

    int palette() const { return m_palette; }
    unsigned pickHalfSize() const { return m_pickHalfSize; }
    const std::vector<std::shared_ptr<IChartObject>>& pickedObjects() const { return m_pickedObjects; }

public slots:
    void touchLongClick();

protected:
    void emitCloseSignals();
    // Whether the event came from the scene item of that name ("main", "overview").
    static bool isSceneNamed(IScene* scene, QLatin1String name);
    static bool isMainScene(IScene* scene) { return isSceneNamed(scene, QLatin1String("main")); }
    // The main scene's layer of that id, with a log line for the first link that is missing.
    static ILayer* mainSceneLayer(int layerId);

    StateType m_stateType = ViewingStateType;
    VLMWindow* m_window = nullptr;
    QPointF m_lastClickPosition;
    std::vector<std::shared_ptr<IChartObject>> m_pickedObjects;
    QPointF m_pressPosition;
    int m_pressedButton = 0;
    IScene* m_longTouchScene = nullptr;
    QTimer* m_longTouchTimer = nullptr;
    QPointF m_lastDragPosition;
    QString m_cursorFileName = QStringLiteral("cursor_cross.png");
    unsigned m_pickHalfSize = kPickHalfSize;
    int m_palette = 0;
    QMetaObject::Connection m_menuConnection;
    double m_lastPinchDistance = 0.0;
};

} // namespace velmora::ecs::gui
