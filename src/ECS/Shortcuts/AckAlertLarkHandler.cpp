/*
 * Passes the shortcut's request on to the GUI root's alert model; with no root or no model the
 * request does nothing.
 */
#include "ECS/Shortcuts/AckAlertLarkHandler.h"

#include "GUI/Alerts/alertsmodel.h"
#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

void AckAlertLarkHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "AckAlert";
    GuiBase* root = gui();
    if (AlertModel* alerts = root != nullptr ? root->m_alertModel : nullptr) {
        alerts->acknoledgeMostDangerous();
    }
}

} // namespace velmora::ecs::gui
