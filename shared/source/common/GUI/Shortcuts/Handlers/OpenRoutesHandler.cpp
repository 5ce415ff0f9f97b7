/*
 * Asks the GUI to open its routes widget when the binding is triggered; without a GUI the request
 * ends after the trace line.
 */
#include "GUI/Shortcuts/Handlers/OpenRoutesHandler.h"

#include <QCoreApplication>

#include "GUI/GuiBase.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString OpenRoutesHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Routes");
}

void OpenRoutesHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "OpenRoutesHandler";
    if (GuiBase* root = gui()) {
        emit root->openWidget(QStringLiteral("Routes"));
    }
}

} // namespace velmora::ecs::gui
