/*
 * Toggles the standard display.
 */
#include "GUI/Shortcuts/Handlers/StandardDisplayHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString StandardDisplayHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Standard Display");
}

void StandardDisplayHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "StandardDisplay";
    if (GuiBase* root = gui()) {
        // The new value is the inverse of what the GUI reports now, so a change made elsewhere is
        // taken into account.
        root->setSTDDisplayEnabled(!root->getSTDDisplayEnabled());
    }
}

} // namespace velmora::ecs::gui
