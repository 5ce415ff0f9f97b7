/*
 * Flips range ring visibility on the radar mode manager, and only while the application is in
 * radar mode; in another mode the request has no effect.
 */
#include "GUI/Shortcuts/Handlers/RangeRingsHandler.h"

#include <QCoreApplication>

#include "Mode/AppModeManager.h"
#include "Mode/RadarMode/RadarModeManager.h"
#include "app/App.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString RangeRingsHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "RC On/Off");
}

void RangeRingsHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "RangeRings";
    App* app = App::GetInstance();
    AppModeManager* modes = app != nullptr ? app->GetAppModeManager() : nullptr;
    if (modes == nullptr || modes->mode() != AppModeManager::Radar) {
        return;
    }
    // Null for a missing manager as well as for one of a different type, so the single check below
    // covers both.
    auto* radarMode = dynamic_cast<RadarModeManager*>(modes->getManager(AppModeManager::Radar));
    if (radarMode != nullptr) {
        radarMode->setIsRRVisible(!radarMode->isRRVisible());
    }
}

} // namespace velmora::ecs::gui
