#include "GUI/Shortcuts/Handlers/ResetUiConfigHandler.h"

#include <QCoreApplication>

#include "Settings/EcsSettings.h"
#include "Settings/Settings.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString ResetUiConfigHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Reset GUI");
}

void ResetUiConfigHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "ResetUiConfig";
    settings::Settings* root = settingsRoot();
    if (root == nullptr) {
        return;
    }
    root->deleteGraphicConfig();
    // The overview's width goes back to its default whether or not a file was there.
    if (settings::EcsSettings* ecs = root->ecsSettings()) {
        ecs->setSetting(settings::EcsSettings::OVERVIEW_WIDGET_WIDTH, 150, true);
    }
}

} // namespace velmora::ecs::gui
