#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

class IZoomToolLayer;

namespace velmora::ecs::gui {

// Zoom to a rectangle dragged on the main chart: downwards zooms in, upwards zooms out, and
// the chart is centred on the rectangle. Everything else is the viewing state's.
class ZoomToolState : public ViewingState {
    Q_OBJECT
public:
    static constexpr double kMinimumSide = 50.0;

    explicit ZoomToolState(QObject* parent = nullptr);

    bool activate() override;
    void deactivate() override;
    void onTouchEvent(IScene* scene, QTouchEvent* event) override;
    void onMouseRelease(IScene* scene, QMouseEvent* event) override;
    void buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point) override;

    void updateZoomToolLayer(IScene* scene, const QPointF& a, const QPointF& b);
    void processZoom(IScene* scene, const QPointF& end);

private:
    IZoomToolLayer* m_zoomLayer = nullptr;
};

} // namespace velmora::ecs::gui
