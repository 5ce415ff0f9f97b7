/*
 * Mutes all alerts through the GUI's alert model, ending without effect when either is missing.
 */
#include "GUI/Shortcuts/Handlers/SilenceAlertsHandler.h"

#include <QCoreApplication>

#include "GUI/Alerts/alertsmodel.h"
#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString SilenceAlertsHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Silence Alerts");
}

void SilenceAlertsHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "SilenceAlertsHandler";
    GuiBase* root = gui();
    // The conditional folds a missing GUI and a missing model into one null test.
    if (AlertModel* alerts = root != nullptr ? root->m_alertModel : nullptr) {
        alerts->muteAll();
    }
}

} // namespace velmora::ecs::gui
