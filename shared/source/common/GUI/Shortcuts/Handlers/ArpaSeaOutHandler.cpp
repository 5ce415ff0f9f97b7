/*
 * Lowers radar setting 1035 by one per shortcut request, reading the current value from the radar
 * sensor settings model first.
 */
#include "GUI/Shortcuts/Handlers/ArpaSeaOutHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ArpaSeaOutHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Radar Sea Out");
}

void ArpaSeaOutHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ArpaSeaOut";
    GuiBase* root = gui();
    RadarSensorSettingsModel* radar = root != nullptr ? root->m_radarSensorSettingsModel : nullptr;
    if (radar == nullptr) {
        return;
    }
    const int value = radar->getSetting(1035).toInt();
    // Stops at 0: 1 becomes 0, and a further request writes nothing.
    if (value > 0) {
        radar->setSetting(1035, value - 1);
    }
}

} // namespace velmora::ecs::gui
