/*
 * Lowers radar setting 1034 by one per shortcut request, reading and writing it through the radar
 * sensor settings model.
 */
#include "GUI/Shortcuts/Handlers/ArpaClutterOutHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ArpaClutterOutHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Radar Clutter Out");
}

void ArpaClutterOutHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ArpaClutterOut";
    GuiBase* root = gui();
    RadarSensorSettingsModel* radar = root != nullptr ? root->m_radarSensorSettingsModel : nullptr;
    if (radar == nullptr) {
        return;
    }
    const int value = radar->getSetting(1034).toInt();
    // Keeps the setting from going below 0: 1 becomes 0, and at 0 nothing is written.
    if (value > 0) {
        radar->setSetting(1034, value - 1);
    }
}

} // namespace velmora::ecs::gui
