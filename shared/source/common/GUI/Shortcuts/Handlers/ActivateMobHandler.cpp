#include "GUI/Shortcuts/Handlers/ActivateMobHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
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
}

} // namespace velmora::ecs::gui
