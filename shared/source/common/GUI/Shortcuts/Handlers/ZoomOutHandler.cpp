/*
 * Zooms out by raising the scene scale, the opposite of ZoomInHandler, with the same "main"
 * argument; without a window nothing is emitted.
 */
#include "GUI/Shortcuts/Handlers/ZoomOutHandler.h"

#include <QCoreApplication>

#include "GUI/SceneControls/VLMWindow.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ZoomOutHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Zoom Out");
}

void ZoomOutHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ZoomOut";
    if (VLMWindow* window = mainWindow()) {
        emit window->increaseSceneScale(QStringLiteral("main"));
    }
}

} // namespace velmora::ecs::gui
