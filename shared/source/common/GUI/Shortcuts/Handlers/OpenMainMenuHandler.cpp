/*
 * Opens the main menu from a shortcut by emitting the GUI root's openMenu signal; a null root
 * turns the request into a no-op.
 */
#include "GUI/Shortcuts/Handlers/OpenMainMenuHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString OpenMainMenuHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Main Menu");
}

void OpenMainMenuHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "OpenMainMenu";
    if (GuiBase* root = gui()) {
        emit root->openMenu();
    }
}

} // namespace velmora::ecs::gui
