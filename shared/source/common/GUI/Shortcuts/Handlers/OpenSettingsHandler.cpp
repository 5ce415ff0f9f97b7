/*
 * Requests the settings widget from the GUI root.
 */
#include "GUI/Shortcuts/Handlers/OpenSettingsHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString OpenSettingsHandler::getDescription() const
{
    // Looked up on each call, so the label follows the translator installed at that time.
    return QCoreApplication::translate("QObject", "Settings");
}

void OpenSettingsHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "OpenSettings";
    if (GuiBase* root = gui()) {
        emit root->openWidget(QStringLiteral("Settings"));
    }
}

} // namespace velmora::ecs::gui
