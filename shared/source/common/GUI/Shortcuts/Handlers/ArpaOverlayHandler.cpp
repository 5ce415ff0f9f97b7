/*
 * Shows or hides the radar layer from a shortcut by inverting the state the radar settings model
 * reports.
 */
#include "GUI/Shortcuts/Handlers/ArpaOverlayHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/Radar/RadarSensorSettingsModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ArpaOverlayHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Radar Overlay On/Off");
}

void ArpaOverlayHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ArpaOverlay";
    GuiBase* root = gui();
    // No state is kept here, so a change made elsewhere is respected by the next toggle.
    if (RadarSensorSettingsModel* radar = root != nullptr ? root->m_radarSensorSettingsModel : nullptr) {
        radar->setIsRadarLayerOn(!radar->isRadarLayerOn());
    }
}

} // namespace velmora::ecs::gui
