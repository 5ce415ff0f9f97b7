/*
 * Deletes the default application config through the settings root.
 */
#include "GUI/Shortcuts/Handlers/ResetAppConfigHandler.h"

#include <QCoreApplication>

#include "Settings/Settings.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ResetAppConfigHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Reset App Config");
}

void ResetAppConfigHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ResetAppConfig";
    // The root is null when there is no App, and the request then ends quietly.
    if (settings::Settings* root = settingsRoot()) {
        root->deleteDefaultAppConfig();
    }
}

} // namespace velmora::ecs::gui
