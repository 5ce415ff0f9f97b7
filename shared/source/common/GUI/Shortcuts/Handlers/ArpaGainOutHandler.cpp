/*
 * Lowers radar setting 1032 by one per shortcut request, the counterpart of ArpaGainInHandler on
 * the same setting.
 */
#include "GUI/Shortcuts/Handlers/ArpaGainOutHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ArpaGainOutHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Radar Gain Out");
}

void ArpaGainOutHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ArpaGainOut";
    GuiBase* root = gui();
    RadarSensorSettingsModel* radar = root != nullptr ? root->m_radarSensorSettingsModel : nullptr;
    if (radar == nullptr) {
        return;
    }
    const int value = radar->getSetting(1032).toInt();
    // A value that does not convert to int reads as 0, so it is left unwritten just like a real 0.
    if (value > 0) {
        radar->setSetting(1032, value - 1);
    }
}

} // namespace velmora::ecs::gui
