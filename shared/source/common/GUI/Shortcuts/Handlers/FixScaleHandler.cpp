/*
 * Toggles the fixed chart scale from a shortcut: the stored scale in the chart settings gives the
 * current state, and the main window makes the change.
 */
#include "GUI/Shortcuts/Handlers/FixScaleHandler.h"

#include <QCoreApplication>

#include "GUI/SceneControls/VLMWindow.h"
#include "Settings/ChartSettings.h"
#include "Settings/Settings.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString FixScaleHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Fix Scale");
}

void FixScaleHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "FixScale";
    settings::Settings* root = settingsRoot();
    settings::ChartSettings* chart = root != nullptr ? root->chartSettings() : nullptr;
    VLMWindow* window = mainWindow();
    if (chart == nullptr || window == nullptr) {
        return;
    }
    // 0.0 is stored while no scale is fixed.
    const double fixedScale = chart->getSetting(settings::ChartSettings::FIX_CHART_SCALE).toDouble();
    // A stored 0.0 turns fixing on, and another value such as 50000.0 turns it off.
    window->setChartFixScaleEnabled(fixedScale == 0.0);
}

} // namespace velmora::ecs::gui
