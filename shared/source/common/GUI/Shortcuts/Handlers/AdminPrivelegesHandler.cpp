/*
 * Toggles service privileges from a shortcut, with different paths for the two directions.
 */
#include "GUI/Shortcuts/Handlers/AdminPrivelegesHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString AdminPrivelegesHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Service priveleges");
}

void AdminPrivelegesHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "AdminPriveleges";
    GuiBase* root = gui();
    if (root == nullptr) {
        return;
    }
    // Switching off takes effect at once; switching on just opens the password dialog, so the flag
    // is still off when this returns.
    if (root->isAdminPrivilegesEnabled()) {
        root->setIsAdminPrivilegesEnabled(false);
    } else {
        emit root->openWidget(QStringLiteral("adminPassDialog"));
    }
}

} // namespace velmora::ecs::gui
