/*
 * Selects the night palette from a shortcut by storing 2 in the display palette setting shared
 * with the day and dusk handlers; null ECS settings end the request.
 */
#include "GUI/Shortcuts/Handlers/NightPaletteHandler.h"

#include <QCoreApplication>

#include "Settings/EcsSettings.h"
#include "logger/Log.h"

namespace velmora::ecs::gui {

QString NightPaletteHandler::getDescription() const
{
    return QCoreApplication::translate("QObject", "Night Palette");
}

void NightPaletteHandler::doRequest() const
{
    SHORTCUTS_LOG(TRACE) << "NightPalette";
    if (settings::EcsSettings* ecs = ecsSettings()) {
        ecs->setSetting(settings::EcsSettings::SYSTEM_DISPLAY_PALETTE, 2, true);
    }
}

} // namespace velmora::ecs::gui
