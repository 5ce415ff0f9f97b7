#include "GUI/StateMachine/states/LensState.h"

#include "Dev/Methods/SceneServices.h"
#include "GUI/GuiBase.h"
#include "logger/Log.h"
#include "sdk/ISDKScene.h"
#include "sdk/IScene.h"

namespace velmora::ecs::gui {

namespace {

ISDKScene* lensOverview()
{
    GuiBase* gui = SceneServices::gui();
    if (gui == nullptr) {
        ECS_LOG(ERROR) << "gui nullptr";
        return nullptr;
    }
    IScene* overview = gui->getScene(QStringLiteral("overview"), 0);
    if (overview == nullptr) {
        ECS_LOG(ERROR) << "ov scene nullptr";
        return nullptr;
    }
    ISDKScene* sdk = overview->getSDKScene();
    if (sdk == nullptr) {
        ECS_LOG(ERROR) << "sdkScene nullptr";
    }
    return sdk;
}

} // namespace

LensState::LensState(QObject* parent)
    : ViewingState(parent)
{
    m_stateType = LensStateType;
    m_cursorFileName = QStringLiteral("cursor_zoom.png");
}

bool LensState::activate()
{
    ViewingState::activate();
    m_scaleSaved = false;
    ISDKScene* sdk = lensOverview();
    if (sdk == nullptr) {
        return false;
    }
    double scale = 0.0;
    if (!sdk->getScale(scale)) {
        ECS_LOG(ERROR) << "failed to get ov scene scale";
        return false;
    }
    m_savedOverviewScale = scale;
    m_scaleSaved = true;
    return true;
}

void LensState::deactivate()
{
    ViewingState::deactivate();
    ISDKScene* sdk = lensOverview();
    if (sdk == nullptr || !m_scaleSaved) {
        return;
    }
    sdk->setScale(m_savedOverviewScale);
}

} // namespace velmora::ecs::gui
