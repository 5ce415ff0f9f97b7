/*
 * Switches between chart mode, which has no mode object, and the modes held in m_modes. A request
 * goes through activateMode, which deactivates the current mode object when leaving it and then
 * ends in applyChartMode or enterMode. Both of these set m_mode, store the mode in the settings
 * and emit appModeChanged.
 */
#include "Mode/AppModeManager.h"

#include <QQmlContext>
#include <QQmlEngine>

#include <new>

#include "Mode/IAppMode.h"
#include "Mode/RadarMode/RadarModeManager.h"
#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs {

AppModeManager::AppModeManager(QObject* parent) : QObject(parent)
{
    qmlRegisterUncreatableType<AppModeManager>("vlm.app", 1, 0, "AppModes", QString());
    // The signal's argument type is registered under the qualified name used in the signal's
    // declaration, so that queued connections can copy it.
    qRegisterMetaType<AppModeEnum>("velmora::ecs::AppModeManager::AppModeEnum");
}

bool AppModeManager::initialize(QQmlContext* rootContext)
{
    if (rootContext != nullptr) {
        rootContext->setContextProperty(QStringLiteral("AppModeManager"), this);
    }
    // The nothrow form gives null instead of throwing. Chart mode needs no mode object, so the
    // manager still works without this one, and a request for radar then returns false.
    auto* radar = new (std::nothrow) RadarModeManager(this);
    if (radar == nullptr) {
        ECS_LOG(ERROR) << "Failed create Radar Mode Manager";
        return true;
    }
    m_modes.append(radar);
    radar->initialize(rootContext);
    return true;
}

IAppMode* AppModeManager::getManager(AppModeEnum mode) const
{
    for (IAppMode* object : m_modes) {
        if (object->type() == mode) {
            return object;
        }
    }
    return nullptr;
}

bool AppModeManager::activateMode(AppModeEnum mode)
{
    // A value that names no mode (a corrupt APPLICATION_MODE) is refused before anything is
    // left: otherwise radar mode would be switched off while the console still reports it.
    if (mode != ECS && mode != Radar) {
        ECS_LOG(ERROR) << "unknown mode:" << static_cast<int>(mode);
        return false;
    }
    // A request for chart mode while in it is not skipped: the setting is written and the signal
    // emitted again.
    if (m_mode == ECS && mode == ECS) {
        return applyChartMode();
    }
    if (m_mode != ECS && mode != m_mode) {
        if (m_modes.isEmpty()) {
            return mode == ECS ? applyChartMode() : false;
        }
        if (IAppMode* current = getManager(m_mode)) {
            current->deactivate();
        }
        if (mode == ECS) {
            return applyChartMode();
        }
    }
    // Reached from chart mode, or when the current mode is requested again; neither has anything
    // to deactivate first.
    return enterMode(mode);
}

bool AppModeManager::enterMode(AppModeEnum mode)
{
    bool entered = false;
    for (IAppMode* object : m_modes) {
        // The type test comes first, so an object of another mode is not activated.
        if (object->type() == mode && object->activate()) {
            entered = true;
            break;
        }
    }
    if (!entered) {
        return false;
    }
    ECS_LOG(INFO) << "mode:" << static_cast<int>(mode) << " activated";
    // Set before the signal goes out, so that a directly connected slot calling mode() sees the
    // new mode.
    m_mode = mode;
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    settings::EcsSettings* ecs = root != nullptr ? root->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        return false;
    }
    ecs->setSetting(settings::EcsSettings::APPLICATION_MODE, static_cast<int>(mode), true);
    emit appModeChanged(mode);
    return true;
}

bool AppModeManager::applyChartMode()
{
    ECS_LOG(INFO) << "mode:" << static_cast<int>(ECS) << " activated";
    m_mode = ECS;
    App* app = App::GetInstance();
    settings::Settings* root = app != nullptr ? app->GetSettings() : nullptr;
    settings::EcsSettings* ecs = root != nullptr ? root->ecsSettings() : nullptr;
    if (ecs == nullptr) {
        return false;
    }
    ecs->setSetting(settings::EcsSettings::APPLICATION_MODE, static_cast<int>(ECS), true);
    emit appModeChanged(ECS);
    return true;
}

} // namespace velmora::ecs
