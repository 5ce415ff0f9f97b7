/*
 * Starts the POB function from a shortcut when the own-ship position is valid, and otherwise tells
 * the user why it cannot.
 */
#include "GUI/Shortcuts/Handlers/ActivateMobHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "GUI/SAR/SARModel.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ActivateMobHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "POB");
}

void ActivateMobHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ActivateMob";
    GuiBase* root = gui();
    if (root == nullptr || root->m_sarModel == nullptr) {
        return;
    }
    SARModel* sar = root->m_sarModel;
    // Tested before the position, so repeating the shortcut while MOB is active neither restarts
    // it nor shows the dialog.
    if (sar->isMOBActive()) {
        return;
    }
    if (sar->isOwnShipPositionValid()) {
        sar->activateMOB();
        return;
    }
    emit root->showInfoDialog(QCoreApplication::translate("QObject", "Position of the vessel is required to activate POB"));
}

} // namespace velmora::ecs::gui
