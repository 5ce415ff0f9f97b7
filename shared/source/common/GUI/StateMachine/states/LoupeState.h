#pragma once

#include "GUI/StateMachine/states/ViewingState.h"

class IMainSceneContourLayerForLoupe;

namespace velmora::ecs::gui {

// Turns the overview into a magnifying glass over the main chart: it follows the pointer at the
// charts' best scale, 1.5 times closer while the left button is held, and a contour on the main
// chart outlines what it shows. Leaving puts the overview back where it was.
class LoupeState : public ViewingState {
    Q_OBJECT
public:
    static constexpr double kHeldMagnification = 1.5;

    explicit LoupeState(QObject* parent = nullptr);

    bool activate() override;
    void deactivate() override;
    void onHoverEvent(IScene* scene, QHoverEvent* event) override;
    void onMousePress(IScene* scene, QMouseEvent* event) override;
    void onMouseRelease(IScene* scene, QMouseEvent* event) override;
    void buttonDrag(IScene* scene, Qt::MouseButton button, const QPointF& point) override;

    void updateLoupe(IScene* mainScene, const QPointF& point);

private:
    IMainSceneContourLayerForLoupe* m_contourLayer = nullptr;
    QGeoCoordinate m_savedCentre;
    double m_savedScale = 0.0;
    // Only what was read in this activation is put back: a failed read leaves the overview as it is.
    bool m_centreSaved = false;
    bool m_scaleSaved = false;
};

} // namespace velmora::ecs::gui
