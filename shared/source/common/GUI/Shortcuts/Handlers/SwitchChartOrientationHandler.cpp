/*
 * Has the main window change the chart orientation. The handler passes no target orientation, so
 * the choice is the window's; without a window nothing happens.
 */
#include "GUI/Shortcuts/Handlers/SwitchChartOrientationHandler.h"

#include <QCoreApplication>

#include "GUI/SceneControls/VLMWindow.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString SwitchChartOrientationHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Chart Orientation");
}

void SwitchChartOrientationHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "SwitchChartOrientation";
    if (VLMWindow* window = mainWindow()) {
        window->checkoutChartOrientation();
    }
}

} // namespace velmora::ecs::gui
