/*
 * Zooms in through the main window, if there is one.
 */
#include "GUI/Shortcuts/Handlers/ZoomInHandler.h"

#include <QCoreApplication>

#include "GUI/SceneControls/VLMWindow.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ZoomInHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Zoom In");
}

void ZoomInHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ZoomIn";
    if (VLMWindow* window = mainWindow()) {
        // Zooming in means a smaller scene scale, hence the decrease here.
        emit window->decreaseSceneScale(QStringLiteral("main"));
    }
}

} // namespace velmora::ecs::gui
