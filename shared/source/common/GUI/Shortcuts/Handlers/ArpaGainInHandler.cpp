/*
 * Raises radar setting 1032 by one per shortcut request; ArpaGainOutHandler steps the same setting
 * down.
 */
#include "GUI/Shortcuts/Handlers/ArpaGainInHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ArpaGainInHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Radar Gain In");
}

void ArpaGainInHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ArpaGainIn";
    GuiBase* root = gui();
    RadarSensorSettingsModel* radar = root != nullptr ? root->m_radarSensorSettingsModel : nullptr;
    if (radar == nullptr) {
        return;
    }
    const int value = radar->getSetting(1032).toInt();
    // The upper limit is 100, not 99: 99 is still raised to 100, while 100 is left alone.
    if (value <= 99) {
        radar->setSetting(1032, value + 1);
    }
}

} // namespace velmora::ecs::gui
