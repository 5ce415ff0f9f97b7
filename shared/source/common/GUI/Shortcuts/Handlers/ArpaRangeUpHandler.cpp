/*
 * Requests a step up in radar range by writing setting 1054 through the radar sensor settings
 * model.
 */
#include "GUI/Shortcuts/Handlers/ArpaRangeUpHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ArpaRangeUpHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Radar Range Up");
}

void ArpaRangeUpHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ArpaRangeUp";
    GuiBase* root = gui();
    if (RadarSensorSettingsModel* radar = root != nullptr ? root->m_radarSensorSettingsModel : nullptr) {
        // Sent with an empty value, because the id alone tells up from down; ArpaRangeDownHandler
        // uses 1055.
        radar->setSetting(1054, QVariant());
    }
}

} // namespace velmora::ecs::gui
