/*
 * Opens the targets table through the GUI root, or does nothing when no GUI exists.
 */
#include "GUI/Shortcuts/Handlers/OpenTargetTableHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString OpenTargetTableHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Targets Table");
}

void OpenTargetTableHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "OpenTargetTable";
    if (GuiBase* root = gui()) {
        // The widget name is separate from the translated label above.
        emit root->openWidget(QStringLiteral("TargetsTableWidget"));
    }
}

} // namespace velmora::ecs::gui
