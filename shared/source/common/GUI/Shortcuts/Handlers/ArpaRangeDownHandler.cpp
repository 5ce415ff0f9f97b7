/*
 * Requests a step down in radar range by writing setting 1055 through the radar sensor settings
 * model.
 */
#include "GUI/Shortcuts/Handlers/ArpaRangeDownHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ArpaRangeDownHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Radar Range Down");
}

void ArpaRangeDownHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ArpaRangeDown";
    GuiBase* root = gui();
    if (RadarSensorSettingsModel* radar = root != nullptr ? root->m_radarSensorSettingsModel : nullptr) {
        // The empty QVariant carries no range: the setting id alone is the request, and no limit
        // is checked here.
        radar->setSetting(1055, QVariant());
    }
}

} // namespace velmora::ecs::gui
