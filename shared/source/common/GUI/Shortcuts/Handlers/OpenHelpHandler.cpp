/*
 * Opens the help widget from a shortcut by emitting the GUI root's openWidget signal with the name
 * "Help"; without a root nothing happens.
 */
#include "GUI/Shortcuts/Handlers/OpenHelpHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString OpenHelpHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Help");
}

void OpenHelpHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "OpenHelp";
    if (GuiBase* root = gui()) {
        emit root->openWidget(QStringLiteral("Help"));
    }
}

} // namespace velmora::ecs::gui
