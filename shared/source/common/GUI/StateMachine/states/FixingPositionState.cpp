#include "GUI/StateMachine/states/FixingPositionState.h"

#include <QQuickItem>

#include "Dev/Methods/SceneServices.h"
#include "GUI/SceneControls/VLMWindow.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "logger/Log.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

FixingPositionState::FixingPositionState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = FixingPositionStateType;
    m_cursorFileName = QStringLiteral("cursor_fix_pos.png");
}

void FixingPositionState::buttonClicked(IScene* scene, Qt::MouseButton button, const QPointF& point)
{
    // Any other click is ignored outright: the radial menu would leave the pick half done.
    const auto* item = dynamic_cast<QQuickItem*>(scene);
    if (item == nullptr || item->objectName() != QLatin1String("main") || button != Qt::LeftButton) {
        return;
    }
    const double width = item->width();
    const double height = item->height();
    settings::Settings* settings = SceneServices::settings();
    if (settings == nullptr) {
        ECS_LOG(ERROR) << "settings is nullptr";
        return;
    }
    settings::EcsSettings* ecs = settings->ecsSettings();
    if (ecs == nullptr) {
        ECS_LOG(ERROR) << "ecs settings is nullptr";
        return;
    }
    // Offsets from the centre in window pixels, y growing upward.
    ecs->setSetting(settings::EcsSettings::FIXING_POSITION_X, point.x() - 0.5 * width, true);
    ecs->setSetting(settings::EcsSettings::FIXING_POSITION_Y, -(point.y() - 0.5 * height), true);
    if (m_window == nullptr) {
        ECS_LOG(ERROR) << "window is nullptr";
        return;
    }
    m_window->activateState(ViewingStateType);
}

} // namespace velmora::ecs::gui
